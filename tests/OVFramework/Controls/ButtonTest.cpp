/*
 * Drives LButton through a real window built from a skin string: the harness feeds in pointer
 * moves, presses, keys and passing time, and the tests read back the active look index, the value
 * and the recorded notifications. ButtonWindow registers the classes and shows the window, and
 * ButtonTest adds lookups by control name and clicks at a control's centre. Time moves only when a
 * test calls Idle or IdleFor, so delays are checked to the millisecond. Taking the notifications
 * also empties the record, so each expectation covers just what happened since the last take. The
 * last two tests use other skins: a scroll bar whose step button repeats, and the program's exit
 * button compared with stored pictures.
 */
#include "OVFramework/Controls/Button.h"

#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "fuzz/TestControl.h"
#include "tests/OVFramework/Controls/ScrollSkin.h"
#include "tests/Support/ControlHarness.h"
#include "tests/Support/Golden.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using TestSupport::ControlHarness;

// The modifier cases OR KeyCode flags into this value, so it must hold none of those bits itself;
// otherwise the modified key would equal the plain one and the test would prove nothing.
constexpr uint32_t kEnter = 0x200D0000;

// A button whose input flags the test sets.
class StateButton : public LButton {
public:
    // ButtonWindow registers this under "Test.StateButton", the class name that the skin gives the
    // control "state".
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<StateButton>(out, parent, descriptor);
    }
    using LButton::LButton;

    // Writes the button's inherited input state directly and does not refresh the look, so the
    // caller has to call UpdateLook before reading the look index.
    void SetInputFlags(bool focus, bool over, bool capture, bool drag) {
        m_hasFocus = focus;
        m_pointerOver = over;
        m_capture = capture;
        m_leftDrag = drag;
    }

protected:
    // Protected, so code outside the class can neither put a StateButton on the stack nor delete
    // one; its lifetime is left to the reference count.
    ~StateButton() override = default;
};

// The look and its one client part share the name, and zero offsets on all four sides let the part
// fill the control. Each name used here also gets a colour and a fill in kButtonSkin.
std::string Look(const std::string& name) {
    return "<Look Name=\"" + name + "\"><ClientPart Name=\"" + name +
           "\" OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" OffsetBottom=\"0\"/></Look>";
}

// Every index refers to the same "Face" look, so the states cannot be told apart by their picture,
// only by GetActiveLookIndex. A count of 14 gives the indices 0 to 13, one for each state of a
// button; a count of 6 stops at 5.
std::string LookList(const std::string& name, int count) {
    std::string list = "<LookList Name=\"" + name + "\" NumLooks=\"" + std::to_string(count) + "\">";
    for (int index = 0; index < count; ++index)
        list += "<Look Name=\"Face\" Index=\"" + std::to_string(index) + "\"/>";
    return list + "</LookList>";
}

// The strings go into the XML as they are, so they must not contain characters that need escaping.
// With empty params the CreateParamList element is left out altogether, which gives "push" its
// defaults. A class passed as cls has to be registered in ButtonWindow.
std::string Button(const std::string& name, int x, int y, const std::string& params = {},
                   const std::string& lookList = "Button", const std::string& cls = "Framework.Button") {
    return "<SubControl Name=\"" + name + "\" Class=\"" + cls + "\" TabStop=\"1\" XPositionAbs=\"" +
           std::to_string(x) + "\" YPositionAbs=\"" + std::to_string(y) +
           "\" XSizeAbs=\"100\" YSizeAbs=\"30\"><Skin Name=\"" + name + "\" LookList=\"" + lookList + "\"/>" +
           (params.empty() ? "" : "<CreateParamList>" + params + "</CreateParamList>") + "</SubControl>";
}

using ScrollSkin::Param;

