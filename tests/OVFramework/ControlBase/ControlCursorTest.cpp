/*
 * A test control named child gets cursors and conditions, and the calls that reach the fake
 * services are compared with what should have been forwarded. The tests set the pointer and
 * capture flags on the control directly and then call UpdateConditions, so no mouse message is
 * involved. The fake services hold the current cursor and a log of calls. Reading the log empties
 * it, so each expectation covers only what happened since the one before.
 */
#include "ConditionsTestBed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

class ControlCursorTest : public ::testing::Test {
protected:
    ControlCursorTest() {
        // The window is already shown when this body runs, since members are initialised first.
        // Taking the calls here drops what showing it logged, and 9 becomes the cursor to be
        // restored.
        bed.services.cursor = kPrevious;
        bed.services.TakeCalls();
    }

    // The cursors the services were given since the last look.
    std::vector<std::string> CursorCalls() {
        std::vector<std::string> cursors;
        for (const std::string& call : bed.services.TakeCalls()) {
            if (call.starts_with("SetCursor("))
                cursors.push_back(call);
        }
        return cursors;
    }

    void Move(bool over) {
        child.m_pointerOver = over;
        child.UpdateConditions();
    }

    void Capture(bool capture) {
        child.m_capture = capture;
        child.UpdateConditions();
    }

    static constexpr uintptr_t kPrevious = 9;
    ConditionsTestBed bed;
    RCPtr<LControl> main = bed.ShowMain();
    // The reference points into the tree of main, so it has to be declared after it.
    ConditionsControl& child = ConditionsTestBed::Find(main, u"child");
};

using Calls = std::vector<std::string>;

TEST_F(ControlCursorTest, AnOwnCursorShowsWhileThePointerIsOverTheControlAndThePreviousOneComesBack) {
    child.SetCursor(42);
    EXPECT_EQ(CursorCalls(), Calls{}) << "the pointer is elsewhere";
    Move(true);
    EXPECT_EQ(CursorCalls(), Calls{"SetCursor(42)"});
    Move(false);
    EXPECT_EQ(CursorCalls(), Calls{"SetCursor(9)"});
}

TEST_F(ControlCursorTest, WhileTheControlHoldsTheCaptureItKeepsItsCursor) {
    child.SetCursor(42);
    Move(true);
    Capture(true);
    EXPECT_EQ(CursorCalls(), Calls{"SetCursor(42)"});
    Move(false);
    Move(true);
    Move(false);
    EXPECT_EQ(CursorCalls(), Calls{}) << "leaving and coming back during the capture keep it";
    Capture(false);
    EXPECT_EQ(CursorCalls(), Calls{"SetCursor(9)"}) << "the end of the capture outside restores it";

    Move(true);
    Capture(true);
    Capture(false);
    EXPECT_EQ(CursorCalls(), Calls{"SetCursor(42)"}) << "the end of a capture over the control keeps it";
}

TEST_F(ControlCursorTest, ACursorSetWhileThePointerIsOverShowsAtOnceAndTheFirstPreviousOneStays) {
    Move(true);
    child.SetCursor(42);
    child.SetCursor(43);
    child.SetCursor(43);
    // Three sets give two calls because the repeated 43 is not forwarded. The cursor that comes
    // back below is 9 and not 42, so a later set must not replace the remembered one.
    EXPECT_EQ(CursorCalls(), (Calls{"SetCursor(42)", "SetCursor(43)"}));
    Move(false);
    EXPECT_EQ(CursorCalls(), Calls{"SetCursor(9)"});
}

TEST_F(ControlCursorTest, TheRootWindowTurnsCursor0IntoTheArrowAndDoesNothingWithoutServices) {
    // SetCursor returns the cursor it replaces: first 9, then the arrow that 0 was turned into.
    const auto arrow = reinterpret_cast<uintptr_t>(kCursorDefaultArrow);
    EXPECT_EQ(bed.window->SetCursor(0), kPrevious);
    EXPECT_EQ(bed.services.cursor, arrow);
    ASSERT_EQ(bed.application.cursorsAsked.size(), 1u);
    EXPECT_EQ(std::u16string_view(bed.application.cursorsAsked[0]), u"UI_CURSOR_ARROW");
    EXPECT_EQ(bed.window->SetCursor(5), arrow);
    EXPECT_EQ(bed.services.cursor, 5u);

    bed.services.TakeCalls();
    bed.window->DetachServices();
    // Detached, the window answers 0 and forwards nothing, also when the request comes from a
    // control under the pointer.
    EXPECT_EQ(bed.window->SetCursor(7), 0u);
    Move(true);
    child.SetCursor(42);
    EXPECT_EQ(bed.services.TakeCalls(), Calls{});
}

} // namespace
} // namespace OV
