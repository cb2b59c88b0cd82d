#include "Platform/Window/MessageLoop.h"
#include "Platform/Window/Log.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "tests/Platform/Window/Recorder.h"
#include "tests/Support/Deadline/Deadline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Platform::Window {
namespace {

constexpr uint32_t WM_APP_TEST = 0x8000;

struct LoopTest : testing::Test {
    TwinWindowSystem twin;
    MessageLoop loop{twin};
    Recorder first;
    Recorder second;
    WindowId one = 0;
    WindowId two = 0;
    std::vector<std::string> log;

    void SetUp() override {
        SetLogSink([this](const std::string& line) { log.push_back(line); });
        one = twin.CreateWindow({"Test", "one", {0, 0, 100, 100}, 0, 0, false, false});
        two = twin.CreateWindow({"Test", "two", {0, 0, 100, 100}, 0, 0, false, false});
        loop.AddWindow(one, first);
        loop.AddWindow(two, second);
    }
    void TearDown() override { SetLogSink(nullptr); }

    int RunWithoutIdle() {
        return loop.Run([](int) { return false; });
    }

    // The wait handler's second run sets a timer 40 ms ahead, whose message ends the loop.
    int waitHandlerRuns = 0;
    void EndAtATimerOfTheSecondWaitHandler() {
        loop.SetWaitHandler([this] {
            if (++waitHandlerRuns == 2)
                loop.SetTimer(one, 1, 40);
        });
        first.then = [this](const Message&) {
            loop.PostQuit(0);
        };
    }
};

TEST_F(LoopTest, PostedComeBeforeInputInputBeforePaintAndPaintBeforeADueTimer) {
    loop.SetTimer(one, 1, 33);
    twin.Advance(50);
    twin.Inject({one, WM_MOUSEMOVE, 0, MakeLParam(3, 4)});
    loop.Invalidate(one, {0, 0, 10, 10});
    loop.Post({one, WM_APP_TEST, 0, 0});
    first.then = [&](const Message& message) {
        if (message.id == WM_TIMER)
            loop.PostQuit(3);
    };
    EXPECT_EQ(RunWithoutIdle(), 3);
    EXPECT_EQ(first.Ids(), (std::vector<uint32_t>{WM_APP_TEST, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

TEST_F(LoopTest, QuitWaitsForTheMessagesPostedBeforeItButNotForInput) {
    twin.Inject({one, WM_MOUSEMOVE, 0, 0});
    loop.Post({one, WM_CLOSE, 0, 0});
    loop.PostQuit(0);
    EXPECT_EQ(RunWithoutIdle(), 0);
    EXPECT_EQ(first.Ids(), std::vector<uint32_t>{WM_CLOSE});
}

// Idle passes of 10 s with the 33 ms timer: one period per tick, three passes each (the handler wants more
// until its third); a paint and a move to the same place start none.
TEST_F(LoopTest, TheTimerGivesAboutThirtyIdlePeriodsASecondOfAtMostThreePasses) {
    const auto periodsOf10Seconds = [&](bool withPaintAndMoves) {
        TwinWindowSystem system;
        MessageLoop idleLoop(system);
        Recorder handler;
        const WindowId window = system.CreateWindow({"Test", "idle", {0, 0, 100, 100}, 0, 0, false, false});
        idleLoop.AddWindow(window, handler);
        idleLoop.SetTimer(window, 1, 33);
        if (withPaintAndMoves) {
            system.At(5000, [&] { system.Inject({window, WM_MOUSEMOVE, 0, MakeLParam(7, 7)}); });
            system.At(5001, [&] { system.Inject({window, WM_MOUSEMOVE, 0, MakeLParam(7, 7)}); });
            system.At(5002, [&] { idleLoop.Invalidate(window, {0, 0, 5, 5}); });
        }
        system.At(10000, [&] { idleLoop.PostQuit(0); });
        std::vector<int> passes;
        idleLoop.Run([&](int count) {
            if (count == 0)
                passes.push_back(0);
            ++passes.back();
            return count < 2;
        });
        for (int perPeriod : passes)
            EXPECT_EQ(perPeriod, 3);
        return passes.size();
    };
    const size_t quiet = periodsOf10Seconds(false);
    EXPECT_GE(quiet, 295u);
    EXPECT_LE(quiet, 310u);
    // Only the first move, to a new place, starts a period.
    EXPECT_EQ(periodsOf10Seconds(true), quiet + 1);
}

// With nothing to do and no timer the loop sleeps in one wait; a wake from another thread ends that wait
// and starts no idle period: the wait handler runs again, and the timer it sets then ends the next wait.
TEST_F(LoopTest, ALoopWithNothingToDoSleepsUntilAnotherThreadWakesIt) {
    twin.SetSleepPatience(TestSupport::kPatience);
    std::jthread waker([&] {
        TestSupport::WaitUntil([&] { return twin.IsAsleep(); });
        loop.Wake();
    });
    EndAtATimerOfTheSecondWaitHandler();
    int periods = 0;
    loop.Run([&](int count) {
        periods += count == 0;
        return false;
    });
    EXPECT_EQ(periods, 1) << "the first only";
    EXPECT_EQ(waitHandlerRuns, 2);
    EXPECT_EQ(twin.GetWaitCount(), 2);
    EXPECT_EQ(twin.Now(), 40u);
}

// Two wakes that come before the loop takes them end one wait, not two. (Raised while the loop sleeps, the
// second may come after the loop took the first, which is a wake of its own.)
TEST_F(LoopTest, TwoWakesBeforeTheLoopTakesThemEndOneWait) {
    std::jthread([&] {
        loop.Wake();
        loop.Wake();
    }).join();
    EndAtATimerOfTheSecondWaitHandler();
    RunWithoutIdle();
    EXPECT_EQ(waitHandlerRuns, 2);
    EXPECT_EQ(twin.GetWaitCount(), 2) << "each wake ended a wait";
    EXPECT_EQ(twin.Now(), 40u);
}

// What the wait handler makes due is done instead of the wait: here a timer due at once.
TEST_F(LoopTest, ATimerTheWaitHandlerMakesDueAtOnceComesWithoutAWait) {
    loop.SetWaitHandler([&] { loop.SetTimer(one, 1, 40, 0); });
    first.then = [&](const Message&) {
        loop.PostQuit(0);
    };
    RunWithoutIdle();
    EXPECT_EQ(first.Ids(), std::vector<uint32_t>{WM_TIMER});
    EXPECT_EQ(twin.GetWaitCount(), 0);
}

// The wait handler runs just before every wait, and the timers it sets or kills count for that wait: a timer
// kept for the first wait only ends it once, and the next wait lasts until the scheduled quit.
TEST_F(LoopTest, TheWaitHandlerDecidesTheTimersOfTheWaitAfterIt) {
    std::vector<uint32_t> waitsAt;
    loop.SetWaitHandler([&] {
        waitsAt.push_back(twin.Now());
        if (waitsAt.size() == 1)
            loop.SetTimer(one, 1, 40);
        else
            loop.KillTimer(one, 1);
    });
    twin.At(1000, [&] { loop.PostQuit(0); });
    RunWithoutIdle();
    EXPECT_EQ(waitsAt, (std::vector<uint32_t>{0, 40}));
    EXPECT_EQ(first.Ids(), std::vector<uint32_t>{WM_TIMER});
    EXPECT_EQ(twin.Now(), 1000u);
}

TEST_F(LoopTest, ATimerLateByPeriodsComesOnceAndKeepsItsBeat) {
    loop.SetTimer(one, 1, 33);
    twin.Advance(100);
    std::vector<uint32_t> times;
    first.then = [&](const Message& message) {
        times.push_back(twin.Now());
        if (times.size() == 3)
            loop.PostQuit(0);
        EXPECT_EQ(message.wParam, 1u);
    };
    RunWithoutIdle();
    EXPECT_EQ(times, (std::vector<uint32_t>{100, 132, 165}));
}

TEST_F(LoopTest, ARunOfMovesToOneWindowCountsAsItsLast) {
    twin.Inject({one, WM_MOUSEMOVE, 0, MakeLParam(1, 1)});
    twin.Inject({one, WM_MOUSEMOVE, 0, MakeLParam(2, 2)});
    twin.Inject({one, WM_MOUSEMOVE, 0, MakeLParam(3, 3)});
    twin.Inject({two, WM_MOUSEMOVE, 0, MakeLParam(4, 4)});
    twin.Inject({one, WM_MOUSEMOVE, 0, MakeLParam(5, 5)});
    twin.At(1, [&] { loop.PostQuit(0); });
    RunWithoutIdle();
    ASSERT_EQ(first.messages.size(), 2u);
    EXPECT_EQ(first.messages[0].lParam, MakeLParam(3, 3));
    EXPECT_EQ(first.messages[1].lParam, MakeLParam(5, 5));
    ASSERT_EQ(second.messages.size(), 1u);
}

TEST_F(LoopTest, ADestroyedWindowGetsNothingMoreAndIsDestroyedOnce) {
    loop.Post({one, WM_APP_TEST, 0, 0});
    twin.Inject({one, WM_MOUSEMOVE, 0, 0});
    loop.Invalidate(one, {0, 0, 5, 5});
    loop.SetTimer(one, 1, 10);
    loop.DestroyWindow(one);
    loop.DestroyWindow(one);
    twin.At(50, [&] { loop.PostQuit(0); });
    RunWithoutIdle();
    EXPECT_TRUE(first.messages.empty());
    EXPECT_EQ(
        std::count(twin.GetRequests().begin(), twin.GetRequests().end(), "destroy " + std::to_string(one)),
        1);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("destroyed already"), std::string::npos) << log[0];
}

TEST_F(LoopTest, APaintThatDoesNotReadItsAreaIsNotAskedAgain) {
    loop.Invalidate(one, {0, 0, 5, 5});
    twin.At(100, [&] { loop.PostQuit(0); });
    RunWithoutIdle();
    EXPECT_EQ(first.Ids(), std::vector<uint32_t>{WM_PAINT});
}

TEST_F(LoopTest, TheUpdateAreaIsTheBoxAroundWhatWasInvalidatedAndExposed) {
    loop.Invalidate(one, {10, 10, 5, 5});
    twin.InjectExpose(one, {30, 0, 10, 10});
    Rect painted;
    first.then = [&](const Message& message) {
        if (message.id == WM_PAINT) {
            painted = loop.TakeUpdateRect(one);
            loop.PostQuit(0);
        }
    };
    RunWithoutIdle();
    EXPECT_EQ(painted, (Rect{10, 0, 30, 15}));
}

TEST_F(LoopTest, AModalLoopDropsInputToItsOwnerAndEndsWithItsResult) {
    second.then = [&](const Message& message) {
        if (message.id == WM_APP_TEST)
            loop.EndModal(two, 42);
    };
    twin.Inject({one, WM_MOUSEMOVE, 0, MakeLParam(1, 1)});
    twin.Inject({two, WM_MOUSEMOVE, 0, MakeLParam(2, 2)});
    twin.At(10, [&] { loop.Post({two, WM_APP_TEST, 0, 0}); });
    int kicks = 0;
    EXPECT_EQ(loop.RunModal(two, one, [&](int) { return ++kicks, false; }), 42);
    EXPECT_TRUE(first.messages.empty());
    EXPECT_EQ(second.Ids(), (std::vector<uint32_t>{WM_MOUSEMOVE, WM_APP_TEST}));
    EXPECT_GT(kicks, 0);
    EXPECT_TRUE(loop.IsEnabled(one));
    EXPECT_FALSE(loop.IsModal(two));
}

// The dialogs of the modal loops that run go up from the outermost, so that the innermost lies on top; the
// focus goes to it when it is the program's own window, and a dialog of the desktop's is raised by its
// process.
TEST_F(LoopTest, TheOpenDialogsAreRaisedOutermostFirst) {
    struct Case {
        const char* inner;
        int innerProcess;
        std::vector<std::string> raised;
    };
    const Case cases[] = {
        {"the desktop's dialog", 4321, {"top 2", "top process 4321"}},
        {"the program's window", 0, {"top 2", "top 1", "focus 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        EXPECT_FALSE(loop.BringDialogsToTop()) << "no modal loop runs";
        int dialogEnd[2];
        ASSERT_EQ(::pipe(dialogEnd), 0);
        std::vector<std::string> raised;
        twin.At(twin.Now() + 10, [&] {
            const std::size_t before = twin.GetRequests().size();
            EXPECT_TRUE(loop.BringDialogsToTop());
            raised.assign(twin.GetRequests().begin() + static_cast<std::ptrdiff_t>(before),
                          twin.GetRequests().end());
            if (c.innerProcess != 0) {
                EXPECT_EQ(::write(dialogEnd[1], "x", 1), 1);
            } else {
                loop.EndModal(one, 1);
            }
        });
        twin.At(twin.Now() + 5, [&] {
            if (c.innerProcess != 0) {
                EXPECT_TRUE(loop.RunDialog(two, dialogEnd[0], c.innerProcess, [] { return true; }));
            } else {
                EXPECT_EQ(loop.RunModal(one, two, [](int) { return false; }), 1);
            }
            loop.EndModal(two, 2);
        });
        EXPECT_EQ(loop.RunModal(two, 0, [](int) { return false; }), 2);
        EXPECT_EQ(raised, c.raised);
        ::close(dialogEnd[0]);
        ::close(dialogEnd[1]);
    }
}

// A handler that throws out of a modal loop, which the framework catches to show a box over the windows,
// leaves the owner enabled, no modal loop behind (nothing left to raise) and the dialog's descriptor no
// longer served.
TEST_F(LoopTest, AnExceptionOutOfAModalLoopLeavesTheOwnerEnabledAndNoModalBehind) {
    for (const bool desktopDialog : {false, true}) {
        SCOPED_TRACE(desktopDialog ? "the desktop's dialog" : "the program's window");
        int dialogEnd[2];
        ASSERT_EQ(::pipe(dialogEnd), 0);
        Recorder thrower;
        const WindowId throwing =
            twin.CreateWindow({"Test", "thrower", {0, 0, 100, 100}, 0, 0, false, false});
        loop.AddWindow(throwing, thrower);
        thrower.then = [](const Message& message) {
            if (message.id == WM_APP_TEST)
                throw std::runtime_error("from a handler");
        };
        loop.Post({throwing, WM_APP_TEST, 0, 0});
        int steps = 0;
        // Were the descriptor still served, its end would be read into a frame that is gone.
        const std::function<bool()> step = [&] {
            ++steps;
            loop.PostQuit(0);
            return false;
        };
        EXPECT_THROW(desktopDialog ? loop.RunDialog(one, dialogEnd[0], 4321, step)
                                   : loop.RunModal(two, one, [](int) { return false; }) != 0,
                     std::runtime_error);
        EXPECT_TRUE(loop.IsEnabled(one));
        EXPECT_FALSE(loop.IsModal(two));
        EXPECT_FALSE(loop.BringDialogsToTop()) << "a modal loop that ended is still listed";
        EXPECT_EQ(::write(dialogEnd[1], "x", 1), 1);
        twin.At(twin.Now() + 5, [&] { loop.PostQuit(0); });
        EXPECT_EQ(RunWithoutIdle(), 0);
        EXPECT_EQ(steps, 0) << "the dialog's descriptor is still served";
        loop.DestroyWindow(throwing);
        ::close(dialogEnd[0]);
        ::close(dialogEnd[1]);
    }
}

// A dialog whose end was read while a later dialog's loop ran (the later one opened from a handler
// meanwhile) is not polled again: its descriptor stays readable, and serving it again and again would keep
// the later loop from ever sleeping.
TEST_F(LoopTest, ADialogWhoseEndWasReadIsNotPolledWhileALaterDialogRuns) {
    int earlier[2];
    int later[2];
    ASSERT_EQ(::pipe(earlier), 0);
    ASSERT_EQ(::pipe(later), 0);
    int earlierSteps = 0;
    bool laterAnswered = false;
    twin.At(10, [&] {
        twin.At(20, [&] { EXPECT_EQ(::write(earlier[1], "x", 1), 1); });
        twin.At(100, [&] { EXPECT_EQ(::write(later[1], "y", 1), 1); });
        laterAnswered = loop.RunDialog(one, later[0], 2, [] { return true; });
    });
    // The answer is read but left in the pipe, as the end of a process stays readable; a step that kept
    // being called ends the later dialog itself, so that a fault fails the test rather than hangs it.
    EXPECT_TRUE(loop.RunDialog(one, earlier[0], 1, [&] {
        if (++earlierSteps == 50) {
            EXPECT_EQ(::write(later[1], "y", 1), 1);
        }
        return true;
    }));
    EXPECT_TRUE(laterAnswered);
    EXPECT_EQ(earlierSteps, 1);
    for (const int descriptor : {earlier[0], earlier[1], later[0], later[1]})
        ::close(descriptor);
}

// A dialog of the desktop's is waited for in a modal loop: the owner is disabled and its paints, timers and
// the loop's other descriptors are served meanwhile; a click on the owner, and the focus given to it, raise
// the dialog; the loop ends once the dialog's descriptor reads its answer, and a quit ends the wait
// unanswered.
TEST_F(LoopTest, ADialogIsWaitedForInAModalLoopThatServesTheOwner) {
    int ends[2];
    int other[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::pipe(other), 0);
    bool otherServed = false;
    loop.AddDescriptor(other[0], [&] {
        char byte = 0;
        otherServed = ::read(other[0], &byte, 1) == 1;
    });
    loop.SetTimer(one, 1, 33);
    std::vector<std::string> raised;
    twin.At(10, [&] { loop.Invalidate(one, {0, 0, 10, 10}); });
    twin.At(20, [&] { EXPECT_EQ(::write(other[1], "x", 1), 1); });
    twin.At(30, [&] {
        twin.Inject({one, WM_LBUTTONDOWN, 0, 0});
        twin.Inject({one, WM_LBUTTONUP, 0, 0});
    });
    twin.At(35, [&] { twin.Inject({one, WM_SETFOCUS, 0, 0}); });
    twin.At(40, [&] {
        for (const std::string& request : twin.GetRequests())
            if (request.rfind("top", 0) == 0)
                raised.push_back(request);
        EXPECT_FALSE(loop.IsEnabled(one));
        EXPECT_EQ(::write(ends[1], "y", 1), 1);
    });
    int steps = 0;
    EXPECT_TRUE(loop.RunDialog(one, ends[0], 4321, [&] { return ++steps == 1; }));
    EXPECT_TRUE(loop.IsEnabled(one));
    EXPECT_TRUE(otherServed);
    EXPECT_EQ(raised, (std::vector<std::string>{"top process 4321", "top process 4321"}));
    const std::vector<uint32_t> ids = first.Ids();
    EXPECT_NE(std::find(ids.begin(), ids.end(), WM_PAINT), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), WM_TIMER), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), WM_LBUTTONDOWN), ids.end())
        << "the disabled owner took a click";

    int quiet[2];
    ASSERT_EQ(::pipe(quiet), 0);
    twin.At(twin.Now() + 5, [&] { loop.PostQuit(6); });
    EXPECT_FALSE(loop.RunDialog(one, quiet[0], 4321, [] { return true; }));
    EXPECT_TRUE(loop.IsEnabled(one));
    EXPECT_EQ(RunWithoutIdle(), 6);
    for (const int descriptor : {ends[0], ends[1], other[0], other[1], quiet[0], quiet[1]})
        ::close(descriptor);
}

// The dialog's windows are the owner's while the loop waits for it, and no longer once the wait ended,
// answered or by a quit.
TEST_F(LoopTest, ADialogsWindowsAreTheOwnersWhileTheLoopWaitsForIt) {
    const auto owners = [&] {
        std::vector<std::string> found;
        std::copy_if(twin.GetRequests().begin(), twin.GetRequests().end(), std::back_inserter(found),
                     [](const std::string& request) { return request.rfind("owner", 0) == 0; });
        return found;
    };
    const std::string owned = "owner of process 4321 " + std::to_string(one);
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "a quit");
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        std::vector<std::string> expected = owners();
        std::vector<std::string> during;
        twin.At(twin.Now() + 5, [&] {
            during = owners();
            if (answered) {
                EXPECT_EQ(::write(ends[1], "y", 1), 1);
            } else {
                loop.PostQuit(3);
            }
        });
        EXPECT_EQ(loop.RunDialog(one, ends[0], 4321, [] { return true; }), answered);
        expected.push_back(owned);
        EXPECT_EQ(during, expected);
        expected.push_back("owner of process 4321 0");
        EXPECT_EQ(owners(), expected);
        if (!answered) {
            EXPECT_EQ(RunWithoutIdle(), 3);
        }
        ::close(ends[0]);
        ::close(ends[1]);
    }
}

