#pragma once

#include "OVFramework/Controls/CheckedComboBox.h"
#include "OVFramework/Controls/ComboBox.h"
#include "OVFramework/Controls/ComboSlider.h"
#include "OVFramework/Controls/Slider.h"
#include "OVFramework/Controls/TextBox.h"
#include "tests/OVFramework/Controls/ListSkin.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace OV::ComboSkin {

// Seven combo box looks, each its own colour under the item looks' text: 0 normal, 1 focused, 2 pointer
// over, 3 pointer over and focused, 4 open, 5 open with the pointer over, 6 disabled.
inline ListSkin::Sections ComboLooks() {
    return ListSkin::LabelledLooks("Combo", {"0xFFF0F0F0", "0xFFC8E0FF", "0xFFFFF0B0", "0xFFB0F0C0",
                                             "0xFFF0B070", "0xFFE080E0", "0xFFA0A0A0"});
}

// A 120 x 20 combo box at the place given whose "listBox" of 16-pixel items hangs below it, 120 wide, not
// clipped to the box; listPlacement adds to the list's rules, and "textBox" makes the box editable.
inline std::string Combo(const std::string& name, int x, int y, const std::string& listPlacement = {},
                         bool textBox = false, const std::string& params = {}) {
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.ComboBox\" TabStop=\"1\" XPositionAbs=\"" +
           std::to_string(x) + "\" YPositionAbs=\"" + std::to_string(y) +
           "\" XSizeAbs=\"120\" YSizeAbs=\"20\"><Skin Name=\"" + name + "\" LookList=\"Combo\"/>" +
           (params.empty() ? "" : "<CreateParamList>" + params + "</CreateParamList>") +
           ListSkin::List("listBox",
                          "ClipToParent=\"False\" Z_Order=\"10\" YPositionToControl=\"Parent\" "
                          "XSizeAbs=\"60\" " +
                              listPlacement,
                          ListSkin::Template(16)) +
           (textBox
                ? "<SubControl Name=\"textBox\" Class=\"Framework.TextBox\" TabStop=\"1\" XSizeAbs=\"90\" "
                  "YSizeToControl=\"Parent\" YSizeRel=\"1\" YSizeAbs=\"0\"><Skin Name=\"textBox\" "
                  "LookList=\"Item\"/></SubControl>"
                : "") +
           "</SubControl>";
}

using ScrollSkin::Param;

// A grey 200 x 300 window of the controls given, with the combo box "bare", which has no list, beside it.
inline std::string Document(const std::string& controls, const std::string& stringTables = {}) {
    std::string document = ScrollSkin::Skin(
        "<SubControl Name=\"window\" Class=\"Test.Plain\" XPositionToControl=\"Screen\" "
        "YPositionToControl=\"Screen\" XSizeAbs=\"200\" YSizeAbs=\"300\"><Skin Name=\"window\" "
        "LookList=\"Track\"/>" +
            controls + "</SubControl>" +
            "<SubControl Name=\"bare\" Class=\"Framework.ComboBox\" XSizeAbs=\"120\" YSizeAbs=\"20\"><Skin "
            "Name=\"bare\" LookList=\"Combo\"/></SubControl>",
        stringTables);
    ListSkin::JoinSections(document, ListSkin::ItemLooks());
    ListSkin::JoinSections(document, ComboLooks());
    return document;
}

// The window painted through the GDI+ back end, with the combo box, the classes it is made of and any more
// the test registers.
struct ComboWindow {
    explicit ComboWindow(const std::string& document,
                         void (*registerMore)(TestSupport::ControlHarness&) = nullptr)
        : harness(document, TestSupport::ControlHarness::kGDIPainting) {
        if (registerMore)
            registerMore(harness);
        ScrollSkin::RegisterScrollClasses(harness);
        harness.Register(u"Framework.ListBox", &LListBox::Create);
        harness.Register(u"Framework.ListBoxItem", &LListBoxItem::Create);
        harness.Register(u"Framework.TextBox", &LTextBox::Create);
        harness.Register(u"Framework.ComboBox", &LComboBox::Create);
        TestSupport::ControlHarness::SelectFirstLooks(harness.Show(u"window"));
        harness.window->SetScreenRect({0, 0, 200, 300});
    }