// Buttons 100 x 30 in a 400 x 311 window: a push button, a check box, two radios (the second on) beside a
// check box and a plain control that are on, a button of six looks, and one whose flags the test sets.
const std::string kButtonSkin =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><Root><Application Name=\"Sprayline\"/><Colorizers>" +
    ScrollSkin::Colour("Face", "0xFF808080") + ScrollSkin::Colour("Page", "0xFFFFFFFF") +
    "</Colorizers><Parts>" + ScrollSkin::Fill("Face") + ScrollSkin::Fill("Page") + "</Parts><Looks>" +
    Look("Face") + Look("Page") + "</Looks><LookLists>" + LookList("Button", 14) + LookList("Few", 6) +
    "<LookList Name=\"Page\" NumLooks=\"1\"><Look Name=\"Page\" Index=\"0\"/></LookList>"
    "</LookLists><Skins><Skin Name=\"buttons\">"
    "<SubControl Name=\"window\" Class=\"Test.Plain\" XPositionToControl=\"Screen\" "
    "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"window\" "
    "LookList=\"Page\"/>" +
    Button("push", 10, 10) + Button("check", 10, 50, Param("AUTO_VALUE_SET", "TRUE")) +
    Button("radioA", 10, 90, Param("AUTO_VALUE_SET", "true") + Param("IS_RADIO", "True")) +
    Button("radioB", 120, 90,
           Param("AUTO_VALUE_SET", "true") + Param("IS_RADIO", "true") + Param("INITIAL_VALUE", "1")) +
    Button("onCheck", 230, 90, Param("AUTO_VALUE_SET", "true") + Param("INITIAL_VALUE", "1")) +
    Button("onPlain", 230, 130, Param("IS_RADIO", "true") + Param("INITIAL_VALUE", "1"), "Button",
           "Test.Plain") +
    Button("few", 10, 130, {}, "Few") + Button("state", 10, 170, {}, "Button", "Test.StateButton") +
    Button("odd", 10, 210, Param("AUTO_VALUE_SET", " true") + Param("IS_RADIO", "yes")) +
    "</SubControl></Skin></Skins></Root>";

// The window of the skin, with the classes under test.
struct ButtonWindow {
    // The skin knows its classes only by name, so the creators are registered before Show, which
    // needs them to make the controls.
    ButtonWindow() {
        harness.Register(u"Test.Plain", &TestControl::Create);
        harness.Register(u"Test.StateButton", &StateButton::Create);
        harness.Register(u"Framework.Button", &LButton::Create);
        harness.Show(u"window");
    }

    // Initialized before the constructor body runs, so the skin is already loaded into the harness
    // when the classes are registered.
    ControlHarness harness{kButtonSkin};
};

// ButtonWindow comes first among the bases, so the window is shown before any member of the
// fixture is initialized.
class ButtonTest : public ButtonWindow, public testing::Test {
protected:
    // The cast to a reference throws std::bad_cast when the control is not an LButton. The plain
    // control "onPlain" is therefore read through harness.Find instead.
    LButton& Get(const char16_t* name) { return dynamic_cast<LButton&>(harness.Find(name)); }

    // Gives root coordinates, which is what the harness's pointer calls take here. For "push" at
    // (10, 10) with 100 x 30 pixels the result is (60, 25).
    static PointT<int32_t> Centre(const LControl& control) {
        const PointT<double> origin = control.GetPositionInRoot();
        return {static_cast<int32_t>(origin.x + control.GetRect().width / 2),
                static_cast<int32_t>(origin.y + control.GetRect().height / 2)};
    }

    // There is no move between the press and the release, so the click never passes the drag
    // threshold; tests that need the pressed look move the pointer themselves.
    void Click(const LControl& control) {
        harness.Press(Centre(control));
        harness.Release(Centre(control));
    }

    // Bound while the fixture is constructed, which works only because the base class has already
    // shown the window.
    LButton& push = Get(u"push");
};

// "TRUE", "true" and "True" all count as true. The control "odd" has " true" with a leading space
// and "yes", and both leave their flag off. The remaining three flags have no parameter in this
// skin and must start off.
TEST_F(ButtonTest, CreateParametersAreTrueOnlyAsTheWordInAnyCase) {
    struct Case {
        const char16_t* name;
        bool autoValueSet;
        bool radio;
    };
    const Case cases[] = {
        {u"push", false, false},   {u"check", true, false}, {u"radioA", true, true},
        {u"onCheck", true, false}, {u"odd", false, false},
    };
    for (const Case& test : cases) {
        const LButton& button = Get(test.name);
        EXPECT_EQ(button.IsAutoValueSet(), test.autoValueSet) << WString(test.name).ToUTF8().GetBuffer();
        EXPECT_EQ(button.IsRadio(), test.radio) << WString(test.name).ToUTF8().GetBuffer();
        EXPECT_FALSE(button.IsAutoRepeat());
        EXPECT_FALSE(button.IsPassive());
        EXPECT_FALSE(button.KeepsPressedLook());
    }
}

