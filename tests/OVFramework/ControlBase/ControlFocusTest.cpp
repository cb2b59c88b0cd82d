/*
 * These tests move the keyboard focus through control trees built from skin text, by key presses,
 * clicks and direct calls, and check where it lands. A ControlTestBed supplies the window and the
 * input. The window knows the one control that has the focus, while the controls above it are
 * marked as containing it; most checks compare these two views after a change. KeyedControl adds a
 * focus veto and a count of received commands. Custom classes have to be registered before the
 * skin's tree is shown, because showing it creates them.
 */
#include "ControlTestBed.h"

#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/System/GlobalHotKeyManager.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <string>

namespace OV {
namespace {

// "form" holds a label that takes no focus and three fields; "other" holds "last", which may refuse to lose
// the focus, and "typist", which keeps Tab. "second" binds F2 to a command of its own, the window binds F3
// and the application F4. "stuck" has a hidden first child and two more that take no focus; "scoped" is a
// top-level control that takes no focus with a child that may.
const std::string kFocusSkin = std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <StringTable ID="Framework.Panel|second"><String ID="LHK.NID_SECOND_KEY"><Locale LCID="9">VKEY_F2</Locale></String></StringTable>
  <StringTable ID="Sprayline|main"><String ID="GHK.NID_WINDOW_KEY"><Locale LCID="9">VKEY_F3</Locale></String></StringTable>
)") + kPlainLookDefinitions + R"(  <Skins>
    <Skin Name="focus">
      <SubControl Name="main" Class="Framework.Panel">
  <Skin Name="main" LookList="Plain"/>
        <SubControl Name="form" Class="Framework.Panel" TabStop="0" XSizeAbs="200" YSizeAbs="100">
  <Skin Name="form" LookList="Plain"/>
          <SubControl Name="label" Class="Framework.Panel" TabStop="-1" XSizeAbs="50" YSizeAbs="20"><Skin Name="label" LookList="Plain"/></SubControl>
          <SubControl Name="third" Class="Framework.Panel" TabStop="3" XPositionAbs="120" YPositionAbs="30" XSizeAbs="50" YSizeAbs="20"><Skin Name="third" LookList="Plain"/></SubControl>
          <SubControl Name="second" Class="Test.Keyed" TabStop="2" XPositionAbs="60" YPositionAbs="30" XSizeAbs="50" YSizeAbs="20"><Skin Name="second" LookList="Plain"/></SubControl>
          <SubControl Name="first" Class="Framework.Panel" TabStop="1" YPositionAbs="30" XSizeAbs="50" YSizeAbs="20"><Skin Name="first" LookList="Plain"/></SubControl>
        </SubControl>
        <SubControl Name="other" Class="Framework.Panel" TabStop="5" YPositionAbs="150" XSizeAbs="200" YSizeAbs="100">
  <Skin Name="other" LookList="Plain"/>
          <SubControl Name="last" Class="Test.Keyed" TabStop="1" XSizeAbs="50" YSizeAbs="20"><Skin Name="last" LookList="Plain"/></SubControl>
          <SubControl Name="typist" Class="Framework.Panel" TabStop="2" XPositionAbs="60" XSizeAbs="50" YSizeAbs="20">
  <Skin Name="typist" LookList="Plain"/>
            <CreateParamList><CreateParam ID="WANTS_TAB">true</CreateParam></CreateParamList>
          </SubControl>
        </SubControl>
        <SubControl Name="stuck" Class="Framework.Panel" TabStop="-9" YPositionAbs="260" XSizeAbs="200" YSizeAbs="40">
  <Skin Name="stuck" LookList="Plain"/>
          <SubControl Name="hidden" Class="Framework.Panel" TabStop="-9" IsVisible="false" XSizeAbs="10" YSizeAbs="10"><Skin Name="hidden" LookList="Plain"/></SubControl>
          <SubControl Name="n1" Class="Framework.Panel" TabStop="-2" XSizeAbs="10" YSizeAbs="10"><Skin Name="n1" LookList="Plain"/></SubControl>
          <SubControl Name="n2" Class="Framework.Panel" TabStop="-1" XPositionAbs="20" XSizeAbs="10" YSizeAbs="10"><Skin Name="n2" LookList="Plain"/></SubControl>
        </SubControl>
      </SubControl>
      <SubControl Name="scoped" Class="Framework.Panel">
  <Skin Name="scoped" LookList="Plain"/>
        <CreateParamList><CreateParam ID="NOT_FOCUSABLE">true</CreateParam></CreateParamList>
        <SubControl Name="inner" Class="Framework.Panel" XSizeAbs="50" YSizeAbs="20"><Skin Name="inner" LookList="Plain"/></SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>)";

// The event kind sits in the low bits and the virtual key code from bit 16 up: 9 is Tab and 0x71
// to 0x73 are F2 to F4. Shift and Ctrl are or-ed in as flags where a step needs them.
constexpr uint32_t kTab = KeyCode::kKeyDown | (9u << 16);
constexpr uint32_t kF2 = KeyCode::kKeyDown | (0x71u << 16);
constexpr uint32_t kF3 = KeyCode::kKeyDown | (0x72u << 16);
constexpr uint32_t kF4 = KeyCode::kKeyDown | (0x73u << 16);

// Notes the commands it is handed, and may refuse to lose the focus.
class KeyedControl : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<KeyedControl>(out, parent, descriptor);
    }
    // The base runs first and its result is what the caller gets. The handler is then registered
    // for any sender of the command. The cast turns a member of this class into the base's member
    // type, which holds because the handler is called on a KeyedControl.
    OVRESULT Initialize() override {
        const OVRESULT result = TestControl::Initialize();
        m_handler->RegisterAnySenderHandler(
            static_cast<LNotificationHandler<LControl>::Operation>(&KeyedControl::OnCommand),
            u"NID_SECOND_KEY");
        return result;
    }
    int OnCommand(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
        ++commands;
        return 1;
    }
    // Asked when the focus is about to move elsewhere. While veto is set, the control that should
    // receive the focus gets E_FAIL.
    bool CanLoseFocus() override { return !veto; }

    int commands = 0;
    bool veto = false;
};