    LComboBox& Box(const char16_t* name) const { return dynamic_cast<LComboBox&>(harness.Find(name)); }

    TestSupport::ControlHarness harness;
};

// ---- Checked combo boxes and combo sliders ----

// The combo box looks, then seven more for a list with a checked item, each its own colour.
inline ListSkin::Sections CheckedComboLooks() {
    return ListSkin::LabelledLooks("CheckedCombo",
                                   {"0xFFF0F0F0", "0xFFC8E0FF", "0xFFFFF0B0", "0xFFB0F0C0", "0xFFF0B070",
                                    "0xFFE080E0", "0xFFA0A0A0", "0xFFD8F0D8", "0xFF98D0F8", "0xFFF0E080",
                                    "0xFF80E0A0", "0xFFE09050", "0xFFC060C0", "0xFF808080"});
}

// A 120 x 20 checked combo box of the class given at the place given: its "listBox" of 20-pixel checked
// items (a check list, or with icons an icon list whose look 3 holds the fixture's two icons) hangs below it,
// and its own 12 x 12 "checkBox" shows the check looks 8 pixels from its right edge.
inline std::string CheckedCombo(const std::string& name, int x, int y, bool icons) {
    return "<SubControl Name=\"" + name + "\" Class=\"Framework." +
           (icons ? "ComboBoxWithIcons" : "CheckedComboBox") + "\" TabStop=\"1\" XPositionAbs=\"" +
           std::to_string(x) + "\" YPositionAbs=\"" + std::to_string(y) +
           "\" XSizeAbs=\"120\" YSizeAbs=\"20\"><Skin Name=\"" + name + "\" LookList=\"CheckedCombo\"/>" +
           ListSkin::CheckedList("listBox", icons ? "Framework.ListBoxWithIcons" : "Framework.CheckedListBox",
                                 icons ? "IconPage" : "Page",
                                 "ClipToParent=\"False\" Z_Order=\"10\" YPositionToControl=\"Parent\" "
                                 "XSizeAbs=\"60\"",
                                 icons ? "IconBox" : "Check") +
           "<SubControl Name=\"checkBox\" Class=\"Framework.Button\" XPositionRel=\"1\" XPositionAbs=\"-8\" "
           "XPlacementAnchor=\"1\" YPositionAbs=\"4\" XSizeAbs=\"12\" YSizeAbs=\"12\"><Skin "
           "Name=\"checkBox\" LookList=\"Check\"/></SubControl></SubControl>";
}

// A 40 x 20 combo slider at the place given; with a panel width, its "dropDownPanel" of that width and 30
// high hangs below it, unclipped, with a horizontal "slider" whose 127-pixel track begins 10 pixels in.
inline std::string ComboSlider(const std::string& name, int x, int y, int panelWidth) {
    const auto place = [](int left, int top, int width, int height) {
        return "XPositionAbs=\"" + std::to_string(left) + "\" YPositionAbs=\"" + std::to_string(top) +
               "\" XSizeAbs=\"" + std::to_string(width) + "\" YSizeAbs=\"" + std::to_string(height) + "\"";
    };
    const auto marker = [&](const std::string& marker, int left) {
        return "<SubControl Name=\"" + marker + "\" Class=\"Framework.Button\" " + place(left, 2, 10, 16) +
               "><Skin Name=\"" + marker + "\" LookList=\"Thumb\"/></SubControl>";
    };
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.ComboSlider\" TabStop=\"1\" " +
           place(x, y, 40, 20) + "><Skin Name=\"" + name + "\" LookList=\"Combo\"/>" +
           (panelWidth > 0
                ? "<SubControl Name=\"dropDownPanel\" Class=\"Framework.ComboSlider.DropDownPanel\" "
                  "ClipToParent=\"False\" Z_Order=\"10\" YPositionToControl=\"Parent\" YPositionRel=\"1\" " +
                      place(0, 0, panelWidth, 30) +
                      "><Skin Name=\"dropDownPanel\" LookList=\"Page\"/><SubControl Name=\"slider\" "
                      "Class=\"Framework.Slider\" " +
                      place(10, 5, 137, 20) + "><Skin Name=\"slider\" LookList=\"Track\"/>" +
                      marker("thumbStart", 0) + marker("thumbEnd", 127) + "</SubControl></SubControl>"
                : "") +
           "</SubControl>";
}