TEST_F(ButtonTest, TheLookFollowsTheState) {
    struct Case {
        bool enabled, on, focus, over, capture, drag, keepPressed;
        int32_t look;
    };
    // The expected index is a sum: 7 when the value is on, 3 when focused, then 1 for hover or 2
    // for pressed. Pressed needs capture and drag together with either the pointer over the button
    // or keepPressed; captured and dragged but off the button counts as hover. So on, focused,
    // captured, dragged and keepPressed with the pointer away gives 7 + 3 + 2 = 12. Disabled
    // overrides all input and gives 6 when off and 13 when on.
    const Case cases[] = {
        {true, false, false, false, false, false, false, 0},
        {true, false, false, true, false, false, false, 1},
        // Pressed but not yet moved by the drag threshold: the normal look, not the hover one.
        {true, false, false, true, true, false, false, 0},
        {true, false, false, true, true, true, false, 2},
        {true, false, false, false, true, true, false, 1},
        {true, false, false, false, true, true, true, 2},
        {true, false, false, false, false, true, false, 0},
        {true, false, true, false, false, false, false, 3},
        {true, false, true, true, false, false, false, 4},
        {true, false, true, true, true, true, false, 5},
        {true, true, false, false, false, false, false, 7},
        {true, true, false, true, false, false, false, 8},
        {true, true, false, true, true, true, false, 9},
        {true, true, true, false, false, false, false, 10},
        {true, true, true, true, false, false, false, 11},
        {true, true, true, false, true, true, true, 12},
        {false, false, true, true, true, true, true, 6},
        {false, true, false, false, false, false, false, 13},
    };
    auto& button = dynamic_cast<StateButton&>(harness.Find(u"state"));
    for (const Case& test : cases) {
        button.SetEnabled(test.enabled);
        button.SetValue(test.on ? 1.0 : 0.0);
        button.SetKeepPressedLook(test.keepPressed);
        // Set after the other properties, so whatever those setters do to the input state is
        // overwritten, and before UpdateLook, which computes the look from these flags.
        button.SetInputFlags(test.focus, test.over, test.capture, test.drag);
        EXPECT_EQ(button.UpdateLook(), S_OK);
        EXPECT_EQ(button.GetActiveLookIndex(), test.look)
            << test.enabled << test.on << test.focus << test.over << test.capture << test.drag
            << test.keepPressed;
    }
}

// The same sums as in the table, now reached by real input: hover 1, focused by the press 3,
// dragged 3 + 2 = 5, dragged off the button 3 + 1 = 4. The release over the button toggles the
// check box, so the end is 7 + 3 + 1 = 11.
TEST_F(ButtonTest, PointerAndPressChooseTheLookThroughTheRealInput) {
    LButton& check = Get(u"check");
    const PointT<int32_t> centre = Centre(check);
    harness.Move(centre);
    EXPECT_EQ(check.GetActiveLookIndex(), 1);
    harness.Press(centre);
    EXPECT_TRUE(check.HasFocus());
    EXPECT_EQ(check.GetActiveLookIndex(), 3) << "captured, not yet dragged";
    // One pixel is enough to pass the drag threshold and turn the captured button into a pressed
    // one.
    harness.Move({centre.x + 1, centre.y});
    EXPECT_EQ(check.GetActiveLookIndex(), 5);
    // The point (300, 300) is inside the window but on none of its buttons, so the button keeps
    // the capture without having the pointer over it.
    harness.Move({300, 300});
    EXPECT_EQ(check.GetActiveLookIndex(), 4) << "held off the button";
    harness.Move(centre);
    harness.Release(centre);
    EXPECT_EQ(check.GetActiveLookIndex(), 11) << "clicked on";
}

// The "Few" list ends at index 5. Turning the hovered button on asks for 7 + 1 = 8, disabling it
// asks for 13 and turning it off again asks for 6; none of these exists, so look 1 stays active
// throughout.
TEST_F(ButtonTest, ASkinOfFewerLooksKeepsTheLookItShowsForTheIndicesItLacks) {
    LButton& few = Get(u"few");
    harness.Move(Centre(few));
    EXPECT_EQ(few.GetActiveLookIndex(), 1);
    few.SetValue(1.0);
    EXPECT_EQ(few.GetActiveLookIndex(), 1);
    // Asking for a missing index gives the look being shown, not null.
    EXPECT_EQ(few.GetLook(8), few.GetLook(1));
    few.SetEnabled(false);
    EXPECT_EQ(few.GetActiveLookIndex(), 1);
    few.SetValue(0.0);
    EXPECT_EQ(few.GetActiveLookIndex(), 1) << "6 is beyond a list of six";
}

