/*
 * Tests the parts of mouse input one by one, then together through the message loop. Click
 * counting, wheel accumulation and the cursor glyph lookup run on tables of inputs and expected
 * answers. The loop tests put input into a twin window system, run the loop until it quits, and
 * read what the windows' recorders kept. The key states and the current cursor belong to the
 * process and not to a test, so what a test changes in them has to be put back.
 */
#include "Platform/Window/ClickCounter.h"
#include "Platform/Window/CurrentCursor.h"
#include "Platform/Window/CursorGlyph.h"
#include "Platform/Window/MessageLoop.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/WheelAccumulator.h"
#include "tests/Platform/Window/Recorder.h"

#include "tests/Platform/Window/KeyStates.h"

#include <gtest/gtest.h>

namespace Platform::Window {
namespace {

// One button press and the answer the counter must give for it.
struct Press {
    uint32_t button;
    uint32_t time;
    Point point;
    bool doubleClick;
};

TEST(ClickCounter, ASecondPressOfTheSameButtonSoonAndCloseIsADoubleClickAndThePressAfterItPlain) {
    // The rows stand on the limits. 1000 to 1500 still makes a pair, 1501 is too late; two pixels
    // off on both axes still counts, three do not. A press that made a double click starts no new
    // pair, so 1600 is plain, while the late press at 1501 does start one, so 1900 is double. A
    // press of another button in between breaks the pair.
    const std::vector<std::vector<Press>> runs = {
        {{1, 1000, {10, 10}, false}, {1, 1500, {12, 8}, true}, {1, 1600, {12, 8}, false}},
        {{1, 1000, {10, 10}, false}, {1, 1501, {10, 10}, false}, {1, 1900, {10, 10}, true}},
        {{1, 1000, {10, 10}, false}, {1, 1100, {13, 10}, false}, {1, 1200, {13, 7}, false}},
        {{1, 1000, {10, 10}, false}, {3, 1100, {10, 10}, false}, {1, 1200, {10, 10}, false}},
        // The server's clock wraps.
        {{2, 0xFFFFFF00u, {0, 0}, false}, {2, 0x00000010u, {0, 0}, true}},
    };
    for (size_t run = 0; run < runs.size(); ++run) {
        // A counter of its own for each run, so no press pairs with one of the run before.
        ClickCounter clicks;
        for (size_t press = 0; press < runs[run].size(); ++press) {
            const Press& p = runs[run][press];
            EXPECT_EQ(clicks.IsDoubleClick(p.button, p.time, p.point), p.doubleClick)
                << "run " << run << ", press " << press;
        }
    }
}

struct WheelCase {
    bool horizontal;
    std::vector<int32_t> deltas;
    std::vector<std::optional<WheelCode>> codes;
    // What must be left over after the last delta, with its sign.
    int32_t remainder;
};

TEST(WheelAccumulator, WholeNotchesMakeOneCallWhateverTheirNumber) {
    using enum WheelCode;
    // A notch is 120. Three times 40 give their code only with the third delta; 360 is three
    // notches but one code. After -120, the delta -250 holds two notches and leaves -10. 100 - 40
    // - 200 is -140, one notch toward and -20 left. In the last row -30000 is exactly 250 notches,
    // and 32767 is 273 notches and 7.
    const WheelCase cases[] = {
        {false, {40, 40, 40}, {std::nullopt, std::nullopt, Away}, 0},
        {false, {360}, {Away}, 0},
        {false, {-120, -250}, {Toward, Toward}, -10},
        {false, {100, -40, -200}, {std::nullopt, std::nullopt, Toward}, -20},
        {true, {120, -120, 60}, {Right, Left, std::nullopt}, 60},
        {true, {-30000, 32767}, {Left, Right}, 7},
    };
    for (const WheelCase& test : cases) {
        WheelAccumulator wheel(test.horizontal);
        std::vector<std::optional<WheelCode>> codes;
        for (const int32_t delta : test.deltas)
            codes.push_back(wheel.Add(delta));
        EXPECT_EQ(codes, test.codes) << testing::PrintToString(test.deltas);
        EXPECT_EQ(wheel.GetRemainder(), test.remainder) << testing::PrintToString(test.deltas);
    }
}

TEST(CursorGlyph, EachCursorHandleHasItsGlyph) {
    const std::pair<uintptr_t, const char*> cases[] = {
        {32512, "left_ptr"},
        {32513, "xterm"},
        {32514, "watch"},
        {32515, "crosshair"},
        {32516, "sb_up_arrow"},
        {32642, "bottom_right_corner"},
        {32643, "bottom_left_corner"},
        {32644, "sb_h_double_arrow"},
        {32645, "sb_v_double_arrow"},
        {32646, "fleur"},
        {32648, "X_cursor"},
        {32649, "hand2"},
        {32650, "watch"},
        {32651, "question_arrow"},
        {102, "fleur"},
        {103, "plus"},
    };
    for (const auto& [cursor, name] : cases) {
        const std::optional<CursorGlyph> glyph = CursorGlyphFor(cursor);
        // Stops here on a missing glyph, since the next line reads through the optional.
        ASSERT_TRUE(glyph) << cursor;
        EXPECT_STREQ(glyph->name, name) << cursor;
    }
    EXPECT_FALSE(CursorGlyphFor(0));
    // A number between two listed ones gets no glyph either; there is no fallback.
    EXPECT_FALSE(CursorGlyphFor(32517));
}

struct MouseTest : testing::Test {
    TwinWindowSystem twin;
    // Built on the twin, so it has to stay declared after it.
    MessageLoop loop{twin};
    Recorder first;
    Recorder second;
    WindowId one = 0;
    WindowId two = 0;