// The marks of the focus in a tree: who has it and who contains it, depth first.
std::string FocusMarks(const LControl& control) {
    std::string marks;
    // The holder is written with "!" and a container with its bare name, each followed by a space.
    // With "second" focused, the tree of "main" reads "main form second! ".
    if (control.HasFocus() || control.ContainsFocus())
        marks = std::string(control.GetName().ToUTF8().GetBuffer()) + (control.HasFocus() ? "! " : " ");
    // Insertion order keeps the text independent of tab order, so it reflects the tree and not the
    // search under test.
    const LControl::ChildControlList& children = control.GetChildren();
    for (uint32_t index = 0; index < children.GetCount(); ++index)
        marks += FocusMarks(*children.GetAt(index, LControl::kInsertionOrder));
    return marks;
}

class ControlFocusTest : public testing::Test {
protected:
    ControlFocusTest() {
        // The skin of "main" contains two Test.Keyed controls, so the class must be known before
        // Show builds the tree.
        bed.Register(u"Test.Keyed", &KeyedControl::Create);
        ControlTestBed::SelectFirstLooks(bed.Show(u"main"));
    }
    std::string Focus() const {
        const RCPtr<LControl>& focus = bed.window->GetFocusControl();
        return focus ? focus->GetName().ToUTF8().GetBuffer() : "none";
    }
    // The cast to a reference throws for a control of another class; in this skin "second" and
    // "last" qualify.
    KeyedControl& Keyed(const char16_t* name) { return dynamic_cast<KeyedControl&>(bed.Find(name)); }
    // Presses and releases one unit right of and below the control's corner, in root coordinates.
    // The position is read at each click, so a layout change before it is taken into account.
    void Click(const char16_t* name) {
        const PointT<int32_t> at = bed.Find(name).GetPositionInRoot().GetRounded();
        bed.Press({at.x + 1, at.y + 1});
        bed.Release({at.x + 1, at.y + 1});
    }

