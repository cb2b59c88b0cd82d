/*
 * Tests how a control registers the commands of its context menu, shows that menu through a popup
 * taken from the skin, and builds menus from string table entries. The fixture builds a bed over a
 * small skin, registers the owner and popup classes, and gives the application a hot key manager
 * of its own before showing the panel. Owner and popup write their calls into one shared list, so
 * the tests can check the order across both objects. Deliveries of commands go to a separate log,
 * where the window's command appears only after the bed has idled. The last test loads the
 * program's own documents instead of the small skin.
 */
#include "ControlTestBed.h"
#include "MenuText.h"

#include "OVFramework/ControlBase/PopupMenu.h"
#include "OVFramework/System/GlobalHotKeyManager.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace OV {
namespace {

// Shared by the owner, the popup and the right-click recorder, so that one list shows the order of
// calls between them. It outlives a test, which is why the fixture empties it both after building
// and on destruction.
std::vector<std::string> record;

// "panel" holds "owner"; the window binds F3 to "NID_WINDOW_CMD". The skin's "contextMenu" line is the
// test's.
std::string MenuSkin(const char* contextMenu) {
    // The context menu's line goes in beside "panel", directly under the skin, so the popup is not
    // part of the tree that is shown. It becomes a child of the owner only when a menu is shown.
    // An empty string gives a skin without such a control.
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <StringTable ID="Sprayline|panel"><String ID="GHK.NID_WINDOW_CMD"><Locale LCID="9">VKEY_F3</Locale></String></StringTable>
)") + kPlainLookDefinitions +
           R"(  <Skins>
    <Skin Name="menus">
      <SubControl Name="panel" Class="Framework.Panel">
        <Skin Name="panel" LookList="Plain"/>
        <SubControl Name="owner" Class="Test.Owner" XPositionAbs="10" YPositionAbs="10" XSizeAbs="50" YSizeAbs="30"><Skin Name="owner" LookList="Plain"/></SubControl>
      </SubControl>
      )" + contextMenu +
           R"(
    </Skin>
  </Skins>
</Root>)";
}

constexpr char kPopupContextMenu[] =
    R"(<SubControl Name="contextMenu" Class="Test.Popup" XSizeAbs="40" YSizeAbs="60"/>)";

// A control that notes the popup made for its context menu, and reads the string table the test gives.
class OwnerControl : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<OwnerControl>(out, parent, descriptor);
    }
    // The popup test expects this note between "set menu" and "show at cursor".
    OVRESULT OnContextMenuCreated(const RCPtr<LControl>& popup) override {
        record.push_back("created " + std::string(popup->GetName().ToUTF8().GetBuffer()));
        return S_OK;
    }
    // While no table is set, the lookup of the base class applies, so tests that leave `strings`
    // empty see the skin's own strings.
    RCPtr<LStringTable> GetStringTable() const override {
        return strings ? strings : LControl::GetStringTable();
    }
    // Asks the control's own handler, so it turns true when a menu's commands are registered and
    // false again once the menu is taken away.
    bool Handles(const char16_t* command) const { return m_handler->HasHandler({}, command); }

    RCPtr<LStringTable> strings;
};

// Implements the popup interface on a plain test control. The owner can use it as a context menu
// because of that interface, which OwnerControl lacks.
class TestPopup : public TestControl, public IPopupMenu {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<TestPopup>(out, parent, descriptor);
    }
    // Notes the showing state at the moment of the call, so a popup that became visible before it
    // had its menu would leave "shown" in the record.
    OVRESULT SetMenu(const RCPtr<LMenuDescriptor>& given) override {
        record.push_back(std::string("set menu ") + MenuText(*given) +
                         (IsShowing(false) ? " shown" : " hidden"));
        menu = given;
        return S_OK;
    }
    OVRESULT ShowAtCursor() override {
        record.push_back("show at cursor");
        return S_OK;
    }

    RCPtr<LMenuDescriptor> menu;
};

