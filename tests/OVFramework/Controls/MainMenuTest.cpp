/*
 * Exercises a menu bar end to end, from the titles it makes out of string table entries to the
 * commands, focus, names and item states that follow. Each test builds its own BarWindow, so no
 * state passes between tests. The usual path is to open a title's popup, drive it with the
 * harness's pointer moves, clicks and keys, then check the popup, the focus and the bar. Titles
 * flattens a bar into one string per title so that whole layouts compare at once. Command delivery
 * also needs an idle pass after the click.
 */
#include "OVFramework/Controls/MainMenu.h"
#include "OVFramework/Notification/Notification.h"
#include "tests/OVFramework/Controls/MenuSkin.h"
#include "tests/Support/Golden.h"
#include "tests/Support/PrintableString.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace OV {
namespace {

using MenuSkin::BarWindow;
using MenuSkin::ItemPoint;

using Entries = std::vector<std::pair<std::string, std::string>>;

// The byte that differs between the two values is the Windows virtual-key code, 0x27 for Right and
// 0x1B for Escape.
constexpr uint32_t kRightKey = 0x20270000;
constexpr uint32_t kEscapeKey = 0x201B0000;

// The labels of the run-time titles, then the texts of each one's menu.
std::vector<std::string> Titles(const LMainMenu& bar) {
    std::vector<std::string> titles;
    for (int32_t position = 0; position < bar.GetMenuCount(); ++position) {
        const RCPtr<LComboMenu> title = bar.GetMenuControl(position);
        std::string line = Printable(title->GetName()) + "=" + Printable(title->GetText()) + ":";
        // A title without a menu keeps a line that ends at the colon, as "edgeMenu=Help:" does in
        // the expectations.
        if (const RCPtr<LMenuDescriptor> menu = LMainMenu::GetMenuOfControl(title)) {
            for (uint32_t index = 0; index < menu->GetItemCount(); ++index) {
                // The space goes in before the text is known, so a separator, whose text is empty,
                // shows as two spaces in a row: "Open Copy  Recent Quit" has five items, with the
                // separator at index 2.
                line += ' ';
                line += Printable(menu->GetItem(index)->GetText());
            }
        }
        titles.push_back(line);
    }
    return titles;
}

TEST(MainMenuTest, TheStringTableGivesTitlesNamedByTheirLabelsEachAtTheRightEdgeOfTheOneBefore) {
    BarWindow window;
    LMainMenu& bar = window.Bar();
    EXPECT_EQ(Titles(bar), (std::vector<std::string>{"edgeMenu=Help:", "File=File: Open Copy  Recent Quit",
                                                     "View=View: Grid Wrap"}));
    // The pattern is gone; the first title made from it stays where the pattern was.
    EXPECT_FALSE(bar.FindChildByName(u"templateMenu"));
    EXPECT_EQ(window.Title(u"File").GetRect().x, 4);
    EXPECT_EQ(window.Title(u"View").GetRect().x, 54);
    // Labels are counted among the run-time titles without edgeMenu: File is 0, View is 1, and 2
    // gives an empty string although Titles lists three entries. That is also why "Help" has the
    // index -1 below.
    EXPECT_EQ(Printable(bar.GetMenuLabel(1)), "View");
    EXPECT_EQ(Printable(bar.GetMenuLabel(2)), "");
    EXPECT_EQ(bar.FindMenuByLabel(u"Help"), 0);
    EXPECT_EQ(bar.IndexOfMenuByLabel(u"Help"), -1);
    EXPECT_EQ(bar.IndexOfMenuByLabel(u"View"), 1);
}

// Numbered labels and menus must match in count, or no title is made at all: two labels with one
// menu leave just edgeMenu. A label whose suffix is not a number drops out before that match, so
// "MENU_LABEL.x" does not stop File from getting its menu. A number beyond the menus, here also
// too large for 32 bits, makes no title either.
TEST(MainMenuTest, OnlyLabelsAndMenusThatPairUpMakeTitles) {
    const struct {
        const char* name;
        Entries menus;
        std::vector<std::string> titles;
    } cases[] = {
        {"the program's own",
         {{"MENU_LABEL.00", "File"}, {"CONTEXT_MENU0.00.NID_MENU_FILE_ITEM_1", "Select Firmware File"}},
         {"edgeMenu=Help:", "File=File: Select Firmware File"}},
        {"two labels, one menu",
         {{"MENU_LABEL.00", "File"}, {"MENU_LABEL.01", "View"}, {"CONTEXT_MENU0.00.NID_OPEN", "Open"}},
         {"edgeMenu=Help:"}},
        {"a label past the menus",
         {{"MENU_LABEL.99999999999999", "File"}, {"CONTEXT_MENU0.00.NID_OPEN", "Open"}},
         {"edgeMenu=Help:"}},
        {"a label without a number",
         {{"MENU_LABEL.x", "Odd"}, {"MENU_LABEL.00", "File"}, {"CONTEXT_MENU0.00.NID_OPEN", "Open"}},
         {"edgeMenu=Help:", "File=File: Open"}},
        {"no labels", {{"CONTEXT_MENU0.00.NID_OPEN", "Open"}}, {"edgeMenu=Help:"}},
    };
    // A fresh window for each case, since the titles come from the entries it is constructed with.
    for (const auto& item : cases) {
        BarWindow window(item.menus);
        EXPECT_EQ(Titles(window.Bar()), item.titles) << item.name;
    }
}

TEST(MainMenuTest, InsertingBeforeTheFirstLabelShiftsTheTitlesWithUniqueNames) {
    BarWindow window;
    LMainMenu& bar = window.Bar();
    // The new titles borrow View's descriptor, so one menu serves several titles and "Grid Wrap"
    // appears under both Edit and View.
    const RCPtr<LMenuDescriptor> edit =
        LMainMenu::GetMenuOfControl(RCPtr<LComboMenu>(&window.Title(u"View")));
    // The result is the new title's index among the run-time titles, 0 here because it takes
    // File's place.
    EXPECT_EQ(bar.InsertMenu(u"File", u"Edit", u"Edit", edit), 0);
    EXPECT_EQ(Titles(bar),
              (std::vector<std::string>{"edgeMenu=Help:", "Edit=Edit: Grid Wrap",
                                        "File=File: Open Copy  Recent Quit", "View=View: Grid Wrap"}));
    EXPECT_EQ(window.Title(u"Edit").GetRect().x, 4);
    EXPECT_EQ(window.Title(u"File").GetRect().x, 54);
    EXPECT_EQ(window.Title(u"View").GetRect().x, 104);
    // At the end by index; refusals change nothing.
    EXPECT_EQ(bar.InsertMenuAt(3, u"Tools", u"Tools", edit), 3);
    // Titles are 50 wide in this skin and start at 4, so the fourth begins at 4 + 3 * 50 = 154.
    EXPECT_EQ(window.Title(u"Tools").GetRect().x, 154);
    EXPECT_EQ(bar.AddMenu(u"File"), E_INVALIDARG);
    // Help is a title of the skin, not a run-time one, so it cannot serve as the place to insert
    // before, just like a label that does not exist.
    EXPECT_EQ(bar.InsertMenu(u"Help", u"Other", u"Other", edit), E_INVALIDARG);
    EXPECT_EQ(bar.InsertMenu(u"Nothing", u"Other", u"Other", edit), E_INVALIDARG);
    // With four run-time titles, 4 would be the end and 5 lies past it.
    EXPECT_EQ(bar.InsertMenuAt(5, u"Other", u"Other", edit), E_INVALIDARG);
    EXPECT_EQ(bar.InsertMenuAt(0, u"View", u"Other", edit), E_INVALIDARG);
    // Help, Edit, File, View and Tools: none of the refused calls left a title behind.
    EXPECT_EQ(bar.GetMenuCount(), 5);
}

TEST(MainMenuTest, ACommandReachesTheWindowsClientsAtTheNextIdlePassWithTheFocusBack) {
    BarWindow window;
    LControl& editor = window.harness.Find(u"editor");
    DeliveryLog log;
    const RCPtr<LRecorder> recorder = LRecorder::Create("window", &log);
    std::string received;
    // The text is put together while the notification is being delivered, so it records the focus
    // at that moment and not after the test has moved on.
    recorder->action = [&](LRecorder& self, const RCPtr<LNotification>& notification) {
        auto* param = dynamic_cast<LMenuActivationParam*>(notification->GetData().Get());
        received = std::string(self.lastSender == window.harness.window.Get() ? "from the window" : "?") +
                   (param && param->menu ? " in " + Printable(param->menu->GetItem(0)->GetText()) + " at " +
                                               std::to_string(param->itemIndex)
                                         : "") +
                   (editor.HasFocus() ? ", editor focused" : "");
    };
    window.harness.window->RegisterClient(recorder, u"NID_COPY", 0);

    LPopupMenu& popup = window.Open(u"File");
    ASSERT_TRUE(popup.IsShowing(true));
    // While the menu is open, edits act on the control focused before.
    EXPECT_TRUE(popup.HasFocus());
    EXPECT_EQ(window.harness.window->GetFocusControl()->GetEditTarget().Get(), &editor);
    window.Click(ItemPoint(popup, 1));
    EXPECT_TRUE(editor.HasFocus());
    EXPECT_FALSE(popup.IsShowing(false));
    // The click closes the menu and returns the focus at once, but the command waits for the idle
    // pass.
    EXPECT_TRUE(log.empty());
    window.harness.Idle();
    EXPECT_EQ(log, std::vector<std::string>{"window:NID_COPY"});
    EXPECT_EQ(received, "from the window in Open at 1, editor focused");
    // The action holds references to locals that are destroyed before the window, which was
    // declared first, so the registration must end here.
    window.harness.window->UnregisterClient(recorder);
}

// Escape in an open menu closes its submenu, then the menu, and the focus goes back to where it was.
TEST(MainMenuTest, EscapeClosesTheSubmenuThenTheMenuWithTheFocusBack) {
    BarWindow window;
    LControl& editor = window.harness.Find(u"editor");
    LPopupMenu& popup = window.Open(u"File");
    ASSERT_TRUE(popup.IsShowing(true));
    // On "Recent", Right opens its submenu and gives it the keys.
    window.harness.Move(ItemPoint(popup, 3));
    window.harness.Key(kRightKey);
    // Without an open submenu the first Escape would go to the menu itself and the checks below
    // would mislead, so the test stops here on failure.
    ASSERT_TRUE(popup.GetOpenSubPopup());
    window.harness.Key(kEscapeKey);
    EXPECT_FALSE(popup.GetOpenSubPopup());
    EXPECT_TRUE(popup.IsShowing(true));
    window.harness.Key(kEscapeKey);
    EXPECT_FALSE(popup.IsShowing(false));
    EXPECT_FALSE(window.Title(u"File").IsDroppedDown());
    EXPECT_TRUE(editor.HasFocus());
}

TEST(MainMenuTest, ANameIsGivenThroughTheParentAndTakenWithoutOne) {
    BarWindow window;
    LMainMenu& bar = window.Bar();
    EXPECT_EQ(bar.SetName(u"menus"), S_OK);
    EXPECT_EQ(&window.harness.Find(u"menus"), &bar);
    // Giving the name it already has returns 1, a success code distinct from S_OK, while a name
    // taken by a sibling fails and leaves the old one in place.
    EXPECT_EQ(bar.SetName(u"menus"), 1);
    EXPECT_EQ(bar.SetName(u"editor"), E_FAIL) << "a sibling's name";
    EXPECT_EQ(Printable(bar.GetName()), "menus");
    const RCPtr<LControl> loose = window.harness.Make(u"window");
    EXPECT_EQ(loose->SetName(u"loose"), S_OK);
    EXPECT_EQ(Printable(loose->GetName()), "loose");
}

TEST(MainMenuTest, ItemStatesComeFromTheControlSetAsUpdater) {
    BarWindow window;
    LMainMenu& bar = window.Bar();
    LPopupMenu& popup = window.Open(u"File");
    // The editor disables Quit.
    EXPECT_FALSE(popup.IsItemSelectable(4));
    EXPECT_TRUE(popup.IsItemSelectable(0));
    LMenuItemInfo information;
    // State 0 is disabled and 1 enabled; index 4 is Quit, which the editor's updater disables.
    EXPECT_EQ(bar.GetMenuItemState(popup.GetMenu().Get(), 4, u"NID_QUIT", information), 0);
    EXPECT_TRUE(bar.SetMenuItemUpdater(window.harness.Find(u"editor").GetMenuItemUpdater()));

    RCPtr<LControl> gone = window.harness.Make(u"window");
    const RCPtr<LMenuItemUpdater> updater = gone->GetMenuItemUpdater();
    // The false result does not mean the updater was refused: the query after its control is
    // released gives E_FAIL, where the editor's updater would still have given 0.
    EXPECT_FALSE(bar.SetMenuItemUpdater(updater));
    gone = nullptr;
    EXPECT_EQ(bar.GetMenuItemState(popup.GetMenu().Get(), 4, u"NID_QUIT", information), E_FAIL);
    // With no updater set, the same item counts as enabled.
    bar.SetMenuItemUpdater(RCPtr<LMenuItemUpdater>());
    EXPECT_EQ(bar.GetMenuItemState(popup.GetMenu().Get(), 4, u"NID_QUIT", information), 1);
}

TEST(MainMenuTest, TheWindowsHotKeysShowInTheBarsMenusWithRoomForThem) {
    BarWindow window;
    LPopupMenu& popup = window.Open(u"File");
    ASSERT_TRUE(popup.IsShowing(true));
    EXPECT_EQ(Printable(popup.GetMenu()->GetItem(1)->GetHotKeyText()), "Ctrl+C");
    const RCPtr<LLabel> label = LPopupMenu::GetHotKeyLabel(popup.GetMenuItemControl(1));
    ASSERT_TRUE(label);
    EXPECT_EQ(Printable(label->GetText()), "Ctrl+C");
    // Laid out again for the text: wide enough, the separator still thin.
    const RectT<double> client = popup.GetClientRect(-1);
    EXPECT_GE(client.width, popup.MeasureItemWidth(1));
    // Four text items at full height plus the separator's 7 pixels; the last item must then end
    // exactly at the client's bottom edge.
    EXPECT_EQ(client.height, 4 * popup.GetItemHeight() + 7);
    EXPECT_EQ(popup.GetItemRect(2).height, 7);
    const RectT<double> last = popup.GetItemRect(4);
    EXPECT_EQ(last.y + last.height, client.height);
}

TEST(MainMenuTest, PaintsAnOpenMenuBelowItsTitleWithAHoveredItem) {
    BarWindow window;
    LPopupMenu& popup = window.Open(u"File");
    // The pointer moves before the paint so that the picture shows Copy in its hovered look.
    window.harness.Move(ItemPoint(popup, 1));
    window.harness.Paint();
    EXPECT_TRUE(
        TestSupport::MatchesGolden(*window.harness.Picture(), "main_menu_open", TestSupport::kTextTolerance));
}

} // namespace
} // namespace OV
