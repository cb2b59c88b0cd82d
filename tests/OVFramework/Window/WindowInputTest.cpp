/*
 * Feeds window messages to a WindowInput and compares the calls it makes on its target, each
 * written down as a line of text. Run injects messages into the in-process window system; the loop
 * hands them to the Forwarder, which passes them to the input, and the input calls the recorder.
 * The recorded lines are the state that the tests share with this path, and Run takes them away
 * each time, so a result holds what came since the run before. The input itself lives for a whole
 * test, so held buttons, capture and wheel remainders carry over from one Run to the next.
 */
#include "OVFramework/Window/WindowInput.h"
#include "Platform/Shell/KeyState.h"
#include "Platform/Window/KeyTranslation.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "Platform/Window/VirtualKeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace OV::Testing {
namespace {

using namespace Platform::Window;

// The root window's side: every call as a line, a button with the buttons the window answers for it then.
struct RecordingTarget final : WindowInput::Target {
    // Null until SetUp sets it, because the input is constructed after the recorder; OnMouseButton
    // dereferences it, so no button may arrive before that.
    WindowInput* input = nullptr;
    std::vector<std::string> calls;

    static std::string Point(const PointT<int32_t>& point) {
        return std::to_string(point.x) + "," + std::to_string(point.y);
    }
    void OnMouseButton(int32_t kind, int32_t button, int32_t modifiers,
                       const PointT<int32_t>& point) override {
        // The held buttons are asked for during the call, which pins down the order: the input
        // must have updated them before it tells its target. A release of button 1 therefore reads
        // "held 0".
        calls.push_back("button " + std::to_string(kind) + " " + std::to_string(button) + " " +
                        std::to_string(modifiers) + " " + Point(point) + " held " +
                        std::to_string(input->GetMouseButtons()));
    }
    void OnMouseMove(const PointT<int32_t>& point, int32_t modifiers) override {
        calls.push_back("move " + Point(point) + " " + std::to_string(modifiers));
    }
    void OnMouseWheel(const PointT<int32_t>& point, int32_t modifiers, int32_t code) override {
        calls.push_back("wheel " + Point(point) + " " + std::to_string(modifiers) + " " +
                        std::to_string(code));
    }
    void DispatchKey(const FoldedKey& key) override {
        // With 32-bit values the longest line has 4 + 8 + 1 + 8 + 1 + 8 = 30 characters and its
        // terminator, so nothing is cut.
        char line[48];
        std::snprintf(line, sizeof line, "key %08X %X %X", key.keyWord, key.sideModifiers, key.keyData);
        calls.push_back(line);
    }
    void NotifyCaptureLost() override { calls.push_back("capture lost"); }
    bool HasFocusControl() override { return false; }
    void TakeFocus() override { calls.push_back("focus"); }
};

struct Forwarder final : MessageHandler {
    WindowInput& input;
    explicit Forwarder(WindowInput& input) : input(input) {}
    void OnMessage(const Message& message) override { input.Handle(message); }
};

// One window of 200 x 100 at (100, 50) on the in-process window system, its input going to the recorder.
struct WindowInputTest : testing::Test {
    // The order of these members matters: the loop refers to the window system, the input to the
    // loop and the recorder, and the forwarder to the input. Each must be constructed before its
    // user and destroyed after it.
    TwinWindowSystem twin;
    MessageLoop loop{twin};
    RecordingTarget target;
    WindowInput input{loop, target};
    Forwarder forwarder{input};
    WindowId window = 0;