    ControlTestBed bed{kFocusSkin};
};

TEST_F(ControlFocusTest, TabAndShiftTabWrapInsideThePanelAndCtrlTabLeavesItThroughTheWindow) {
    EXPECT_EQ(Focus(), "first") << "the window's focus goes through the containers to the first field";
    EXPECT_TRUE(bed.Find(u"form").ContainsFocus());
    EXPECT_TRUE(bed.Find(u"main").ContainsFocus());
    struct Step {
        uint32_t key;
        const char* focus;
    };
    // The steps chain from "first". Tab follows TabStop 1, 2, 3 and wraps, and Shift goes back
    // from 1 to 3. Ctrl+Tab leaves "form" for "other" and its first field. The next one finds
    // nothing focusable after "other" and comes round to "first". With Shift it goes backwards
    // into "other" and takes its last field, "typist", which keeps a plain Tab.
    const Step steps[] = {
        {kTab, "second"},
        {kTab, "third"},
        {kTab, "first"},
        {kTab | KeyCode::kShift, "third"},
        {kTab | KeyCode::kCtrl, "last"},
        {kTab | KeyCode::kCtrl, "first"},
        {kTab | KeyCode::kShift | KeyCode::kCtrl, "typist"},
        {kTab, "typist"},
    };
    // One bed serves the whole list, so each step starts where the one before left the focus. A
    // step inserted in the middle shifts the expectations after it.
    for (const Step& step : steps) {
        bed.Key(step.key);
        EXPECT_EQ(Focus(), step.focus) << std::hex << step.key;
    }
    // The marks must follow the focus: the panel left behind loses its mark and the one that holds
    // "typist" has it.
    EXPECT_TRUE(bed.Find(u"other").ContainsFocus());
    EXPECT_FALSE(bed.Find(u"form").ContainsFocus());
    EXPECT_FALSE(bed.Find(u"first").HasFocus());
}

// "outer" holds two panels, "a" and "b", of one field each, between the fields "head" and "tail".
const std::string kNestedSkin = std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
)") + kPlainLookDefinitions + R"(  <Skins>
    <Skin Name="wrap">
      <SubControl Name="main" Class="Framework.Panel">
        <Skin Name="main" LookList="Plain"/>
        <SubControl Name="head" Class="Framework.Panel" TabStop="0" XSizeAbs="20" YSizeAbs="20"><Skin Name="head" LookList="Plain"/></SubControl>
        <SubControl Name="outer" Class="Framework.Panel" TabStop="1" YPositionAbs="30" XSizeAbs="200" YSizeAbs="100">
          <Skin Name="outer" LookList="Plain"/>
          <SubControl Name="a" Class="Framework.Panel" TabStop="1" XSizeAbs="50" YSizeAbs="50">
            <Skin Name="a" LookList="Plain"/>
            <SubControl Name="a1" Class="Framework.Panel" XSizeAbs="20" YSizeAbs="20"><Skin Name="a1" LookList="Plain"/></SubControl>
          </SubControl>
          <SubControl Name="b" Class="Framework.Panel" TabStop="2" XPositionAbs="60" XSizeAbs="50" YSizeAbs="50">
            <Skin Name="b" LookList="Plain"/>
            <SubControl Name="b1" Class="Framework.Panel" XSizeAbs="20" YSizeAbs="20"><Skin Name="b1" LookList="Plain"/></SubControl>
          </SubControl>
        </SubControl>
        <SubControl Name="tail" Class="Framework.Panel" TabStop="2" YPositionAbs="150" XSizeAbs="20" YSizeAbs="20"><Skin Name="tail" LookList="Plain"/></SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>)";