// Notes the value and the held buttons that each click's listener sees.
struct ClickWatch {
    // The action keeps this and a reference to the button, so a ClickWatch must stay at its
    // address and, like the button, be alive for as long as clicks are delivered.
    explicit ClickWatch(LButton& button) : recorder(LRecorder::Create("watch", &log)) {
        recorder->action = [this, &button](LRecorder&, const RCPtr<LNotification>& notification) {
            // The value is read from the button during delivery, which shows whether the toggle
            // came before the click notification. A click without mouse data is noted as -1, so it
            // cannot pass for one with no buttons held.
            const auto* param = dynamic_cast<const LMouseButtonParam*>(notification->GetData().Get());
            values.push_back(button.GetValue());
            heldButtons.push_back(param ? param->heldButtons : -1);
        };
        recorder->Subscribe(RCPtr<LNotificationDistributor>(&button), NID_LEFT_CLICK, 0);
    }

    DeliveryLog log;
    RCPtr<LRecorder> recorder;
    std::vector<double> values;
    std::vector<int32_t> heldButtons;
};

// Starting from 0, three clicks must show the listener 1, 0 and 1. Seeing 0 first would mean that
// the click was sent before the value changed.
TEST_F(ButtonTest, ACheckBoxTogglesAndItsClickListenersSeeTheNewValue) {
    LButton& check = Get(u"check");
    ClickWatch watch(check);
    harness.Listen(check, {u"NID_VALUE_CHANGE", u"NID_LEFT_CLICK"});
    for (int click = 0; click < 3; ++click)
        Click(check);
    EXPECT_EQ(watch.values, (std::vector<double>{1, 0, 1}));
    // On, focused and still under the pointer: 7 + 3 + 1.
    EXPECT_EQ(check.GetActiveLookIndex(), 11);
    const std::vector<std::string> once{"check:NID_VALUE_CHANGE", "check:NID_LEFT_CLICK"};
    std::vector<std::string> expected;
    for (int click = 0; click < 3; ++click)
        expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(harness.TakeNotifications(), expected);
    // A push button keeps its value.
    Click(push);
    EXPECT_EQ(push.GetValue(), 0);
}

TEST_F(ButtonTest, ARadioTurnedOnTurnsOnlyItsSiblingRadiosOffAndClickedAgainOnlyClicks) {
    LButton& radioA = Get(u"radioA");
    LButton& radioB = Get(u"radioB");
    for (LControl* control : {static_cast<LControl*>(&radioA), static_cast<LControl*>(&radioB)})
        harness.Listen(*control, {u"NID_VALUE_CHANGE", u"NID_LEFT_CLICK"});
    Click(radioA);
    // The radio that was on goes off and reports it first, then the clicked one reports its new
    // value, and the click comes last. Listeners to the click therefore see the group already
    // settled.
    EXPECT_EQ(harness.TakeNotifications(),
              (std::vector<std::string>{"radioB:NID_VALUE_CHANGE", "radioA:NID_VALUE_CHANGE",
                                        "radioA:NID_LEFT_CLICK"}));
    EXPECT_EQ(radioA.GetValue(), 1);
    EXPECT_EQ(radioB.GetValue(), 0);
    EXPECT_EQ(radioB.GetActiveLookIndex(), 0);
    // Neither control belongs to the group: "onCheck" is a button but not a radio, and "onPlain"
    // has the IS_RADIO parameter but is not an LButton.
    EXPECT_EQ(harness.Find(u"onCheck").GetValue(), 1);
    EXPECT_EQ(harness.Find(u"onPlain").GetValue(), 1);
    // A click on a radio that is already on leaves it on, so no value change is reported. A check
    // box would have turned off here.
    Click(radioA);
    EXPECT_EQ(harness.TakeNotifications(), (std::vector<std::string>{"radioA:NID_LEFT_CLICK"}));
    // A program setting a radio's value applies the rule as well.
    radioB.SetValue(1);
    EXPECT_EQ(radioA.GetValue(), 0);
    EXPECT_EQ(harness.Find(u"onCheck").GetValue(), 1);
}

