#pragma once

#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/ComboMenu.h"
#include "OVFramework/Controls/Label.h"
#include "OVFramework/Controls/MainMenu.h"
#include "OVFramework/Controls/PopupMenu.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/System/GlobalHotKeyManager.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"
#include "tests/Support/ControlHarness.h"
#include "tests/Support/PrintableString.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace OV::MenuSkin {

// Menu items: white with dark text 20 pixels in, blue with white text when selected, grey text when disabled,
// a dark mark (white when selected) 8 pixels from the right for a submenu, and a grey line for a separator.
// The check box shows nothing, a dark mark (look 7) or a white one under the pointer (look 8); the hot-key
// label has text only. The popup is white in a grey frame.
inline std::string Looks() {
    std::string colorizers, parts, looks;
    for (const auto& [name, argb] :
         {std::pair{"MenuBack", "0xFFFFFFFF"}, std::pair{"MenuText", "0xFF1E2329"},
          std::pair{"MenuTextLight", "0xFFFFFFFF"}, std::pair{"MenuGrey", "0xFF8A9099"},
          std::pair{"MenuSelect", "0xFF2F6FCF"}, std::pair{"MenuLine", "0xFFB0B4BA"},
          std::pair{"MenuFrame", "0xFF5A6068"}, std::pair{"Clear", "0x00FFFFFF"}}) {
        colorizers += ScrollSkin::Colour(name, argb);
        parts += ScrollSkin::Fill(name);
    }
    const auto item = [](const std::string& name, const std::string& back, const std::string& text,
                         const std::string& mark) {
        // The parts lie under the client part, so the ground is one of them, the client part clear.
        return "<Look Name=\"" + name + "\"><NonClientPart Name=\"" + back +
               "\" OffsetLeft=\"0\" OffsetRight=\"0\" OffsetTop=\"0\" OffsetBottom=\"0\"/>" +
               (mark.empty()
                    ? std::string()
                    : "<NonClientPart Name=\"" + mark +
                          "\" OffsetRight=\"-8\" OffsetTop=\"6\" OffsetBottom=\"-6\" Width=\"4\"/>") +
               "<ClientPart Name=\"Clear\" OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" "
               "OffsetBottom=\"0\"/>"
               "<TextProperties TextLeftRel=\"0\" TextLeftAbs=\"20\" TextRightRel=\"1\" TextRightAbs=\"-24\" "
               "TextTopRel=\"0\" TextTopAbs=\"3\" TextBottomRel=\"1\" TextBottomAbs=\"-3\" TextHAlign=\"0\" "
               "TextVAlign=\"0.5\" TextForegroundPart=\"" +
               text + "\"/></Look>";
    };
    looks += item("MenuNormal", "MenuBack", "MenuText", "") +
             item("MenuSub", "MenuBack", "MenuText", "MenuText") +
             item("MenuDisabled", "MenuBack", "MenuGrey", "") +
             item("MenuHot", "MenuSelect", "MenuTextLight", "") +
             item("MenuHotSub", "MenuSelect", "MenuTextLight", "MenuTextLight") +
             "<Look Name=\"MenuSeparator\"><ClientPart Name=\"MenuLine\" OffsetLeft=\"4\" OffsetTop=\"3\" "
             "OffsetRight=\"-4\" OffsetBottom=\"-3\"/></Look>";
    for (const auto& [name, mark] :
         {std::pair{"CheckDark", "MenuText"}, std::pair{"CheckLight", "MenuTextLight"}})
        looks += std::string("<Look Name=\"") + name + "\"><ClientPart Name=\"" + mark +
                 "\" OffsetLeft=\"2\" OffsetTop=\"2\" OffsetRight=\"-2\" OffsetBottom=\"-2\"/></Look>";
    looks += ScrollSkin::Look("Clear") +
             "<Look Name=\"HotKeyText\"><ClientPart Name=\"Clear\" OffsetLeft=\"0\" OffsetTop=\"0\" "
             "OffsetRight=\"0\" OffsetBottom=\"0\"/><TextProperties TextLeftRel=\"0\" TextLeftAbs=\"0\" "
             "TextRightRel=\"1\" "
             "TextRightAbs=\"0\" TextTopRel=\"0\" TextTopAbs=\"3\" TextBottomRel=\"1\" TextBottomAbs=\"-3\" "
             "TextHAlign=\"1\" TextVAlign=\"0.5\" TextForegroundPart=\"MenuText\"/></Look>"
             "<Look Name=\"MenuPopup\">";
    for (const char* edges : {"OffsetLeft=\"0\" OffsetTop=\"0\" OffsetBottom=\"0\" Width=\"1\"",
                              "OffsetRight=\"0\" OffsetTop=\"0\" OffsetBottom=\"0\" Width=\"1\"",
                              "OffsetLeft=\"0\" OffsetRight=\"0\" OffsetTop=\"0\" Height=\"1\"",
                              "OffsetLeft=\"0\" OffsetRight=\"0\" OffsetBottom=\"0\" Height=\"1\""})
        looks += std::string("<NonClientPart Name=\"MenuFrame\" ") + edges + "/>";
    looks += "<ClientPart Name=\"MenuBack\" OffsetLeft=\"1\" OffsetTop=\"1\" OffsetRight=\"-1\" "
             "OffsetBottom=\"-1\"/></Look>";

    const char* itemLooks[14] = {"MenuNormal", "MenuNormal",   "MenuNormal", "MenuSub",      "MenuSub",
                                 "MenuSub",    "MenuDisabled", "MenuHot",    "MenuHot",      "MenuHot",
                                 "MenuHotSub", "MenuHotSub",   "MenuHotSub", "MenuSeparator"};
    std::string lists = "<LookList Name=\"MenuItem\" NumLooks=\"14\">";
    for (int index = 0; index < 14; ++index)
        lists +=
            std::string("<Look Name=\"") + itemLooks[index] + "\" Index=\"" + std::to_string(index) + "\"/>";
    lists += "</LookList><LookList Name=\"MenuCheck\" NumLooks=\"9\">";
    for (int index = 0; index < 9; ++index)
        lists += std::string("<Look Name=\"") +
                 (index < 7    ? "Clear"
                  : index == 7 ? "CheckDark"
                               : "CheckLight") +
                 "\" Index=\"" + std::to_string(index) + "\"/>";
    lists += "</LookList><LookList Name=\"HotKey\" NumLooks=\"1\"><Look Name=\"HotKeyText\" "
             "Index=\"0\"/></LookList>"
             "<LookList Name=\"MenuPopup\" NumLooks=\"3\"><Look Name=\"MenuPopup\" Index=\"0\"/><Look "
             "Name=\"MenuPopup\" Index=\"1\"/><Look Name=\"MenuPopup\" Index=\"2\"/></LookList>";
    return "<Colorizers>" + colorizers + "</Colorizers><Parts>" + parts + "</Parts><Looks>" + looks +
           "</Looks><LookLists>" + lists + "</LookLists>";
}