// The menu of the tests: a command of the window, one of the application in a submenu, one unbound.
RCPtr<LMenuDescriptor> CommandMenu() {
    // The number in a key gives the place in its menu, and a key ending in a dot opens a submenu.
    // "1.SUB." makes the second entry, and "SUB.0.NID_APP_CMD" goes inside it, which MenuText
    // writes as "Sub[App=NID_APP_CMD]".
    Array<LStringTable::Entry> pairs;
    for (const auto& [key, text] : {std::pair{u"0.NID_WINDOW_CMD", u"Window"},
                                    {u"1.SUB.", u"Sub"},
                                    {u"2.NID_UNBOUND", u"Unbound"},
                                    {u"SUB.0.NID_APP_CMD", u"App"}})
        pairs.Add(LStringTable::Entry{WString(key), WString(text)});
    RCPtr<LMenuDescriptor> menu;
    return LMenuDescriptor::BuildFromItemPaths(menu, pairs);
}

// The classes must be registered before the panel is shown, because the skin names "Test.Owner"
// and building the tree needs its creator.
class ControlMenusTest : public testing::Test {
protected:
    explicit ControlMenusTest(const char* contextMenu = kPopupContextMenu) : bed(MenuSkin(contextMenu)) {
        bed.Register(u"Test.Owner", &OwnerControl::Create);
        bed.Register(u"Test.Popup", &TestPopup::Create);
        bed.application.hotKeyManager = LGlobalHotKeyManager::Create(applicationKeys);
        // NID_APP_CMD is bound only here and NID_WINDOW_CMD only in the skin's string table, so
        // the tests can tell which of the two key receivers got a command. NID_UNBOUND is bound in
        // neither.
        bed.application.hotKeyManager->AddBinding(KeyCode(KeyCode::kKeyDown | (0x73u << 16), 0, 0),
                                                  u"NID_APP_CMD");
        bed.Show(u"panel");
        ControlTestBed::SelectFirstLooks(*bed.window->GetRootControl());
        // Drops whatever building the tree noted, so each test starts with an empty record.
        record.clear();
    }
    ~ControlMenusTest() override { record.clear(); }

    // The cast to a reference throws if the skin built "owner" with another class, so a wrong
    // set-up cannot pass unnoticed.
    OwnerControl& Owner() { return dynamic_cast<OwnerControl&>(bed.Find(u"owner")); }

    // Declared ahead of the recorder and the bed: the recorder is made with its address, and
    // members are destroyed in reverse order, so the log outlives both.
    DeliveryLog log;
    const RCPtr<LRecorder> applicationKeys = LRecorder::Create("application", &log);
    ControlTestBed bed;
};

TEST_F(ControlMenusTest, TheMenusBoundCommandsReachTheKeysReceiversUntilTheMenuGoes) {
    OwnerControl& owner = Owner();
    const RCPtr<LMenuDescriptor> menu = CommandMenu();
    EXPECT_EQ(owner.SetContextMenu(menu), S_OK);
    EXPECT_EQ(owner.GetContextMenu(), menu);
    EXPECT_TRUE(owner.Handles(u"NID_WINDOW_CMD"));
    EXPECT_TRUE(owner.Handles(u"NID_APP_CMD")) << "a command of a submenu";
    EXPECT_FALSE(owner.Handles(u"NID_UNBOUND"));

    // A bare pointer is enough for the comparison below, since `data` keeps the object alive to
    // the end of the test.
    const LRefCountedObject* windowData = nullptr;
    const RCPtr<LRecorder> windowCommands = LRecorder::Create("window", &log);
    windowCommands->action = [&](LRecorder&, const RCPtr<LNotification>& n) {
        windowData = n->GetData().Get();
    };
    windowCommands->Subscribe(bed.window, u"NID_WINDOW_CMD", 0);
    const RCPtr<LRefCountedObject> data(new LRefCountedObject());
    // The window's command is sent first but arrives second: the application's receiver gets its
    // command at once, while the window's waits in the queue until Idle runs.
    owner.Receive(RCPtr<LNotificationDistributor>(), MakeNotification(u"NID_WINDOW_CMD", data));
    owner.Receive(RCPtr<LNotificationDistributor>(), MakeNotification(u"NID_APP_CMD", data));
    EXPECT_EQ(log, DeliveryLog{"application:NID_APP_CMD"}) << "the window's receiver posts to its queue";
    bed.Idle();
    EXPECT_EQ(log, (DeliveryLog{"application:NID_APP_CMD", "window:NID_WINDOW_CMD"}));
    EXPECT_EQ(windowData, data.Get());

    // An empty menu is a valid argument here and removes the commands of the previous one, those
    // of the submenu included. RegisterMenuCommands, in contrast, refuses an empty menu.
    EXPECT_EQ(owner.SetContextMenu(RCPtr<LMenuDescriptor>()), S_OK);
    EXPECT_FALSE(owner.GetContextMenu());
    EXPECT_FALSE(owner.Handles(u"NID_WINDOW_CMD"));
    EXPECT_FALSE(owner.Handles(u"NID_APP_CMD"));
    EXPECT_EQ(owner.RegisterMenuCommands(RCPtr<LMenuDescriptor>(), true), E_INVALIDARG);
}