// The press itself sends one repeat, the next follows after 300 ms, and from then on there is one
// every 100 ms. Each Idle call is a single pass of the given length.
TEST_F(ButtonTest, AHeldAutoRepeatButtonRepeatsAtThePressAfterTheDelayThenEveryInterval) {
    push.SetAutoRepeat(true);
    harness.Listen(push, {u"NID_BUTTON_AUTOREPEAT"});
    // Taking empties the record, so each count covers only the time since the previous one.
    const auto repeats = [this] {
        return harness.TakeNotifications().size();
    };
    harness.Press(Centre(push));
    EXPECT_TRUE(push.IsRepeating());
    EXPECT_EQ(repeats(), 1u);
    harness.Idle(100);
    harness.Idle(100);
    EXPECT_EQ(repeats(), 0u);
    harness.Idle(100);
    EXPECT_EQ(repeats(), 1u) << "0.3 s after the press";
    for (int pass = 0; pass < 3; ++pass) {
        harness.Idle(100);
        EXPECT_EQ(repeats(), 1u) << pass;
    }
    // Half an interval gives nothing. The following pass of 1000 ms spans about ten intervals and
    // still gives one repeat, so a slow pass causes no burst.
    harness.Idle(50);
    EXPECT_EQ(repeats(), 0u);
    // However long a pass takes, it repeats once.
    harness.Idle(1000);
    EXPECT_EQ(repeats(), 1u);
    harness.Release(Centre(push));
    EXPECT_FALSE(push.IsRepeating());
    harness.IdleFor(1000, 100);
    EXPECT_EQ(repeats(), 0u);
}

// Only 100 ms of the 300 ms delay pass before the pointer leaves, and the two seconds away add
// nothing. After the return the first 100 ms bring the total to 200 ms, and the second 100 ms
// complete the delay.
TEST_F(ButtonTest, TimeWithThePointerOffTheHeldButtonDoesNotCount) {
    push.SetAutoRepeat(true);
    harness.Listen(push, {u"NID_BUTTON_AUTOREPEAT"});
    harness.Press(Centre(push));
    harness.Idle(100);
    harness.Move({300, 300});
    harness.IdleFor(2000, 100);
    // This one is the repeat sent at the press.
    EXPECT_EQ(harness.TakeNotifications().size(), 1u);
    harness.Move(Centre(push));
    harness.Idle(100);
    EXPECT_EQ(harness.TakeNotifications().size(), 0u) << "no burst on coming back";
    harness.Idle(100);
    EXPECT_EQ(harness.TakeNotifications().size(), 1u) << "the 0.2 s left of the delay";
}

TEST_F(ButtonTest, EnterWithoutModifiersShowsThePressAndClicksAMomentLater) {
    push.SetFocus(true);
    harness.Listen(push, {u"NID_LEFT_CLICK"});
    // Each modified key is followed by 200 ms, longer than the 150 ms a simulated click takes, so
    // a click started by mistake would show up in the record.
    for (const uint32_t modified :
         {kEnter | KeyCode::kShift, kEnter | KeyCode::kCtrl, kEnter | KeyCode::kAlt}) {
        harness.Key(modified);
        harness.Idle(200);
        EXPECT_FALSE(push.IsSimulating());
    }
    EXPECT_TRUE(harness.TakeNotifications().empty());
    harness.Key(kEnter);
    EXPECT_TRUE(push.IsSimulating());
    // The simulated press shows look 2 although the button has the focus, where a real press would
    // give 5. Once the click is delivered the ordinary rule applies again: focus 3 plus hover 1
    // makes 4.
    EXPECT_EQ(push.GetActiveLookIndex(), 2);
    harness.Move(Centre(push));
    EXPECT_EQ(push.GetActiveLookIndex(), 2) << "the look waits for the click";
    // Pins the delay to exactly 150 ms: nothing after 149 ms, the click with the next one.
    harness.Idle(149);
    EXPECT_TRUE(harness.TakeNotifications().empty());
    harness.Idle(1);
    EXPECT_EQ(harness.TakeNotifications(), (std::vector<std::string>{"push:NID_LEFT_CLICK"}));
    EXPECT_FALSE(push.IsSimulating());
    EXPECT_EQ(push.GetActiveLookIndex(), 4);
}