// Ctrl+Tab leaves a control by a request that goes up the tree: a panel that the request would have to wrap
// around passes it on to its parent, whose next control gets the focus.
TEST(ControlFocusWrapTest, ARequestThatWouldWrapInsideAPanelGoesOnToItsParent) {
    struct Step {
        const char16_t* from;
        uint32_t key;
        const char* focus;
    };
    // "b" is the last panel in "outer", so going forward from "b1" would wrap; the request passes
    // to "main", where "tail" follows "outer". From "a1" there is still "b" ahead, so it stays
    // inside. Backwards it is the mirror image: "a" is the first, so "a1" leads out to "head",
    // while "b1" leads to "a1".
    const Step steps[] = {
        {u"b1", kTab | KeyCode::kCtrl, "tail"},
        {u"a1", kTab | KeyCode::kCtrl, "b1"},
        {u"a1", kTab | KeyCode::kCtrl | KeyCode::kShift, "head"},
        {u"b1", kTab | KeyCode::kCtrl | KeyCode::kShift, "a1"},
    };
    for (const Step& step : steps) {
        // A fresh bed for each step keeps an earlier focus or last-focus memory from affecting the
        // result.
        ControlTestBed bed{kNestedSkin};
        ControlTestBed::SelectFirstLooks(bed.Show(u"main"));
        ASSERT_EQ(bed.Find(step.from).SetFocus(true), S_OK);
        bed.Key(step.key);
        const RCPtr<LControl>& focus = bed.window->GetFocusControl();
        EXPECT_EQ(focus ? std::string(focus->GetName().ToUTF8().GetBuffer()) : "none", step.focus)
            << std::hex << step.key;
    }
}

// The control that had the focus lets it go, and the controls on its way let go of their marks from the
// bottom up, before the new way is marked from the top down and the new control has the focus.
TEST(ControlFocusOrderTest, TheOldFocusGoesBeforeTheNewWayIsMarkedFromTheTopDown) {
    ControlTestBed bed{kNestedSkin};
    ControlTestBed::SelectFirstLooks(bed.Show(u"main"));
    // The focus is placed before the listeners are attached, so the notifications of this first
    // move are not recorded.
    ASSERT_EQ(bed.Find(u"head").SetFocus(true), S_OK);
    // "main" is listened to although no step expects anything from it. It contains the focus
    // throughout, so a notification from it would mean its mark was dropped and set again.
    for (const char16_t* name : {u"main", u"head", u"outer", u"a", u"a1", u"b", u"b1", u"tail"})
        bed.Listen(bed.Find(name),
                   {u"NID_HAS_FOCUS_CONDITION_CHANGE", u"NID_CONTAINS_FOCUS_CONDITION_CHANGE"});
    struct Step {
        const char16_t* to;
        std::vector<std::string> sent;
    };
    // Containers shared by the old and the new way stay silent. From "a1" to "b1", "a" and "b"
    // change but "outer" does not; from "b1" to "tail" the focus leaves "outer" too, so its mark
    // goes after that of "b".
    const Step steps[] = {
        {u"a1",
         {"head:NID_HAS_FOCUS_CONDITION_CHANGE", "outer:NID_CONTAINS_FOCUS_CONDITION_CHANGE",
          "a:NID_CONTAINS_FOCUS_CONDITION_CHANGE", "a1:NID_HAS_FOCUS_CONDITION_CHANGE"}},
        {u"b1",
         {"a1:NID_HAS_FOCUS_CONDITION_CHANGE", "a:NID_CONTAINS_FOCUS_CONDITION_CHANGE",
          "b:NID_CONTAINS_FOCUS_CONDITION_CHANGE", "b1:NID_HAS_FOCUS_CONDITION_CHANGE"}},
        {u"tail",
         {"b1:NID_HAS_FOCUS_CONDITION_CHANGE", "b:NID_CONTAINS_FOCUS_CONDITION_CHANGE",
          "outer:NID_CONTAINS_FOCUS_CONDITION_CHANGE", "tail:NID_HAS_FOCUS_CONDITION_CHANGE"}},
    };
    for (const Step& step : steps) {
        ASSERT_EQ(bed.Find(step.to).SetFocus(true), S_OK);
        // Taking the notifications also empties the list, so each step is compared with its own
        // messages alone.
        EXPECT_EQ(bed.TakeNotifications(), step.sent) << step.sent.back();
    }
}