TEST_F(ControlMenusTest, ShowingTheMenuGivesTheHiddenPopupTheMenuBeforeItShows) {
    OwnerControl& owner = Owner();
    const RCPtr<LMenuDescriptor> menu = CommandMenu();
    EXPECT_EQ(owner.ShowContextMenu(menu), S_OK);
    EXPECT_EQ(record, (std::vector<std::string>{"set menu Window=NID_WINDOW_CMD, Sub[App=NID_APP_CMD], "
                                                "Unbound=NID_UNBOUND hidden",
                                                "created contextMenu", "show at cursor"}));
    auto& popup = dynamic_cast<TestPopup&>(*owner.FindChildByName(u"contextMenu"));
    EXPECT_EQ(popup.menu, menu);
    EXPECT_EQ(owner.ShowContextMenu(RCPtr<LMenuDescriptor>()), E_INVALIDARG);
    // A second popup cannot join the owner while the first is its child.
    record.clear();
    EXPECT_EQ(owner.ShowContextMenu(menu), E_FAIL);
    // The refused popup leaves no note, so the failure comes before any SetMenu, creation notice
    // or showing.
    EXPECT_EQ(record, std::vector<std::string>{});
    EXPECT_EQ(owner.GetChildren().GetCount(), 1u);
}

TEST_F(ControlMenusTest, ARightClickOpensTheContextMenuAfterItsNotification) {
    OwnerControl& owner = Owner();
    const RCPtr<LRecorder> clicks = LRecorder::Create("owner", &record);
    clicks->Subscribe(RCPtr<LNotificationDistributor>(&owner), u"NID_RIGHT_CLICK", 0);
    // The owner covers x 10 to 60 and y 10 to 40 within the panel, so (20, 20) lies on it. This
    // first click has no menu set and must cause the notification alone.
    bed.Press({20, 20}, ControlTestBed::kRight);
    bed.Release({20, 20}, ControlTestBed::kRight);
    EXPECT_EQ(record, std::vector<std::string>{"owner:NID_RIGHT_CLICK"}) << "no context menu, no popup";
    EXPECT_EQ(owner.GetChildren().GetCount(), 0u);

    record.clear();
    owner.SetContextMenu(CommandMenu());
    bed.Press({20, 20}, ControlTestBed::kRight);
    bed.Release({20, 20}, ControlTestBed::kRight);
    // The four notes are the click, the menu being set, the popup being created and its showing.
    // The size is asserted first because the checks below index the record.
    ASSERT_EQ(record.size(), 4u);
    EXPECT_EQ(record[0], "owner:NID_RIGHT_CLICK");
    EXPECT_EQ(record[3], "show at cursor");
}

// Runs the same fixture over skins that offer no usable popup, each given by the parameter as the
// context menu's line.
class ControlMenusWithoutPopup : public ControlMenusTest, public testing::WithParamInterface<const char*> {
protected:
    ControlMenusWithoutPopup() : ControlMenusTest(GetParam()) {}
};

