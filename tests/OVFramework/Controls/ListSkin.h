#pragma once

#include "OVFramework/Controls/CheckedListBox.h"
#include "OVFramework/Controls/ListBox.h"
#include "OVFramework/Controls/ListBoxItem.h"
#include "OVFramework/Controls/MultiColumnListBox.h"
#include "Platform/Graphics/Png.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"
#include "tests/Support/EmbeddedResourceFinder.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// Adds the sections to those of a fixture document.
inline void JoinSections(std::string& document, const Sections& sections) {
    for (const auto& [end, text] :
         {std::pair{"</Colorizers>", sections.colorizers}, std::pair{"</Parts>", sections.parts},
          std::pair{"</Looks>", sections.looks}, std::pair{"</LookLists>", sections.lists}})
        document.insert(document.find(end), text);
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
    JoinSections(document, ItemLooks());
    JoinSections(document, HeaderLooks());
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

// ---- Check lists and icon lists ----

// The fixture's item looks with the text moved right of a 12-pixel check box 4 pixels in: the list
// "CheckItem". The check box shows "Check": a dark frame round a white hole, or round a dark mark from look 7
// on. The icon boxes show "IconBox", a magenta slot that only a missing icon would leave visible.
inline Sections CheckLooks() {
    Sections items = ItemLooks();
    const auto replaceAll = [](std::string& text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    };
    replaceAll(items.looks, "<Look Name=\"Item", "<Look Name=\"CheckItem");
    replaceAll(items.looks, "TextLeftAbs=\"4\"", "TextLeftAbs=\"20\"");
    replaceAll(items.lists, "Name=\"Item", "Name=\"CheckItem");
    Sections out{{}, {}, items.looks, items.lists};
    for (const auto& [name, argb] :
         {std::pair{"CheckFrame", "0xFF404850"}, std::pair{"CheckHole", "0xFFFFFFFF"},
          std::pair{"CheckMark", "0xFF1E2329"}, std::pair{"IconSlot", "0xFFFF00FF"}}) {
        out.colorizers += ScrollSkin::Colour(name, argb);
        out.parts += ScrollSkin::Fill(name);
    }
    // The icons: two 12 x 12 pictures side by side in one image.
    for (const auto& [name, x] : {std::pair{"IconA", "0"}, std::pair{"IconB", "12"}})
        out.parts +=
            std::string("<Part Name=\"") + name +
            "\" Width=\"12\" Height=\"12\" ResizeType=\"Stretch\" ImageFile=\"::CheckListIcons.png\" "
            "ImageLocX=\"" +
            x + "\" ImageLocY=\"0\"/>";
    // The frame is four bars round the client part, which the non-client parts would cover.
    std::string frame;
    for (const char* edges : {"OffsetLeft=\"0\" OffsetTop=\"0\" OffsetBottom=\"0\" Width=\"2\"",
                              "OffsetRight=\"0\" OffsetTop=\"0\" OffsetBottom=\"0\" Width=\"2\"",
                              "OffsetLeft=\"0\" OffsetRight=\"0\" OffsetTop=\"0\" Height=\"2\"",
                              "OffsetLeft=\"0\" OffsetRight=\"0\" OffsetBottom=\"0\" Height=\"2\""})
        frame += std::string("<NonClientPart Name=\"CheckFrame\" ") + edges + "/>";
    for (const char* name : {"CheckHole", "CheckMark"})
        out.looks += std::string("<Look Name=\"") + name + "\">" + frame + "<ClientPart Name=\"" + name +
                     "\" OffsetLeft=\"2\" OffsetTop=\"2\" OffsetRight=\"-2\" OffsetBottom=\"-2\"/></Look>";
    out.looks += ScrollSkin::Look("IconSlot") +
                 "<Look Name=\"Icons\"><NonClientPart Name=\"IconA\"/><NonClientPart Name=\"IconB\"/></Look>";
    out.lists += "<LookList Name=\"Check\" NumLooks=\"14\">";
    std::string icons = "<LookList Name=\"IconBox\" NumLooks=\"14\">";
    for (int index = 0; index < 14; ++index) {
        out.lists += std::string("<Look Name=\"") + (index < 7 ? "CheckHole" : "CheckMark") + "\" Index=\"" +
                     std::to_string(index) + "\"/>";
        icons += "<Look Name=\"IconSlot\" Index=\"" + std::to_string(index) + "\"/>";
    }
    out.lists +=
        "</LookList>" + icons +
        "</LookList><LookList Name=\"IconPage\" NumLooks=\"4\"><Look Name=\"Page\" Index=\"0\"/><Look "
        "Name=\"Page\" Index=\"1\"/><Look Name=\"Page\" Index=\"2\"/><Look Name=\"Icons\" "
        "Index=\"3\"/></LookList>";
    return out;
}

// A template list of 20-pixel checked items whose "checkBox" shows the looks given, as a control of the class
// given over the list looks given.
inline std::string CheckedList(const std::string& name, const std::string& className,
                               const std::string& lookList, const std::string& placement,
                               const std::string& boxLooks) {
    std::string item = Template(20);
    item.replace(item.find("Framework.ListBoxItem"), 21, "Framework.CheckedListBoxItem");
    item.replace(item.find("LookList=\"Item\""), 15, "LookList=\"CheckItem\"");
    item.insert(
        item.rfind("</SubControl>"),
        "<SubControl Name=\"checkBox\" Class=\"Framework.Button\" XPositionAbs=\"4\" YPositionRel=\"0.5\" "
        "YPlacementAnchor=\"0.5\" XSizeAbs=\"12\" YSizeAbs=\"12\"><Skin Name=\"checkBox\" LookList=\"" +
            boxLooks + "\"/></SubControl>");
    std::string list = List(name, placement, item);
    list.replace(list.find("Framework.ListBox"), 17, className);
    list.replace(list.find("LookList=\"Page\""), 15, "LookList=\"" + lookList + "\"");
    return list;
}

// The fixture with a second window, "checkWindow": in its panel "pair", "checks", a check list, and "icons",
// an icon list with the two icons in its look 3, both 120 x 100; "standIn", an icon list of a class made from
// the checked list box.
inline std::string CheckDocument() {
    std::string document = Document();
    const Sections looks = CheckLooks();
    for (const auto& [end, text] :
         {std::pair{"</Colorizers>", looks.colorizers}, std::pair{"</Parts>", looks.parts},
          std::pair{"</Looks>", looks.looks}, std::pair{"</LookLists>", looks.lists},
          std::pair{
              "</Skin></Skins>",
              "<SubControl Name=\"checkWindow\" Class=\"Test.Plain\" XPositionToControl=\"Screen\" "
              "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"checkWindow\" "
              "LookList=\"Page\"/><SubControl Name=\"pair\" Class=\"Test.Plain\" XPositionAbs=\"10\" "
              "YPositionAbs=\"10\" XSizeAbs=\"270\" YSizeAbs=\"120\"><Skin Name=\"pair\" "
              "LookList=\"Track\"/>" +
                  CheckedList("checks", "Framework.CheckedListBox", "Page",
                              "XPositionAbs=\"10\" YPositionAbs=\"10\" XSizeAbs=\"120\" YSizeAbs=\"100\"",
                              "Check") +
                  CheckedList("icons", "Framework.ListBoxWithIcons", "IconPage",
                              "XPositionAbs=\"140\" YPositionAbs=\"10\" XSizeAbs=\"120\" YSizeAbs=\"100\"",
                              "IconBox") +
                  "</SubControl>" +
                  CheckedList("standIn", "Test.CheckedStandIn", "IconPage",
                              "XPositionAbs=\"10\" YPositionAbs=\"150\" XSizeAbs=\"120\" YSizeAbs=\"100\"",
                              "IconBox") +
                  "</SubControl>"}})
        document.insert(document.find(end), text);
    return document;
}

// The colours of the check box's hole and mark and of the two icons, as a test reads them back.
inline constexpr uint32_t kHole = 0xFFFFFFFF;
inline constexpr uint32_t kMark = 0xFF1E2329;
inline constexpr uint32_t kDisc = 0xFFE08020;
inline constexpr uint32_t kDiamond = 0xFF20A0A0;

// The icons' image: an orange disc and a teal diamond, each 12 x 12 on a clear ground.
inline std::unique_ptr<Platform::Graphics::Image> CheckListIcons() {
    auto image = std::make_unique<Platform::Graphics::Image>(24, 12);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 12; ++x) {
            const double dx = x - 5.5;
            const double dy = y - 5.5;
            if (dx * dx + dy * dy <= 25)
                image->SetPixel(x, y, kDisc);
            if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) <= 6)
                image->SetPixel(12 + x, y, kDiamond);
        }
    }
    return image;
}

