#pragma once

#include "OVFramework/Controls/ListBox.h"
#include "OVFramework/Controls/ListBoxItem.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"

#include <string>
#include <utility>
#include <vector>

namespace OV::ListSkin {

struct Sections {
    std::string colorizers, parts, looks, lists;
};

// A look list of the name with one look per colour, named after the list and numbered, each its own colour
// under the dark text of the item looks 4 pixels in.
inline Sections LabelledLooks(const std::string& list, const std::vector<std::string>& colours) {
    Sections out{
        {}, {}, {}, "<LookList Name=\"" + list + "\" NumLooks=\"" + std::to_string(colours.size()) + "\">"};
    for (size_t index = 0; index < colours.size(); ++index) {
        const std::string name = list + std::to_string(index);
        out.colorizers += ScrollSkin::Colour(name, colours[index]);
        out.parts += ScrollSkin::Fill(name);
        out.looks +=
            "<Look Name=\"" + name + "\"><ClientPart Name=\"" + name +
            "\" OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" OffsetBottom=\"0\"/>"
            "<TextProperties TextLeftRel=\"0\" TextLeftAbs=\"4\" TextRightRel=\"1\" TextRightAbs=\"-4\" "
            "TextTopRel=\"0\" TextTopAbs=\"0\" TextBottomRel=\"1\" TextBottomAbs=\"0\" TextHAlign=\"0\" "
            "TextVAlign=\"1\" TextForegroundPart=\"ItemText\"/></Look>";
        out.lists += "<Look Name=\"" + name + "\" Index=\"" + std::to_string(index) + "\"/>";
    }
    out.lists += "</LookList>";
    return out;
}

// Fourteen item looks: 0 normal, 1 hot, 2 pressed, 3 to 5 the same marked, 6 disabled, 7 to 12 the same
// selected, 13 disabled-selected and separator.
inline Sections ItemLooks() {
    Sections out =
        LabelledLooks("Item", {"0xFFFFFFFF", "0xFFE0F0FF", "0xFFB0D0F0", "0xFFFFF0C0", "0xFFFFE090",
                               "0xFFF0C060", "0xFFE0E0E0", "0xFF3070D0", "0xFF4080E0", "0xFF2050A0",
                               "0xFF30A040", "0xFF40C050", "0xFF208030", "0xFF909090"});
    out.colorizers += ScrollSkin::Colour("ItemText", "0xFF1E2329");
    out.parts += ScrollSkin::Fill("ItemText");
    return out;
}

// The document with the looks' sections joined to the fixture's own.
inline std::string JoinLooks(std::string document, const Sections& looks) {
    for (const auto& [end, text] :
         {std::pair{"</Colorizers>", looks.colorizers}, std::pair{"</Parts>", looks.parts},
          std::pair{"</Looks>", looks.looks}, std::pair{"</LookLists>", looks.lists}})
        document.insert(document.find(end), text);
    return document;
}

inline std::string Item(const std::string& name, const std::string& placement) {
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.ListBoxItem\" " + placement +
           "><Skin Name=\"" + name + "\" LookList=\"Item\"/></SubControl>";
}

// A list box of the size given with a vertical bar of its own along its right edge and the content given.
inline std::string List(const std::string& name, const std::string& placement, const std::string& content) {
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.ListBox\" " + placement + "><Skin Name=\"" +
           name + "\" LookList=\"Page\"/>" +
           ScrollSkin::Bar("vBar", true,
                           "XIsDocked=\"True\" YIsDocked=\"True\" XPositionRel=\"1\" XPlacementAnchor=\"1\" "
                           "XSizeAbs=\"12\" YSizeToControl=\"Client\" YSizeRel=\"1\" YSizeAbs=\"0\"") +
           content + "</SubControl>";
}

inline std::string Template(int height, const std::string& extra = {}) {
    return Item("templateItem", "XSizeToControl=\"Client\" XSizeRel=\"1\" XSizeAbs=\"-12\" YSizeAbs=\"" +
                                    std::to_string(height) + "\" " + extra);
}

inline std::string Strings(const std::string& control, const std::vector<std::string>& pairs) {
    std::string table = "<StringTable ID=\"Test.Plain|" + control + "\">";
    for (size_t i = 0; i + 1 < pairs.size(); i += 2)
        table += "<String ID=\"" + pairs[i] + "\"><Locale LCID=\"9\">" + pairs[i + 1] + "</Locale></String>";
    return table + "</StringTable>";
}

// A window of lists: "table", a template list of 20-pixel items, 120 x 100, from the string table given;
// "fixed", a fixed list of the children "item1", "item2" and "item4".
inline std::string Document(const std::vector<std::string>& tableStrings = {}, int itemHeight = 20) {
    const std::string lists =
        List("table", "XPositionAbs=\"10\" YPositionAbs=\"10\" XSizeAbs=\"120\" YSizeAbs=\"100\"",
             Template(itemHeight)) +
        List("fixed", "XPositionAbs=\"150\" YPositionAbs=\"10\" XSizeAbs=\"120\" YSizeAbs=\"100\"",
             Item("item1", "XSizeAbs=\"100\" YSizeAbs=\"20\"") +
                 Item("item2", "YPositionAbs=\"20\" XSizeAbs=\"100\" YSizeAbs=\"20\"") +
                 Item("item4", "YPositionAbs=\"40\" XSizeAbs=\"100\" YSizeAbs=\"20\""));
    const std::string document = ScrollSkin::Skin(
        "<SubControl Name=\"window\" Class=\"Test.Plain\" XPositionToControl=\"Screen\" "
        "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"window\" "
        "LookList=\"Page\"/>" +
            lists + "</SubControl>" +
            List("lonely", "XSizeAbs=\"100\" YSizeAbs=\"60\"", Template(itemHeight)),
        Strings("table", tableStrings) +
            "<StringTable ID=\"Framework.ListBox|item1\"><String ID=\"LABEL\"><Locale LCID=\"9\">one</Locale>"
            "</String></StringTable><StringTable ID=\"Framework.ListBox|item2\"><String ID=\"LABEL\"><Locale "
            "LCID=\"9\">two</Locale></String></StringTable>");
    return JoinLooks(document, ItemLooks());
}

// The fixture's window, painted through the GDI+ back end, with the list classes registered.
struct ListWindow {
    explicit ListWindow(const std::string& document = Document())
        : harness(document, TestSupport::ControlHarness::kGDIPainting) {
        ScrollSkin::RegisterScrollClasses(harness);
        harness.Register(u"Framework.ListBox", &LListBox::Create);
        harness.Register(u"Framework.ListBoxItem", &LListBoxItem::Create);
        TestSupport::ControlHarness::SelectFirstLooks(harness.Show(u"window"));
    }

    LListBox& List(const char16_t* name) const { return dynamic_cast<LListBox&>(harness.Find(name)); }

    TestSupport::ControlHarness harness;
};

} // namespace OV::ListSkin