// A second request does not replace a pending click: it delivers the first at once and starts its
// own delay. With auto repeat on, each simulated click also sends one repeat before the click, as
// a real press would.
TEST_F(ButtonTest, TwoSimulatedClicksGiveTwoWithTheButtonsHeldAtTheClick) {
    push.SetAutoRepeat(true);
    ClickWatch watch(push);
    harness.Listen(push, {u"NID_BUTTON_AUTOREPEAT", u"NID_LEFT_CLICK"});
    LControl::SendNotificationTo(RCPtr<LNotificationReceiver>(&push), NID_SIMULATE_CLICK, nullptr);
    EXPECT_TRUE(push.HasFocus());
    // Set after the first request and before the second. The first click then reports kRight,
    // which proves that the held buttons are read at delivery and not at the request. The services
    // and the application each hold this state, so the two are changed together.
    harness.services.mouseButtons = ControlHarness::kRight;
    harness.application.mouseButtons = ControlHarness::kRight;
    LControl::SendNotificationTo(RCPtr<LNotificationReceiver>(&push), NID_SIMULATE_CLICK, nullptr);
    const std::vector<std::string> click{"push:NID_BUTTON_AUTOREPEAT", "push:NID_LEFT_CLICK"};
    EXPECT_EQ(harness.TakeNotifications(), click) << "the first at once";
    harness.services.mouseButtons = ControlHarness::kMiddle;
    harness.application.mouseButtons = ControlHarness::kMiddle;
    harness.Idle(150);
    EXPECT_EQ(harness.TakeNotifications(), click);
    EXPECT_EQ(watch.heldButtons, (std::vector<int32_t>{ControlHarness::kRight, ControlHarness::kMiddle}));
    // More than three further delays pass, to show that the two requests left no third click
    // behind.
    harness.IdleFor(500, 50);
    EXPECT_TRUE(harness.TakeNotifications().empty());
}

// Disabled, by itself or with its window, while a simulated click is pending: the click is dropped and the
// button shows its disabled look, also after it is enabled again.
TEST_F(ButtonTest, DisablingDropsAPendingSimulatedClick) {
    harness.Listen(push, {u"NID_LEFT_CLICK"});
    // The first round disables the button itself, the second the root control, whose state has to
    // reach its child. Each round enables again what it disabled, so the second starts from a
    // working button.
    for (LControl* disabled : {static_cast<LControl*>(&push), harness.window->GetRootControl().Get()}) {
        push.SetFocus(true);
        harness.Key(kEnter);
        ASSERT_TRUE(push.IsSimulating());
        disabled->SetEnabled(false);
        EXPECT_FALSE(push.IsSimulating());
        EXPECT_EQ(push.GetActiveLookIndex(), 6);
        // Longer than the 150 ms delay, as is the wait after enabling, so a click that was merely
        // postponed would appear in one of the two.
        harness.Idle(200);
        disabled->SetEnabled(true);
        harness.Idle(200);
        EXPECT_TRUE(harness.TakeNotifications().empty());
        EXPECT_NE(push.GetActiveLookIndex(), 2);
    }
}

TEST_F(ButtonTest, DisabledAndPassiveButtonsAreInert) {
    push.SetAutoRepeat(true);
    harness.Listen(push, {u"NID_BUTTON_AUTOREPEAT", u"NID_LEFT_CLICK", u"NID_MOUSE_DOWN"});
    push.SetEnabled(false);
    EXPECT_EQ(push.GetActiveLookIndex(), 6);
    Click(push);
    LControl::SendNotificationTo(RCPtr<LNotificationReceiver>(&push), NID_SIMULATE_CLICK, nullptr);
    harness.Idle(200);
    EXPECT_FALSE(push.IsSimulating());
    EXPECT_TRUE(harness.TakeNotifications().empty());

    push.SetEnabled(true);
    push.SetPassive(true);
    // Read after the button is enabled and made passive, since from here on the look must not
    // move, whichever one it is.
    const int32_t look = push.GetActiveLookIndex();
    harness.Move(Centre(push));
    harness.Press(Centre(push));
    // Five pixels pass the drag threshold, so an active button would show the pressed look. The
    // later wait of 400 ms likewise exceeds the repeat delay of 300 ms.
    harness.Move({Centre(push).x + 5, Centre(push).y});
    harness.Release(Centre(push));
    harness.Idle(400);
    EXPECT_TRUE(harness.TakeNotifications().empty());
    EXPECT_EQ(push.GetActiveLookIndex(), look);
    push.SetValue(1.0);
    EXPECT_EQ(push.GetActiveLookIndex(), look) << "its owner chooses";
}