TEST_P(ControlMenusWithoutPopup, ShowingTheMenuFailsAndLeavesNoChild) {
    OwnerControl& owner = Owner();
    EXPECT_EQ(owner.ShowContextMenu(CommandMenu()), E_FAIL);
    // An empty record shows that the owner was told of no popup. The child count then shows that a
    // control of the wrong class does not stay attached either.
    EXPECT_EQ(record, std::vector<std::string>{});
    EXPECT_EQ(owner.GetChildren().GetCount(), 0u);
}

// The first skin has no "contextMenu" at all. The second has one, but its class is not a popup
// menu.
INSTANTIATE_TEST_SUITE_P(NoneOrAnotherClass, ControlMenusWithoutPopup,
                         testing::Values("", R"(<SubControl Name="contextMenu" Class="Test.Owner"/>)"));

TEST_F(ControlMenusTest, TheContextMenuEntriesOfTheStringTableBuildOneMenuPerGroup) {
    // If entries without a group number exist, they alone form the menu and "CONTEXT_MENU1" is
    // left out. Otherwise each number makes a menu, ordered by group and not by listing: Y is
    // listed first, but X of group 0 comes first. Group 1 must not swallow the entries of group
    // 123, although its name is a prefix.
    const struct {
        const char* what;
        std::vector<LStringTable::Entry> entries;
        std::vector<std::string> expected;
    } cases[] = {
        {"one menu without group",
         {{u"CONTEXT_MENU.00.A", u"a"}, {u"CONTEXT_MENU.01.B", u"b"}, {u"CONTEXT_MENU1.00.X", u"x"}},
         {"a=A, b=B"}},
        {"two groups, in their order",
         {{u"CONTEXT_MENU1.00.Y", u"y"}, {u"CONTEXT_MENU0.00.X", u"x"}},
         {"x=X", "y=Y"}},
        {"a group named like the start of another",
         {{u"CONTEXT_MENU1.00.A", u"a"},
          {u"CONTEXT_MENU1.01.B", u"b"},
          {u"CONTEXT_MENU1.02.C", u"c"},
          {u"CONTEXT_MENU123.00.X", u"x"}},
         {"a=A, b=B, c=C", "x=X"}},
        {"no menu entries", {{u"MENU_LABEL.00", u"File"}}, {}},
    };
    OwnerControl& owner = Owner();
    for (const auto& c : cases) {
        owner.strings = LStringTable::Create(c.entries);
        RCPtrArray<LMenuDescriptor, 1, 0> menus;
        // The result is 1 in every case, even where no menu comes out, so callers have to look at
        // the array.
        EXPECT_EQ(owner.BuildContextMenuFromStrings(menus), 1) << c.what;
        std::vector<std::string> texts;
        for (uint32_t index = 0; index < menus.GetCount(); ++index)
            texts.push_back(MenuText(**menus.GetItem(index)));
        EXPECT_EQ(texts, c.expected) << c.what;
    }
}

TEST(ControlMenusProgramTest, TheUpdatersFileMenuBuildsFromTheMenuBarsStrings) {
    ControlTestBed bed;
    ASSERT_EQ(bed.LoadDocuments(u"::"), S_OK);
    const RCPtr<LControl> main = bed.Make(u"mainControl");
    ASSERT_TRUE(main);
    // Made by hand under the main control with the name "mainMenu", because the menu's entries are
    // found through the control's string table.
    const RCPtr<LControl> menuBar(new TestControl(main, u"mainMenu"));
    RCPtrArray<LMenuDescriptor, 1, 0> menus;
    EXPECT_EQ(menuBar->BuildContextMenuFromStrings(menus), 1);
    ASSERT_EQ(menus.GetCount(), 1u);
    EXPECT_EQ(MenuText(**menus.GetItem(0)), "Select Firmware File=NID_MENU_FILE_ITEM_1");
    // Without a string table nothing is built.
    const RCPtr<LControl> loose(new TestControl(RCPtr<LControl>(), u"loose"));
    EXPECT_EQ(loose->BuildContextMenuFromStrings(menus), 1);
    // The array still holds the menu of the call before, so a count of one means that the loose
    // control added nothing.
    EXPECT_EQ(menus.GetCount(), 1u);
}

} // namespace
} // namespace OV