TEST_F(LoopTest, AQuitInAModalLoopEndsItAndThenTheOuterLoop) {
    loop.PostQuit(9);
    EXPECT_EQ(loop.RunModal(two, one, [](int) { return false; }), -1);
    EXPECT_EQ(RunWithoutIdle(), 9);
}

TEST_F(LoopTest, ALostDisplayEndsTheLoop) {
    loop.SetTimer(one, 1, 33);
    twin.At(100, [&] { twin.LoseDisplay(); });
    EXPECT_EQ(loop.Run([](int) { return false; }), -1);
    EXPECT_TRUE(twin.IsGone());
    ASSERT_EQ(log.size(), 1u);
}

// The server ends with no timer running, found by the loop's look at what arrived just before it would sleep
// (after its last idle pass, or after the wait handler): the loop ends instead of sleeping for ever (the twin
// throws on such a wait).
TEST_F(LoopTest, ALossFoundInTheLastLookBeforeTheWaitEndsTheLoop) {
    const struct {
        const char* lostIn;
        bool idlePass;
    } cases[] = {{"the last idle pass", true}, {"the wait handler", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lostIn);
        TwinWindowSystem system;
        MessageLoop sleeper(system);
        if (!c.idlePass)
            sleeper.SetWaitHandler([&] { system.LoseDisplayAtNextLook(); });
        const MessageLoop::IdleHandler lastPass = [&](int) {
            if (c.idlePass)
                system.LoseDisplayAtNextLook();
            return false;
        };
        EXPECT_EQ(sleeper.Run(lastPass), -1);
        EXPECT_TRUE(system.IsGone());
        EXPECT_EQ(system.GetWaitCount(), 0);
    }
}