TEST_F(ButtonTest, ARunStopsStillWhileTheButtonIsDisabled) {
    push.SetAutoRepeat(true);
    harness.Listen(push, {u"NID_BUTTON_AUTOREPEAT"});
    harness.Press(Centre(push));
    EXPECT_EQ(harness.TakeNotifications().size(), 1u);
    // The mouse button stays down while the window is disabled. An active button would repeat
    // eight times in the following second, at 300 ms and then every 100 ms up to 1000 ms.
    harness.window->GetRootControl()->SetEnabled(false);
    harness.IdleFor(1000, 100);
    EXPECT_TRUE(harness.TakeNotifications().empty());
}

// The held step button of a scroll bar steps its value at the press, after 0.3 s and then every 0.1 s.
struct StepButtonTest : ScrollSkin::ScrollWindow, testing::Test {};

// Each step is 0.02. The press gives 0.02, the end of the delay 0.04, and two more intervals 0.08;
// after the release the value stays there.
TEST_F(StepButtonTest, AHeldStepButtonRepeatsThroughTheRealPress) {
    LControl& bar = harness.Find(u"lone");
    const LControl& inc = Find(bar, u"inc");
    const PointT<double> origin = inc.GetPositionInRoot();
    const PointT<int32_t> point{static_cast<int32_t>(origin.x) + 6, static_cast<int32_t>(origin.y) + 6};
    harness.Press(point);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.02);
    harness.IdleFor(300, 100);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.04);
    harness.IdleFor(200, 100);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.08);
    harness.Release(point);
    harness.IdleFor(500, 100);
    EXPECT_DOUBLE_EQ(bar.GetValue(), 0.08);
}

// The program's exit button in its looks, with its label.
TEST(ButtonPictureTest, TheExitButtonInFiveLooks) {
    ControlHarness harness{{}, ControlHarness::kGDIPainting};
    ASSERT_EQ(harness.LoadDocuments(u"::"), S_OK);
    // Only the button runs its real class; the other classes named by the skin are made as
    // TestControl, so the skin can be shown without their behaviour.
    for (const char16_t* name :
         {u"FirmwareUpdater.MainControl", u"Framework.Panel", u"Framework.Label", u"Framework.ProgressBar",
          u"Framework.MainMenu", u"Framework.ComboMenu", u"Framework.PopupMenu", u"Framework.MenuItem",
          u"Framework.ScrollBar", u"Framework.ScrollChannel"})
        harness.Register(name, &TestControl::Create);
    harness.Register(u"Framework.Button", &LButton::Create);
    ControlHarness::SelectFirstLooks(harness.Show(u"mainControl"));
    LButton& exit = dynamic_cast<LButton&>(harness.Find(u"buttonExit"));
    const PointT<double> origin = exit.GetPositionInRoot();
    const PointT<int32_t> centre{static_cast<int32_t>(origin.x) + 85, static_cast<int32_t>(origin.y) + 15};
    // Paints first, so that the picture belongs to the current state, and checks the index before
    // the pixels, so a failure tells a wrong look from a wrongly drawn one.
    const auto picture = [&](int32_t look, const char* golden) {
        harness.Paint();
        EXPECT_EQ(exit.GetActiveLookIndex(), look) << golden;
        EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(exit), golden, {8, 0.005}));
    };
    picture(0, "button_normal");
    harness.Move(centre);
    picture(1, "button_hover");
    harness.Press(centre);
    // Without this move the captured button would still be below the drag threshold and show 3
    // instead of 5.
    harness.Move({centre.x + 2, centre.y});
    picture(5, "button_pressed");
    harness.Release({centre.x + 2, centre.y});
    // The click has left the focus on the button, so with the pointer gone it shows 3. Disabling
    // it then gives 6, whatever the focus.
    harness.Move({5, 5});
    picture(3, "button_focused");
    exit.SetEnabled(false);
    picture(6, "button_disabled");
}

} // namespace
} // namespace OV