// The skin's "contextMenu" (or a popup of another name and place): a popup with a vertical bar of its own and
// menu items whose height follows their text, 7 pixels for a separator.
inline std::string Popup(const std::string& name = "contextMenu", const std::string& placement = {}) {
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.PopupMenu\" " + placement +
           " XSizeAbs=\"60\" YSizeAbs=\"20\"><Skin Name=\"" + name + "\" LookList=\"MenuPopup\"/>" +
           ScrollSkin::Bar("vBar", true,
                           "XIsDocked=\"True\" YIsDocked=\"True\" XPositionRel=\"1\" XPlacementAnchor=\"1\" "
                           "XSizeAbs=\"12\" YSizeToControl=\"Client\" YSizeRel=\"1\" YSizeAbs=\"0\"") +
           "<SubControl Name=\"templateItem\" Class=\"Framework.MenuItem\" XSizeToControl=\"Client\" "
           "XSizeRel=\"1\" XSizeAbs=\"0\" YSizeAbs=\"7\" YMinSizeAbs=\"7\" TextOverflowYType=\"Expand\">"
           "<Skin Name=\"templateItem\" LookList=\"MenuItem\"/>"
           "<SubControl Name=\"checkBox\" Class=\"Framework.Button\" XPositionAbs=\"5\" YPositionRel=\"0.5\" "
           "YPlacementAnchor=\"0.5\" XSizeAbs=\"10\" YSizeAbs=\"10\"><Skin Name=\"checkBox\" "
           "LookList=\"MenuCheck\"/></SubControl>"
           "<SubControl Name=\"hotKeyLabel\" Class=\"Framework.Label\" XPositionAbs=\"20\" "
           "XSizeToControl=\"Client\" XSizeRel=\"1\" XSizeAbs=\"-44\" YSizeToControl=\"Client\" "
           "YSizeRel=\"1\" "
           "YSizeAbs=\"0\"><Skin Name=\"hotKeyLabel\" LookList=\"HotKey\"/></SubControl>"
           "</SubControl></SubControl>";
}