TEST_F(LoopTest, ANewClientAreaComesBackAsSizeAndMoveMessages) {
    twin.SetClientArea(one, {5, 6, 200, 100});
    twin.At(1, [&] { loop.PostQuit(0); });
    RunWithoutIdle();
    EXPECT_EQ(first.messages, (std::vector<Message>{{one, WM_SIZE, SIZE_RESTORED, MakeLParam(200, 100)},
                                                    {one, WM_MOVE, 0, MakeLParam(5, 6)}}));
}

TEST_F(LoopTest, TheFocusMovesWithMessagesToBothWindows) {
    twin.SetFocus(one);
    twin.SetFocus(two);
    twin.At(1, [&] { loop.PostQuit(0); });
    RunWithoutIdle();
    EXPECT_EQ(first.Ids(), (std::vector<uint32_t>{WM_SETFOCUS, WM_KILLFOCUS}));
    EXPECT_EQ(second.Ids(), std::vector<uint32_t>{WM_SETFOCUS});
    EXPECT_TRUE(twin.HasFocus(two));
    EXPECT_FALSE(twin.HasFocus(one));
}

TEST_F(LoopTest, AReadableDescriptorIsCalledBackAsInput) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    loop.SetTimer(one, 1, 33);
    int calls = 0;
    loop.AddDescriptor(ends[0], [&] {
        char byte;
        EXPECT_EQ(read(ends[0], &byte, 1), 1);
        ++calls;
        loop.PostQuit(0);
    });
    RunWithoutIdle();
    EXPECT_EQ(calls, 1);
    loop.RemoveDescriptor(ends[0]);
    close(ends[0]);
    close(ends[1]);
}

} // namespace
} // namespace Platform::Window
