#pragma once

#include "OVFramework/Controls/ListBox.h"
#include "OVFramework/Controls/ListBoxItem.h"
#include "OVFramework/Controls/MultiColumnListBox.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"

#include <string>
#include <utility>
#include <vector>

namespace OV::ListSkin {

// Fourteen item looks, each its own colour under dark text 4 pixels in: 0 normal, 1 hot, 2 pressed, 3 to 5
// the same marked, 6 disabled, 7 to 12 the same selected, 13 disabled-selected and separator.
struct Sections {
    std::string colorizers, parts, looks, lists;
};

inline Sections ItemLooks() {
    const char* colours[] = {"0xFFFFFFFF", "0xFFE0F0FF", "0xFFB0D0F0", "0xFFFFF0C0", "0xFFFFE090",
                             "0xFFF0C060", "0xFFE0E0E0", "0xFF3070D0", "0xFF4080E0", "0xFF2050A0",
                             "0xFF30A040", "0xFF40C050", "0xFF208030", "0xFF909090"};
    Sections out{ScrollSkin::Colour("ItemText", "0xFF1E2329"),
                 ScrollSkin::Fill("ItemText"),
                 {},
                 "<LookList Name=\"Item\" NumLooks=\"14\">"};
    for (int index = 0; index < 14; ++index) {
        const std::string name = "Item" + std::to_string(index);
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

// The table's header buttons: one look, light grey-blue under the item text.
inline Sections HeaderLooks() {
    return {ScrollSkin::Colour("Header", "0xFFC8D0DC"), ScrollSkin::Fill("Header"),
            "<Look Name=\"Header\"><ClientPart Name=\"Header\" OffsetLeft=\"0\" OffsetTop=\"0\" "
            "OffsetRight=\"0\" "
            "OffsetBottom=\"0\"/><TextProperties TextLeftRel=\"0\" TextLeftAbs=\"4\" TextRightRel=\"1\" "
            "TextRightAbs=\"-4\" TextTopRel=\"0\" TextTopAbs=\"0\" TextBottomRel=\"1\" TextBottomAbs=\"0\" "
            "TextHAlign=\"0\" TextVAlign=\"1\" TextForegroundPart=\"ItemText\"/></Look>",
            "<LookList Name=\"Header\" NumLooks=\"1\"><Look Name=\"Header\" Index=\"0\"/></LookList>"};
}

// A table of the columns given, 84 wide, of 20-pixel items under 16-pixel header buttons (as many as given),
// with a vertical bar beside the columns.
inline std::string ColumnTable(const std::string& name, const std::string& placement, int columns,
                               int headers) {
    std::string content =
        ScrollSkin::Bar("vBar", true,
                        "XIsDocked=\"True\" YIsDocked=\"True\" XPositionRel=\"1\" XPlacementAnchor=\"1\" "
                        "XSizeAbs=\"12\" YPositionAbs=\"16\" YSizeToControl=\"Client\" YSizeRel=\"1\" "
                        "YSizeAbs=\"0\"");
    for (int n = 1; n <= columns; ++n) {
        const std::string column = "listboxNoScroll" + std::to_string(n);
        content +=
            "<SubControl Name=\"" + column + "\" Class=\"Framework.listboxNoScroll\" XPositionAbs=\"" +
            std::to_string(84 * (n - 1)) +
            "\" YPositionAbs=\"16\" XSizeAbs=\"84\" YSizeToControl=\"Client\" YSizeRel=\"1\" "
            "YSizeAbs=\"0\"><Skin Name=\"" +
            column + "\" LookList=\"Page\"/>" +
            Item("templateItem", "XSizeToControl=\"Client\" XSizeRel=\"1\" XSizeAbs=\"0\" YSizeAbs=\"20\"") +
            "</SubControl>";
    }
    for (int n = 1; n <= headers; ++n) {
        const std::string header = "buttonColumnHeader" + std::to_string(n);
        content += "<SubControl Name=\"" + header + "\" Class=\"Framework.Button\" XPositionAbs=\"" +
                   std::to_string(84 * (n - 1)) + "\" XSizeAbs=\"84\" YSizeAbs=\"16\"><Skin Name=\"" +
                   header + "\" LookList=\"Header\"/></SubControl>";
    }
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.listbox2ColumnSortable\" " + placement +
           "><Skin Name=\"" + name + "\" LookList=\"Page\"/>" + content + "</SubControl>";
}

inline std::string ColumnHeaderStrings() {
    return "<StringTable ID=\"Framework.listbox2ColumnSortable|buttonColumnHeader1\"><String "
           "ID=\"LABEL\"><Locale "
           "LCID=\"9\">Name</Locale></String></StringTable><StringTable "
           "ID=\"Framework.listbox2ColumnSortable|buttonColumnHeader2\"><String ID=\"LABEL\"><Locale "
           "LCID=\"9\">Size</Locale></String></StringTable>";
}

// A window of lists: "table", a template list of 20-pixel items, 120 x 100, from the string table given,
// its template with the extra attributes given;
// "fixed", a fixed list of the children "item1", "item2" and "item4"; "columns", a two-column table with
// header buttons, 180 x 96 (four rows); and, outside the window, "oneHeader", two columns under one header.
inline std::string Document(const std::vector<std::string>& tableStrings = {}, int itemHeight = 20,
                            const std::string& tableTemplateExtra = {}) {
    const std::string lists =
        List("table", "XPositionAbs=\"10\" YPositionAbs=\"10\" XSizeAbs=\"120\" YSizeAbs=\"100\"",
             Template(itemHeight, tableTemplateExtra)) +
        List("fixed", "XPositionAbs=\"150\" YPositionAbs=\"10\" XSizeAbs=\"120\" YSizeAbs=\"100\"",
             Item("item1", "XSizeAbs=\"100\" YSizeAbs=\"20\"") +
                 Item("item2", "YPositionAbs=\"20\" XSizeAbs=\"100\" YSizeAbs=\"20\"") +
                 Item("item4", "YPositionAbs=\"40\" XSizeAbs=\"100\" YSizeAbs=\"20\"")) +
        // The two-column table.
        ColumnTable("columns", "XPositionAbs=\"200\" YPositionAbs=\"200\" XSizeAbs=\"180\" YSizeAbs=\"96\"",
                    2, 2);
    std::string document = ScrollSkin::Skin(
        "<SubControl Name=\"window\" Class=\"Test.Plain\" XPositionToControl=\"Screen\" "
        "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"window\" "
        "LookList=\"Page\"/>" +
            lists + "</SubControl>" +
            List("lonely", "XSizeAbs=\"100\" YSizeAbs=\"60\"", Template(itemHeight)) +
            ColumnTable("oneHeader", "XSizeAbs=\"180\" YSizeAbs=\"96\"", 2, 1),
        Strings("table", tableStrings) +
            "<StringTable ID=\"Framework.ListBox|item1\"><String ID=\"LABEL\"><Locale LCID=\"9\">one</Locale>"
            "</String></StringTable><StringTable ID=\"Framework.ListBox|item2\"><String ID=\"LABEL\"><Locale "
            "LCID=\"9\">two</Locale></String></StringTable>" +
            ColumnHeaderStrings());
    // The item looks join the fixture's.
    for (const Sections& looks : {ItemLooks(), HeaderLooks()}) {
        for (const auto& [end, text] :
             {std::pair{"</Colorizers>", looks.colorizers}, std::pair{"</Parts>", looks.parts},
              std::pair{"</Looks>", looks.looks}, std::pair{"</LookLists>", looks.lists}})
            document.insert(document.find(end), text);
    }
    return document;
}

// The fixture's window, painted through the GDI+ back end, with the list classes registered.
struct ListWindow {
    explicit ListWindow(const std::string& document = Document())
        : harness(document, TestSupport::ControlHarness::kGDIPainting) {
        ScrollSkin::RegisterScrollClasses(harness);
        harness.Register(u"Framework.ListBox", &LListBox::Create);
        harness.Register(u"Framework.ListBoxItem", &LListBoxItem::Create);
        harness.Register(u"Framework.listboxNoScroll", &LListBox::Create);
        harness.Register(u"Framework.listbox2ColumnSortable", &LMultiColumnListBox::Create);
        TestSupport::ControlHarness::SelectFirstLooks(harness.Show(u"window"));
    }

    LListBox& List(const char16_t* name) const { return dynamic_cast<LListBox&>(harness.Find(name)); }

    TestSupport::ControlHarness harness;
};

} // namespace OV::ListSkin