inline std::string Strings(const std::string& id,
                           const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string table = "<StringTable ID=\"" + id + "\">";
    for (const auto& [key, text] : pairs)
        table += "<String ID=\"" + key + "\"><Locale LCID=\"9\">" + text + "</Locale></String>";
    return table + "</StringTable>";
}

// The owners' context menu: Cut, Copy (the owner's own Ctrl+C), Paste (the window's Ctrl+V), a separator,
// Find (the application's Ctrl+F, with a status text), View with Zoom, Grid and More (Big, Small), Wrap and
// Off.
inline const std::vector<std::pair<std::string, std::string>>& ContextMenu() {
    static const std::vector<std::pair<std::string, std::string>> entries{
        {"CONTEXT_MENU.00.NID_CUT", "Cut"},
        {"CONTEXT_MENU.01.NID_COPY", "Copy"},
        {"CONTEXT_MENU.02.NID_PASTE", "Paste"},
        {"CONTEXT_MENU.03.-", ""},
        {"CONTEXT_MENU.04.NID_FIND", "Find|Looks for a text"},
        {"CONTEXT_MENU.05.VIEW.", "View"},
        {"CONTEXT_MENU.06.NID_WRAP", "Wrap"},
        {"CONTEXT_MENU.07.NID_OFF", "Off"},
        {"CONTEXT_MENU.VIEW.0.NID_ZOOM", "Zoom"},
        {"CONTEXT_MENU.VIEW.1.NID_GRID", "Grid"},
        {"CONTEXT_MENU.VIEW.2.MORE.", "More"},
        {"CONTEXT_MENU.MORE.0.NID_BIG", "Big"},
        {"CONTEXT_MENU.MORE.1.NID_SMALL", "Small"},
    };
    return entries;
}

// The document with the looks' colorizers, parts, looks and look lists added to its own.
inline std::string WithLooks(std::string document, const std::string& looks) {
    for (const char* section : {"Colorizers>", "Parts>", "Looks>", "LookLists>"}) {
        const std::string open = std::string("<") + section;
        const std::string close = std::string("</") + section;
        const size_t from = looks.find(open) + open.size();
        document.insert(document.find(close), looks.substr(from, looks.find(close) - from));
    }
    return document;
}

// A window with the owners "owner" near its top left corner and "edge" near its right edge, both 60 x 30.
inline std::string Document() {
    std::vector<std::pair<std::string, std::string>> owner = ContextMenu();
    owner.emplace_back("LHK.NID_COPY", "CTRL+C");
    std::string tables = Strings("Sprayline|window", {{"GHK.NID_PASTE", "CTRL+V"}});
    for (const char* name : {"owner", "edge"})
        tables += Strings(std::string("Test.Plain|") + name, owner);
    std::string document = ScrollSkin::Skin(
        "<SubControl Name=\"window\" Class=\"Test.Plain\" XPositionToControl=\"Screen\" "
        "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"window\" "
        "LookList=\"Track\"/>"
        "<SubControl Name=\"owner\" Class=\"Test.MenuOwner\" XPositionAbs=\"10\" YPositionAbs=\"10\" "
        "XSizeAbs=\"60\" YSizeAbs=\"30\"><Skin Name=\"owner\" LookList=\"Green\"/></SubControl>"
        "<SubControl Name=\"edge\" Class=\"Test.MenuOwner\" XPositionAbs=\"330\" YPositionAbs=\"200\" "
        "XSizeAbs=\"60\" YSizeAbs=\"30\"><Skin Name=\"edge\" "
        "LookList=\"Violet\"/></SubControl></SubControl>" +
            Popup(),
        tables);
    return WithLooks(document, Looks());
}