TEST_F(ControlFocusTest, ClicksFocusTheControlOrThePanelsFirstFieldAndAVetoKeepsTheFocus) {
    Click(u"typist");
    EXPECT_EQ(Focus(), "typist");
    bed.Key(kTab);
    EXPECT_EQ(Focus(), "typist") << "it wants Tab";
    Click(u"label");
    EXPECT_EQ(Focus(), "first") << "the label's panel passes the focus to its first field";
    Click(u"second");
    EXPECT_EQ(Focus(), "second");
    Click(u"label");
    EXPECT_EQ(Focus(), "second") << "a panel that contains the focus keeps it where it is";

    // "last" must have the focus before the veto is set, since the veto concerns leaving it. Both
    // ways of leaving are then tried: a direct call, which reports E_FAIL, and a click, which
    // silently changes nothing.
    Click(u"last");
    Keyed(u"last").veto = true;
    EXPECT_EQ(bed.Find(u"first").SetFocus(true), E_FAIL);
    Click(u"third");
    EXPECT_EQ(Focus(), "last");
    Keyed(u"last").veto = false;
}

TEST_F(ControlFocusTest, HidingDisablingOrShrinkingTheFocusHandsItToTheParentAndTheWindowGetsItBack) {
    Click(u"second");
    // "form" takes the focus over from its hidden child and passes it on to its first field by tab
    // order, TabStop 1.
    bed.Find(u"second").SetVisible(false);
    EXPECT_EQ(Focus(), "first");
    EXPECT_FALSE(bed.Find(u"second").HasFocus());
    // Shown again because a click on it is needed further down.
    bed.Find(u"second").SetVisible(true);

    Click(u"last");
    // The disabled control is the parent of the focused one. The focus has to leave the whole
    // branch, so the search starts again from the window and ends at "first".
    bed.Find(u"other").SetEnabled(false);
    EXPECT_EQ(Focus(), "first") << "the window's first field";
    EXPECT_FALSE(bed.Find(u"other").ContainsFocus());
    bed.Find(u"other").SetEnabled(true);

    Click(u"third");
    LControl& third = bed.Find(u"third");
    // The current rule is copied and just its absolute size is set to zero, so the other parts of
    // the width rule and the position stay as the skin gave them.
    LLayoutDescriptor::SizeRule none = third.GetLayout()->xSize;
    none.absolute = 0;
    third.SetAxisLayoutRules(0, third.GetLayout()->xPosition, none, false);
    // Without this check the focus test below would say nothing if the layout had kept some width.
    ASSERT_EQ(third.GetRect().width, 0);
    EXPECT_EQ(Focus(), "first");

    Click(u"second");
    // Losing the window's focus clears the marks up to "main" but not the memory of who had it.
    // RestoreFocus therefore returns to "second" and not to the first field in tab order.
    bed.window->LoseFocus();
    EXPECT_EQ(Focus(), "none");
    EXPECT_FALSE(bed.Find(u"main").ContainsFocus());
    bed.window->RestoreFocus();
    EXPECT_EQ(Focus(), "second");
    EXPECT_TRUE(bed.Find(u"form").ContainsFocus());
}