// The combo box fixture's document with the looks of check lists, icon lists and checked combo boxes.
inline std::string ChoiceDocument(const std::string& controls) {
    std::string document = Document(controls);
    ListSkin::JoinSections(document, ListSkin::CheckLooks());
    ListSkin::JoinSections(document, CheckedComboLooks());
    return document;
}

// The classes of checked combo boxes and combo sliders, and the icons' image.
inline void RegisterChoiceClasses(TestSupport::ControlHarness& harness) {
    LBitmap::SetResourceFinder(&ListSkin::FindCheckListResource);
    harness.Register(u"Framework.CheckedListBox", &LCheckedListBox::Create);
    harness.Register(u"Framework.ListBoxWithIcons", &LCheckedListBox::Create);
    harness.Register(u"Framework.CheckedListBoxItem", &LCheckedListBoxItem::Create);
    harness.Register(u"Framework.CheckedComboBox", &LCheckedComboBox::Create);
    harness.Register(u"Framework.ComboBoxWithIcons", &LCheckedComboBox::Create);
    harness.Register(u"Framework.Slider", &LSlider::Create);
    harness.Register(u"Framework.ComboSlider.DropDownPanel", &LPanel::Create);
    harness.Register(u"Framework.ComboSlider", &LComboSlider::Create);
}

// The skin's top-level control of the name, of the class given, built from its description with its children
// but not yet initialised.
template <class T>
RCPtr<T> Uninitialized(const TestSupport::ControlHarness& harness, const char16_t* name) {
    const RCPtr<T> control(new T(RCPtr<LControl>(), name));
    const RCPtr<LControlDescriptor> descriptor = harness.factory->FindControlDescriptor(name);
    if (!descriptor)
        throw std::runtime_error("the skin has no such top-level control");
    control->ApplyDescriptor(descriptor);
    control->CreateChildren(descriptor);
    return control;
}

// Takes the drop-down control through its states and expects each one's look plus the offset given: 0
// normal, 1 focused, 2 pointer over (the pointer at the point given), 3 both, 4 open, 5 open with the
// pointer over, 6 disabled. The other control takes the focus away between them.
inline void ExpectDropDownLooks(TestSupport::ControlHarness& harness, LDropDownControl& box,
                                const PointT<int32_t>& over, LControl& other, int32_t offset = 0) {
    struct Row {
        bool focused, over, open, disabled;
        int32_t look;
    };
    for (const Row& row : {Row{false, false, false, false, 0}, Row{true, false, false, false, 1},
                           Row{false, true, false, false, 2}, Row{true, true, false, false, 3},
                           Row{false, false, true, false, 4}, Row{false, true, true, false, 5},
                           Row{true, true, false, true, 6}}) {
        SCOPED_TRACE(row.look);
        harness.Move({190, 290});
        box.ShowDropDown(false);
        box.SetEnabled(true);
        other.SetFocus(true);
        if (row.focused)
            box.SetFocus(true);
        if (row.over)
            harness.Move(over);
        if (row.open)
            box.ShowDropDown(true);
        if (row.disabled)
            box.SetEnabled(false);
        EXPECT_EQ(box.GetActiveLookIndex(), row.look + offset);
    }
}

} // namespace OV::ComboSkin