// A control with the context menu of its strings; it notes the commands it receives with the menu's first
// item and the index, disables "NID_OFF", checks "NID_WRAP" and "NID_GRID" and may relabel "NID_CUT".
class MenuOwner : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<MenuOwner>(out, parent, descriptor);
    }

    OVRESULT Initialize() override {
        const OVRESULT result = TestControl::Initialize();
        RCPtrArray<LMenuDescriptor, 1, 0> menus;
        BuildContextMenuFromStrings(menus);
        if (menus.GetCount() > 0)
            SetContextMenu(*menus.GetItem(0));
        return result;
    }

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override {
        auto* param = dynamic_cast<LMenuActivationParam*>(notification->GetData().Get());
        if (param && param->menu)
            commands.push_back(Printable(GetNotificationName(notification->GetID())) + " in " +
                               Printable(param->menu->GetItem(0)->GetText()) + " at " +
                               std::to_string(param->itemIndex));
        TestControl::Receive(sender, notification);
    }

    int32_t GetMenuItemState(const LMenuDescriptor* /*menu*/, int32_t /*index*/, const WString& identifier,
                             LMenuItemInfo& information) override {
        if (identifier == u"NID_OFF")
            information.enabled = false;
        if (identifier == u"NID_WRAP" || identifier == u"NID_GRID")
            information.checked = true;
        if (identifier == u"NID_CUT" && !cutLabel.IsEmpty())
            information.text = cutLabel;
        return 0;
    }

    std::vector<std::string> commands;
    WString cutLabel;
};

// The classes a popup menu is made of.
inline void RegisterMenuClasses(TestSupport::ControlHarness& harness) {
    ScrollSkin::RegisterScrollClasses(harness);
    harness.Register(u"Framework.Label", &LLabel::Create);
    harness.Register(u"Framework.PopupMenu", &LPopupMenu::Create);
    harness.Register(u"Framework.MenuItem", &LMenuListBoxItem::Create);
}

// The middle of the item's control, in window coordinates.
inline PointT<int32_t> ItemPoint(const LPopupMenu& popup, int32_t index) {
    const RectT<double> rect = popup.GetItemRect(index);
    const PointT<double> origin = popup.GetPositionInRoot();
    const RectT<double> client = popup.GetClientRect(-1);
    return {static_cast<int32_t>(origin.x + client.x + rect.x + rect.width / 2),
            static_cast<int32_t>(origin.y + client.y + rect.y + rect.height / 2)};
}

struct MenuWindow {
    MenuWindow() : harness(MenuSkin::Document(), TestSupport::ControlHarness::kGDIPainting) {
        RegisterMenuClasses(harness);
        harness.Register(u"Test.MenuOwner", &MenuOwner::Create);
        harness.application.hotKeyManager = LGlobalHotKeyManager::Create(RCPtr<LNotificationReceiver>());
        harness.application.hotKeyManager->LoadBindings(LStringTable::Create({{u"GHK.NID_FIND", u"CTRL+F"}}),
                                                        u"GHK");
        TestSupport::ControlHarness::SelectFirstLooks(harness.Show(u"window"));
    }

    MenuOwner& Owner(const char16_t* name = u"owner") const {
        return dynamic_cast<MenuOwner&>(harness.Find(name));
    }
    // Right click on the owner at the point (window coordinates): its context menu opens there.
    LPopupMenu& Open(const PointT<int32_t>& point, const char16_t* owner = u"owner") {
        harness.Press(point, TestSupport::ControlHarness::kRight);
        harness.Release(point, TestSupport::ControlHarness::kRight);
        harness.Idle();
        return Popup(owner);
    }
    LPopupMenu& Popup(const char16_t* owner = u"owner") const {
        return dynamic_cast<LPopupMenu&>(*Owner(owner).FindChildByName(u"contextMenu"));
    }
    PointT<int32_t> ItemPoint(const LPopupMenu& popup, int32_t index) const {
        return MenuSkin::ItemPoint(popup, index);
    }