    void SetUp() override {
        one = twin.CreateWindow({"Test", "one", {0, 0, 100, 100}, 0, 0, false, false});
        two = twin.CreateWindow({"Test", "two", {200, 0, 100, 100}, 0, 0, false, false});
        loop.AddWindow(one, first);
        loop.AddWindow(two, second);
    }
    void TearDown() override { ReleaseAllKeys(); }
    // The callback quits at its first call. The tests count on the queued input having been
    // handled by then.
    void Run() {
        loop.Run([this](int) {
            loop.PostQuit(0);
            return false;
        });
    }
};

// A quick click: the press and its release are both queued before the loop runs. The press's handler takes
// the capture; the release still finds it, and each sees the left button as of itself.
TEST_F(MouseTest, APressAndReleaseQueuedTogetherKeepTheCaptureForTheRelease) {
    std::vector<std::pair<WindowId, bool>> seen;
    first.then = [&](const Message& message) {
        // Noted before the handler acts, so the press shows the capture as it was before it took
        // it.
        seen.emplace_back(loop.GetCapture(), IsKeyDown(VK_LBUTTON));
        if (message.id == WM_LBUTTONDOWN)
            loop.SetCapture(one);
        if (message.id == WM_LBUTTONUP)
            loop.ReleaseCapture();
    };
    twin.Inject({one, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10)});
    twin.Inject({one, WM_LBUTTONUP, 0, MakeLParam(10, 10)});
    Run();
    // The press, the release and the loss of the capture. The handler adds to both lists for each
    // message, so this also guards the indexes into seen.
    ASSERT_EQ(first.messages.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(WindowId{0}, true));
    EXPECT_EQ(seen[1], std::make_pair(one, false));
    EXPECT_EQ(first.messages[2], (Message{one, WM_CAPTURECHANGED, 0, 0}));
    EXPECT_EQ(loop.GetCapture(), 0u);
}

// A press inside released outside: the release comes with its point outside, then giving up the capture tells
// its loss, in that order.
TEST_F(MouseTest, AReleaseOutsideComesFirstThenTheLossOfTheCapture) {
    first.then = [&](const Message& message) {
        if (message.id == WM_LBUTTONDOWN)
            loop.SetCapture(one);
        if (message.id == WM_LBUTTONUP)
            loop.ReleaseCapture();
    };
    twin.Inject({one, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10)});
    // The window is 100 by 100, so this point is outside on both axes, with a negative y that must
    // survive the packing.
    twin.Inject({one, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(150, -20)});
    twin.Inject({one, WM_LBUTTONUP, 0, MakeLParam(150, -20)});
    Run();
    ASSERT_EQ(first.messages.size(), 4u);
    EXPECT_EQ(first.messages[2], (Message{one, WM_LBUTTONUP, 0, MakeLParam(150, -20)}));
    EXPECT_EQ(first.messages[3], (Message{one, WM_CAPTURECHANGED, 0, 0}));
}