// The test program's resources and the icons' image.
inline std::optional<std::span<const unsigned char>> FindCheckListResource(std::string_view type,
                                                                           std::string_view name) {
    static const std::vector<unsigned char> icons = Platform::Graphics::EncodePng(*CheckListIcons());
    if (type == "GDIPLUS" && name == "::checklisticons.png")
        return std::span<const unsigned char>(icons);
    return TestSupport::FindEmbeddedResource(type, name);
}

// The fixture's window with the check window shown in its place, the icons found and the checked classes
// registered besides a class of the program's own that is made from the checked list box.
struct CheckListWindow : ListWindow {
    explicit CheckListWindow(ControlCreateFunction standIn) : ListWindow(CheckDocument()) {
        LBitmap::SetResourceFinder(&FindCheckListResource);
        harness.Register(u"Framework.CheckedListBox", &LCheckedListBox::Create);
        harness.Register(u"Framework.ListBoxWithIcons", &LCheckedListBox::Create);
        harness.Register(u"Framework.CheckedListBoxItem", &LCheckedListBoxItem::Create);
        harness.Register(u"Test.CheckedStandIn", standIn);
        TestSupport::ControlHarness::SelectFirstLooks(harness.Show(u"checkWindow"));
    }

    LCheckedListBox& CheckedList(const char16_t* name) const {
        return dynamic_cast<LCheckedListBox&>(harness.Find(name));
    }
};

} // namespace OV::ListSkin