    void SetUp() override {
        target.input = &input;
        window = twin.CreateWindow({"Test", "Test", {100, 50, 200, 100}, 0, 0, false, false});
        input.SetWindow(window);
        loop.AddWindow(window, forwarder);
    }
    void TearDown() override {
        // The key states are set through a free function and outlive the fixture. They are cleared
        // here because a test may leave a key down, as the key test does with Shift.
        for (int32_t key = 0; key < 256; ++key)
            Platform::Shell::SetKeyState(key, {});
    }
    void Activate() {
        twin.Show(window, SW_SHOW);
        twin.SetFocus(window);
    }
    // The messages arrive together, then the loop runs until they are handled.
    std::vector<std::string> Run(const std::vector<Message>& messages) {
        for (const Message& message : messages)
            twin.Inject(message);
        // The quit is set one step of the window system's time ahead, so the injected messages
        // come first and the loop still ends.
        twin.At(twin.Now() + 1, [this] { loop.PostQuit(0); });
        loop.Run([](int) { return false; });
        // Leaves the record empty for the next run. Calls made outside a run stay in target.calls
        // until then.
        return std::exchange(target.calls, {});
    }
    // The point is relative to the window, so 5,6 is told as 5,6 although the window stands at
    // (100, 50).
    Message Mouse(uint32_t id, uint64_t flags, int32_t x, int32_t y) const {
        return {window, id, flags, MakeLParam(x, y)};
    }
    Message Wheel(uint32_t id, int32_t delta) const {
        // The delta goes into the upper half of the low 32 bits. Going through 16 bits keeps a
        // negative one from setting the bits above: -120 becomes 0xFF88 and the flags 0xFF880000.
        // The point is in screen pixels here: 130,70 less the window's 100,50 is the 30,20 that
        // the wheel test expects.
        return {window, id, static_cast<uint64_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16,
                MakeLParam(130, 70)};
    }
};

TEST_F(WindowInputTest, EachButtonMessageIsItsKindAndButton) {
    // The rows run in order on one input. Kind 0 is a press, 1 a release and 2 a double click; the
    // modifiers are 1 for Control and 8 for Shift, without the button flags. A double click counts
    // as holding its button even with no press before it, as the right button's row shows.
    const struct {
        uint32_t id;
        uint64_t flags;
        const char* call;
    } rows[] = {
        {WM_LBUTTONDOWN, MK_LBUTTON, "button 0 1 0 5,6 held 1"},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, "button 2 1 0 5,6 held 1"},
        {WM_LBUTTONUP, 0, "button 1 1 0 5,6 held 0"},
        {WM_MBUTTONDOWN, MK_MBUTTON | MK_CONTROL, "button 0 2 1 5,6 held 2"},
        {WM_MBUTTONUP, MK_CONTROL, "button 1 2 1 5,6 held 0"},
        {WM_RBUTTONDBLCLK, MK_RBUTTON | MK_SHIFT, "button 2 4 8 5,6 held 4"},
        {WM_RBUTTONUP, MK_SHIFT, "button 1 4 8 5,6 held 0"},
    };
    for (const auto& row : rows) {
        const std::vector<std::string> calls = Run({Mouse(row.id, row.flags, 5, 6)});
        // Stops before back() on an empty list, which would be undefined. Only the last call is
        // compared, since a press can bring "focus" first.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), row.call);
    }
    EXPECT_EQ(input.GetCursorPos(), (PointT<int32_t>{5, 6}));
}

// The press and its release outside arrive together: the press's capture still holds for the release, which
// reaches the root window before the capture goes.
TEST_F(WindowInputTest, APressInsideReleasedOutsideIsAReleaseThenTheCaptureLoss) {
    EXPECT_EQ(Run({Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 10, 10), Mouse(WM_MOUSEMOVE, MK_LBUTTON, 300, 10),
                   Mouse(WM_LBUTTONUP, 0, 300, 10)}),
              (std::vector<std::string>{"focus", "button 0 1 0 10,10 held 1", "move 300,10 0",
                                        "button 1 1 0 300,10 held 0", "capture lost"}));
    EXPECT_EQ(loop.GetCapture(), 0u);
    EXPECT_EQ(input.GetCursorPos(), (PointT<int32_t>{300, 10}));
}