TEST_F(MouseTest, TheCaptureTakenByAnotherWindowIsToldToTheOneLosingIt) {
    loop.SetCapture(one);
    // Taking the capture again for the window that has it tells nobody.
    loop.SetCapture(one);
    EXPECT_TRUE(first.messages.empty());
    loop.SetCapture(two);
    // There is no Run before this: the loss is told within SetCapture itself, and its lParam names
    // the window that took over.
    EXPECT_EQ(first.messages, (std::vector<Message>{{one, WM_CAPTURECHANGED, 0, static_cast<int64_t>(two)}}));
    EXPECT_EQ(loop.GetCapture(), two);
    loop.DestroyWindow(two);
    EXPECT_EQ(loop.GetCapture(), 0u);
    // A destroyed window loses the capture silently.
    EXPECT_TRUE(second.messages.empty());
    // Nobody has the capture now, so giving it up sends nothing and the count stays at one.
    loop.ReleaseCapture();
    EXPECT_EQ(first.messages.size(), 1u);
}

TEST_F(MouseTest, AReleaseQueuedForAWindowThatIsDestroyedLeavesNoButtonDown) {
    // Destroyed by the press's own handler, with the release already read; then before the release is read.
    twin.Inject({one, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 10)});
    twin.Inject({one, WM_LBUTTONUP, 0, MakeLParam(10, 10)});
    first.then = [&](const Message&) {
        loop.DestroyWindow(one);
    };
    Run();
    // The recorder got only the press, yet the button must read as up: the key state follows the
    // release even when its window is gone.
    EXPECT_FALSE(IsKeyDown(VK_LBUTTON));
    EXPECT_EQ(first.messages.size(), 1u);

    twin.Inject({two, WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(10, 10)});
    Run();
    EXPECT_TRUE(IsKeyDown(VK_RBUTTON));
    twin.Inject({two, WM_RBUTTONUP, 0, MakeLParam(10, 10)});
    // The posted message is handled ahead of the injected release, so the window is already
    // destroyed when the release is read. The two messages counted below are the press and this
    // one.
    loop.Post({two, 0x8000, 0, 0});
    second.then = [&](const Message& message) {
        if (message.id == 0x8000)
            loop.DestroyWindow(two);
    };
    Run();
    EXPECT_FALSE(IsKeyDown(VK_RBUTTON));
    EXPECT_EQ(second.messages.size(), 2u);
}

TEST_F(MouseTest, TheCurrentCursorIsOneForTheProcessAndSetCursorAnswersThePreviousOne) {
    const uintptr_t before = GetCurrentCursor();
    EXPECT_EQ(SetCurrentCursor(twin, one, 32514), before);
    // Setting the cursor that is already current answers that same cursor and sends no second
    // request, as the count of one below shows.
    EXPECT_EQ(SetCurrentCursor(twin, one, 32514), 32514u);
    TwinWindowSystem otherTwin;
    const WindowId other = otherTwin.CreateWindow({"Test", "other", {0, 0, 10, 10}, 0, 0, false, false});
    // The previous cursor was set through the other window system, and is answered here all the
    // same.
    EXPECT_EQ(SetCurrentCursor(otherTwin, other, 32512), 32514u);
    EXPECT_EQ(GetCurrentCursor(), 32512u);
    EXPECT_EQ(twin.GetRequests().back(), "cursor 1 32514");
    EXPECT_EQ(otherTwin.GetRequests().back(), "cursor 1 32512");
    EXPECT_EQ(std::count(twin.GetRequests().begin(), twin.GetRequests().end(), "cursor 1 32514"), 1);
    // Puts back the cursor found at the start, which would otherwise carry over into later tests.
    SetCurrentCursor(twin, one, before);
}

} // namespace
} // namespace Platform::Window