// A control that holds the focus or contains it does not take it along to another parent or out of the tree:
// the way to it is cleared and its old parent takes the focus, as when the control hides.
TEST(ControlFocusMoveTest, AControlMovedAwayWithTheFocusLeavesItToItsOldParent) {
    struct Case {
        const char16_t* focus;
        const char16_t* moved;
        const char16_t* newParent;
        std::string marks;
    };
    // When "first" leaves, "form" hands the focus to the next field, "second". When "form" itself
    // leaves, "main" takes over and the focus goes through "other" to "last". In the last case
    // "form" is now a child of "other", yet neither it nor "second" may show a mark.
    const Case cases[] = {
        {u"first", u"first", u"other", "main form second! "},
        {u"first", u"first", nullptr, "main form second! "},
        {u"second", u"form", nullptr, "main other last! "},
        {u"second", u"form", u"other", "main other last! "},
    };
    for (const Case& c : cases) {
        ControlTestBed bed{kFocusSkin};
        bed.Register(u"Test.Keyed", &KeyedControl::Create);
        LControl& main = bed.Show(u"main");
        ControlTestBed::SelectFirstLooks(main);
        // The counted pointer keeps the control alive once the tree has let go of it, so its marks
        // can still be read.
        const RCPtr<LControl> moved(&bed.Find(c.moved));
        const RCPtr<LControl> newParent(c.newParent ? &bed.Find(c.newParent) : nullptr);
        ASSERT_EQ(bed.Find(c.focus).SetFocus(true), S_OK);
        ASSERT_EQ(moved->SetParent(newParent), S_OK);
        EXPECT_EQ(FocusMarks(main), c.marks) << c.marks;
        // A control that moved to another parent is still under "main", so its marks are already
        // in the text above. A detached one has to be walked separately.
        if (!newParent) {
            EXPECT_EQ(FocusMarks(*moved), "");
        }
        const RCPtr<LControl>& focus = bed.window->GetFocusControl();
        EXPECT_TRUE(focus && focus->HasFocus()) << c.marks;
    }
}

TEST_F(ControlFocusTest, TheSearchForAFocusableChildEndsPastAHiddenFirstChild) {
    // All three children are unfit: one is hidden and the others have negative TabStops. The
    // searches must come back empty from either end instead of circling for ever.
    EXPECT_FALSE(bed.Find(u"stuck").GetFirstFocusableChild());
    EXPECT_FALSE(bed.Find(u"stuck").GetLastFocusableChild());
    EXPECT_FALSE(bed.Find(u"stuck").HasFocusableDescendant());
}

TEST_F(ControlFocusTest, ATopLevelControlThatCannotPassTheFocusOnRefusesIt) {
    // Turned off before Show, so that showing "scoped" does not hand out the focus and the test
    // can place it by hand.
    bed.services.focus = false;
    LControl& scoped = bed.Show(u"scoped");
    LControl& inner = bed.Find(u"inner");
    EXPECT_FALSE(inner.CanTakeFocus()) << "its parent takes no focus";
    // A focus scope of its own frees "inner" from the condition that its parent must take the
    // focus, which made CanTakeFocus false just before.
    inner.SetFocusScope(true);
    ASSERT_EQ(inner.SetFocus(true), S_OK);
    // The refusal has to leave the existing focus untouched, as the next check shows.
    EXPECT_EQ(scoped.SetFocus(true), E_FAIL);
    EXPECT_EQ(Focus(), "inner");
    bed.window->LoseFocus();
    EXPECT_EQ(Focus(), "none");
}