    TestSupport::ControlHarness harness;
};

// Menu titles on a grey bar: dark text, a lighter ground under the pointer, white text on blue while open,
// grey text when disabled.
inline std::string BarLooks() {
    std::string colorizers, parts;
    for (const auto& [name, argb] : {std::pair{"BarBack", "0xFFE1E4E8"}, std::pair{"BarHot", "0xFFF6F7F9"}}) {
        colorizers += ScrollSkin::Colour(name, argb);
        parts += ScrollSkin::Fill(name);
    }
    std::string looks = ScrollSkin::Look("BarBack");
    for (const auto& [name, back, text] :
         {std::tuple{"TitleNormal", "BarBack", "MenuText"}, std::tuple{"TitleHot", "BarHot", "MenuText"},
          std::tuple{"TitleOpen", "MenuSelect", "MenuTextLight"},
          std::tuple{"TitleDisabled", "BarBack", "MenuGrey"}})
        looks += std::string("<Look Name=\"") + name + "\"><NonClientPart Name=\"" + back +
                 "\" OffsetLeft=\"0\" OffsetRight=\"0\" OffsetTop=\"0\" OffsetBottom=\"0\"/><ClientPart "
                 "Name=\"Clear\" OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" OffsetBottom=\"0\"/>"
                 "<TextProperties TextLeftRel=\"0\" TextLeftAbs=\"0\" TextRightRel=\"1\" TextRightAbs=\"0\" "
                 "TextTopRel=\"0\" TextTopAbs=\"0\" TextBottomRel=\"1\" TextBottomAbs=\"0\" "
                 "TextHAlign=\"0.5\" TextVAlign=\"0.5\" TextForegroundPart=\"" +
                 text + "\"/></Look>";
    return "<Colorizers>" + colorizers + "</Colorizers><Parts>" + parts + "</Parts><Looks>" + looks +
           "</Looks><LookLists><LookList Name=\"MenuBar\" NumLooks=\"1\"><Look Name=\"BarBack\" Index=\"0\"/>"
           "</LookList><LookList Name=\"MenuTitle\" NumLooks=\"4\"><Look Name=\"TitleNormal\" Index=\"0\"/>"
           "<Look Name=\"TitleHot\" Index=\"1\"/><Look Name=\"TitleOpen\" Index=\"2\"/>"
           "<Look Name=\"TitleDisabled\" Index=\"3\"/></LookList></LookLists>";
}

// The bar's menus: "File" with Open, Copy (the window's Ctrl+C), a separator, Recent (First, Second) and
// Quit; "View" with Grid and Wrap.
inline const std::vector<std::pair<std::string, std::string>>& BarMenus() {
    static const std::vector<std::pair<std::string, std::string>> entries{
        {"MENU_LABEL.00", "File"},
        {"MENU_LABEL.01", "View"},
        {"CONTEXT_MENU0.00.NID_OPEN", "Open"},
        {"CONTEXT_MENU0.01.NID_COPY", "Copy"},
        {"CONTEXT_MENU0.02.-", ""},
        {"CONTEXT_MENU0.03.RECENT.", "Recent"},
        {"CONTEXT_MENU0.04.NID_QUIT", "Quit"},
        {"CONTEXT_MENU0.RECENT.0.NID_FIRST", "First"},
        {"CONTEXT_MENU0.RECENT.1.NID_SECOND", "Second"},
        {"CONTEXT_MENU1.00.NID_GRID", "Grid"},
        {"CONTEXT_MENU1.01.NID_WRAP", "Wrap"},
    };
    return entries;
}

// A menu title 50 x 20 at x with its popup below it.
inline std::string Title(const std::string& name, int x) {
    return "<SubControl Name=\"" + name + "\" Class=\"Framework.ComboMenu\" XPositionAbs=\"" +
           std::to_string(x) + "\" XSizeAbs=\"50\" YSizeAbs=\"20\"><Skin Name=\"" + name +
           "\" LookList=\"MenuTitle\"/>" + Popup("popupMenu", "YPositionRel=\"1\"") + "</SubControl>";
}

