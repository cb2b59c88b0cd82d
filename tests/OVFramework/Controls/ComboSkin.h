#pragma once

#include "OVFramework/Controls/ComboBox.h"
#include "OVFramework/Controls/TextBox.h"
#include "tests/OVFramework/Controls/ListSkin.h"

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

inline std::string Param(const std::string& id, const std::string& value) {
    return "<CreateParam ID=\"" + id + "\">" + value + "</CreateParam>";
}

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

} // namespace OV::ComboSkin