TEST_F(ControlFocusTest, KeysGoThroughTheSiblingsLocalKeysThenTheWindowsThenTheApplications) {
    // Both recorders write to one log, so it shows the order of delivery across the window and the
    // application.
    DeliveryLog log;
    const RCPtr<LRecorder> windowKeys = LRecorder::Create("window", &log);
    windowKeys->Subscribe(bed.window, u"NID_WINDOW_KEY", 0);
    const RCPtr<LRecorder> applicationKeys = LRecorder::Create("application", &log);
    bed.application.hotKeyManager = LGlobalHotKeyManager::Create(applicationKeys);
    bed.application.hotKeyManager->AddBinding(KeyCode(kF4, 0, 0), u"NID_APPLICATION_KEY");
    // F2 is bound twice, here and as the local key of "second". The application may see it just
    // when the local binding does not take it.
    bed.application.hotKeyManager->AddBinding(KeyCode(kF2, 0, 0), u"NID_F2_ANYWHERE");

    // "first" has the focus at this point, so the key reaches "second" as a sibling and not as the
    // focused control.
    bed.Key(kF2);
    EXPECT_EQ(Keyed(u"second").commands, 1) << "the sibling's local key";
    bed.Key(kF3);
    // F3 was pressed before F4, yet the application's entry comes first in the log, because the
    // window's notification is delivered at the next Idle.
    bed.Key(kF4);
    EXPECT_EQ(log, DeliveryLog{"application:NID_APPLICATION_KEY"}) << "the window's key waits for its queue";
    bed.Idle();
    EXPECT_EQ(log, (DeliveryLog{"application:NID_APPLICATION_KEY", "window:NID_WINDOW_KEY"}));

    log.clear();
    for (const bool hide : {true, false}) {
        if (hide)
            bed.Find(u"second").SetVisible(false);
        else
            bed.Find(u"second").SetEnabled(false);
        bed.Key(kF2);
        EXPECT_EQ(Keyed(u"second").commands, 1) << "a hidden or disabled control leaves it";
        // Both states are put back in each round, so the second one tests a control that is
        // disabled but visible. Each round adds one F2 entry for the application, hence two of
        // them below.
        bed.Find(u"second").SetVisible(true);
        bed.Find(u"second").SetEnabled(true);
    }
    EXPECT_EQ(log, (DeliveryLog{"application:NID_F2_ANYWHERE", "application:NID_F2_ANYWHERE"}));
}

TEST_F(ControlFocusTest, TheSiblingOrderStartsAfterTheKeysControlAndPutsTheUnfocusableFirst) {
    LControl& form = bed.Find(u"form");
    // The indices matter: 0 is "third", 1 is empty, 2 is "first", 3 is "label" and 4 is "second".
    // The resulting order lists these indices, not TabStops.
    const std::vector<RCPtr<LControl>> items = {
        RCPtr<LControl>(&bed.Find(u"third")), RCPtr<LControl>(), RCPtr<LControl>(&bed.Find(u"first")),
        RCPtr<LControl>(&bed.Find(u"label")), RCPtr<LControl>(&bed.Find(u"second"))};
    const RCPtr<LKeyParam> key = LKeyParam::Create(kF2, 0, 0, 1);
    std::vector<uint32_t> order;
    form.SortByTabOrder(key, items, order);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 2, 4, 0})) << "no control, then the label, then tab order";
    // The path names the control the key came from. The fields now start after "first": "second"
    // (4), "third" (0), then "first" (2) at the end. The empty entry and the label keep their
    // places in front. The second sort must replace the earlier content of the vector, as five
    // entries are expected again.
    key->path.Add(RCPtr<LControl>(&bed.Find(u"first")));
    form.SortByTabOrder(key, items, order);
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 4, 0, 2})) << "after first, wrapping";
}

TEST_F(ControlFocusTest, AControlThatLeavesTheTreeIsNoLongerTheWindowsLastFocusOrHoverAndGoes) {
    // Focusing "first" and then "third" makes "first" the window's previous focus, which is the
    // memory this test wants to see dropped.
    Click(u"first");
    Click(u"third");
    const PointT<int32_t> at = bed.Find(u"last").GetPositionInRoot().GetRounded();
    bed.Move({at.x + 1, at.y + 1});
    ASSERT_EQ(bed.window->GetHoverControl().Get(), &bed.Find(u"last"));

    const RCPtr<LControl> first(&bed.Find(u"first"));
    ASSERT_EQ(first->SetParent(RCPtr<LControl>()), S_OK);
    // The one reference left is the local pointer; a count of two or more would mean that
    // something else still held the detached control.
    EXPECT_EQ(first->GetReferenceCount(), 1) << "the window no longer remembers it as the last focus";
    ASSERT_EQ(bed.Find(u"other").SetParent(RCPtr<LControl>()), S_OK);
    EXPECT_FALSE(bed.window->GetHoverControl()) << "the hovered control went with its parent";
}

} // namespace
} // namespace OV