// A window with the menu bar "bar" along its top (the pattern title at x 4 and the skin's own title "Help" at
// the right edge; its menus from the strings given) and "editor", a control that takes edits, below it.
inline std::string BarDocument(const std::vector<std::pair<std::string, std::string>>& menus = BarMenus()) {
    const std::string tables = Strings("Sprayline|window", {{"GHK.NID_COPY", "CTRL+C"}}) +
                               Strings("Test.Plain|bar", menus) +
                               Strings("Framework.MainMenu|edgeMenu", {{"LABEL", "Help"}});
    const std::string document = ScrollSkin::Skin(
        "<SubControl Name=\"window\" Class=\"Test.Plain\" XPositionToControl=\"Screen\" "
        "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"window\" "
        "LookList=\"Track\"/>"
        "<SubControl Name=\"bar\" Class=\"Framework.MainMenu\" XSizeAbs=\"400\" YSizeAbs=\"20\">"
        "<Skin Name=\"bar\" LookList=\"MenuBar\"/>" +
            Title("templateMenu", 4) + Title("edgeMenu", 350) +
            "</SubControl><SubControl Name=\"editor\" Class=\"Test.Editor\" XPositionAbs=\"10\" "
            "YPositionAbs=\"120\" XSizeAbs=\"60\" YSizeAbs=\"30\"><Skin Name=\"editor\" "
            "LookList=\"Green\"/></SubControl></SubControl>",
        tables);
    return WithLooks(WithLooks(document, Looks()), BarLooks());
}

// A control that takes edits and decides the menu items: it disables "NID_QUIT", checks "NID_GRID" and gives
// "NID_LONG" a long label.
class Editor : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<Editor>(out, parent, descriptor);
    }

    bool CanPerformEdit() const override { return true; }
    int32_t GetMenuItemState(const LMenuDescriptor* /*menu*/, int32_t /*index*/, const WString& identifier,
                             LMenuItemInfo& information) override {
        if (identifier == u"NID_QUIT")
            information.enabled = false;
        if (identifier == u"NID_GRID")
            information.checked = true;
        if (identifier == u"NID_LONG")
            information.text = u"A label much longer than the one it had";
        return 0;
    }
};

// The bar's window; the editor answers the bar's item states and has the focus.
struct BarWindow {
    explicit BarWindow(const std::vector<std::pair<std::string, std::string>>& menus = BarMenus())
        : harness(BarDocument(menus), TestSupport::ControlHarness::kGDIPainting) {
        RegisterMenuClasses(harness);
        harness.Register(u"Framework.ComboMenu", &LComboMenu::Create);
        harness.Register(u"Framework.MainMenu", &LMainMenu::Create);
        harness.Register(u"Test.Editor", &Editor::Create);
        TestSupport::ControlHarness::SelectFirstLooks(harness.Show(u"window"));
        Bar().SetMenuItemUpdater(harness.Find(u"editor").GetMenuItemUpdater());
        harness.Find(u"editor").SetFocus(true);
    }

    LMainMenu& Bar() const { return dynamic_cast<LMainMenu&>(harness.Find(u"bar")); }
    LComboMenu& Title(const char16_t* name) const {
        return dynamic_cast<LComboMenu&>(*Bar().FindChildByName(name));
    }
    LPopupMenu& Popup(const char16_t* title) const { return *Title(title).GetPopup(); }
    // The middle of the title, in window coordinates.
    PointT<int32_t> TitlePoint(const char16_t* name) const {
        const LComboMenu& title = Title(name);
        const PointT<double> origin = title.GetPositionInRoot();
        return {static_cast<int32_t>(origin.x + title.GetRect().width / 2),
                static_cast<int32_t>(origin.y + title.GetRect().height / 2)};
    }
    // A click on the title.
    LPopupMenu& Open(const char16_t* title) {
        harness.Move(TitlePoint(title));
        harness.Press(TitlePoint(title));
        harness.Release(TitlePoint(title));
        return Popup(title);
    }
    void Click(const PointT<int32_t>& point) {
        harness.Move(point);
        harness.Press(point);
        harness.Release(point);
    }

    TestSupport::ControlHarness harness;
};

} // namespace OV::MenuSkin