TEST_F(WindowInputTest, AnActiveWindowHoldsTheCaptureWhileHoveredUntilThePointerLeaves) {
    // Handles whatever SetUp left pending and drops its calls, so that the next result holds the
    // move alone.
    Run({});
    EXPECT_EQ(Run({Mouse(WM_MOUSEMOVE, 0, 10, 10)}), std::vector<std::string>{"move 10,10 0"});
    EXPECT_EQ(loop.GetCapture(), 0u) << "an inactive window takes no capture";
    Activate();
    Run({Mouse(WM_MOUSEMOVE, 0, 20, 10)});
    EXPECT_EQ(loop.GetCapture(), window);
    // A leave is told as a move outside: the capture loss comes first, so the hovered control hears of both.
    EXPECT_EQ(Run({Mouse(WM_MOUSEMOVE, 0, -1, -1)}),
              (std::vector<std::string>{"capture lost", "move -1,-1 0"}));
    EXPECT_EQ(loop.GetCapture(), 0u);
    // The focus going elsewhere gives a held capture up.
    Run({Mouse(WM_MOUSEMOVE, 0, 20, 10)});
    // Called outside a run, so the loss is told at once and is read from the record directly.
    input.ReleaseCapture();
    EXPECT_EQ(target.calls, std::vector<std::string>{"capture lost"});
}

TEST_F(WindowInputTest, WheelStepsAreCollectedPerAxisAndToldOnceAtTheClientPoint) {
    // Steps are 120 units, and a remainder carries over to the next row: 40 + 40 tells nothing,
    // and the following 40 completes the step. 360 is three steps but one call. A change of
    // direction does not reset the sum: -100 + 90 - 110 = -120 gives one step down. The last
    // number of a call is 0 for down, 1 for up, and 2 and 3 for negative and positive horizontal
    // steps.
    const struct {
        std::vector<int32_t> vertical;
        std::vector<int32_t> horizontal;
        std::vector<std::string> calls;
    } rows[] = {
        {{40, 40}, {}, {}},
        {{40}, {}, {"wheel 30,20 0 1"}},
        {{360}, {}, {"wheel 30,20 0 1"}},
        {{-100, 90, -110}, {}, {"wheel 30,20 0 0"}},
        {{}, {-120, 120}, {"wheel 30,20 0 2", "wheel 30,20 0 3"}},
    };
    for (const auto& row : rows) {
        std::vector<Message> messages;
        for (int32_t delta : row.vertical)
            messages.push_back(Wheel(WM_MOUSEWHEEL, delta));
        for (int32_t delta : row.horizontal)
            messages.push_back(Wheel(WM_MOUSEHWHEEL, delta));
        EXPECT_EQ(Run(messages), row.calls);
    }
}

TEST_F(WindowInputTest, KeysAndCharactersAreFoldedWithTheKeyStatesOfTheirMessage) {
    KeyFacts shift;
    shift.key = {VK_SHIFT, false};
    shift.scanCode = kLeftShiftScanCode;
    KeyFacts tab;
    tab.key = {VK_TAB, false};
    tab.scanCode = 0x0F;
    KeyFacts tabUp = tab;
    tabUp.release = true;
    // The key code sits in bits 16 to 23 of the first word, 0x10 for Shift and 0x09 for Tab, while
    // a character sits in the low bits, 0x41 for 'A'. Presses carry 0x20000000, which the release
    // and the character lack. Shift is not released here, so both Tab lines have side modifier 1;
    // the character's line has none.
    EXPECT_EQ(Run({KeyMessage(window, shift),
                   KeyMessage(window, tab),
                   KeyMessage(window, tabUp),
                   {window, WM_CHAR, 'A', 0}}),
              (std::vector<std::string>{"key 22100000 1 0", "key 22090000 1 0", "key 02090000 1 C001",
                                        "key 02000041 0 0"}));
}

} // namespace
} // namespace OV::Testing
