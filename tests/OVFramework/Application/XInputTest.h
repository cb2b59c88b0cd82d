#pragma once

#include "tests/OVFramework/Application/MainWindowX11Fixture.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>
// After the test framework: Xlib's macros would break its headers.
#include "tests/Support/XClient.h"

#include <X11/extensions/XTest.h>

namespace OV::Testing {

// A whole run of a scripted application on the tests' X server, its main window driven through XTest from a
// connection of the test's own.
struct XInputTest : MainWindowX11Fixture {
    void SetUp() override {
        MainWindowX11Fixture::SetUp();
        if (!look)
            return;
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(look, &event, &error, &major, &minor))
            GTEST_SKIP() << "the X server has no XTest";
        // The window opens with the pointer away from it.
        MoveTo(1000, 700);
        XSync(look, False);
    }
    void TearDown() override {
        if (look)
            ReleaseHeldKeys();
        MainWindowX11Fixture::TearDown();
    }
    // The server is shared by the test program: a test that failed half-way leaves no key down.
    void ReleaseHeldKeys() {
        char keymap[32] = {};
        XQueryKeymap(look, keymap);
        for (unsigned keycode = 8; keycode < 256; ++keycode)
            if (keymap[keycode / 8] & (1 << (keycode % 8)))
                XTestFakeKeyEvent(look, keycode, False, CurrentTime);
    }

    void Key(KeySym keysym, bool press) {
        XTestFakeKeyEvent(look, XKeysymToKeycode(look, keysym), press, CurrentTime);
    }
    void Type(std::initializer_list<KeySym> chord) {
        for (const KeySym keysym : chord)
            Key(keysym, true);
        for (auto keysym = std::rbegin(chord); keysym != std::rend(chord); ++keysym)
            Key(*keysym, false);
    }
    // A key code without symbols, 0 when there is none.
    ::KeyCode SpareKeycode() {
        int first = 0, last = 0, perKeycode = 0;
        XDisplayKeycodes(look, &first, &last);
        KeySym* symbols =
            XGetKeyboardMapping(look, static_cast<::KeyCode>(first), last - first + 1, &perKeycode);
        ::KeyCode found = 0;
        for (int keycode = last; keycode >= first && found == 0; --keycode)
            if (std::all_of(symbols + (keycode - first) * perKeycode,
                            symbols + (keycode - first + 1) * perKeycode,
                            [](KeySym symbol) { return symbol == NoSymbol; }))
                found = static_cast<::KeyCode>(keycode);
        XFree(symbols);
        return found;
    }
    void MoveTo(int x, int y) { XTestFakeMotionEvent(look, DefaultScreen(look), x, y, CurrentTime); }
    void Button(unsigned button, bool press) { XTestFakeButtonEvent(look, button, press, CurrentTime); }
    void Click(unsigned button) {
        Button(button, true);
        Button(button, false);
    }

    // What the test sends at an idle period, and when the run has handled it. What the program handles brings
    // it the idle period that looks; a step done by the X server or another process, which wake the program
    // for nothing, is looked at every 10 ms.
    struct Step {
        std::function<void(OSWindow&)> send;
        std::function<bool()> done;
        bool doneOutside = false;
    };

    // Runs the process until its window is active and `ready` holds, then each step once the one before it
    // is done; false when the patience ran out first.
    bool RunSteps(ScriptedProcess& process, const std::function<bool(OSWindow&)>& ready,
                  const std::vector<Step>& steps) {
        return RunStepsWhile(
            process, [&](OSWindow& window) { return window.IsActive() && ready(window); }, steps);
    }

    // As RunSteps, each step sent and seen done while `gate` holds for the main window.
    bool RunStepsWhile(ScriptedProcess& process, const std::function<bool(OSWindow&)>& gate,
                       const std::vector<Step>& steps) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + TestSupport::kPatience;
        size_t next = 0;
        bool waiting = false;
        bool ending = false;
        process.app->onFirstPass = [&] {
            OSWindow* window = process.app->GetMainWindow();
            if (ending || !window)
                return;
            // A step the run has done by the time it is sent (nothing for the program to handle) is passed at
            // once: no idle period would come for it.
            while (next < steps.size() && gate(*window)) {
                if (!std::exchange(waiting, true)) {
                    steps[next].send(*window);
                    XSync(look, False);
                }
                if (!steps[next].done())
                    break;
                waiting = false;
                ++next;
            }
            if (next == steps.size() || Clock::now() > deadline) {
                ending = true;
                Post(u"NID_APP_EXIT_REQ");
            } else if (waiting && steps[next].doneOutside) {
                process.app->LookAgainSoon();
            }
        };
        const Ended ended = RunProcess(process);
        EXPECT_EQ(ended.exitCode, 1) << ended.error;
        return next == steps.size();
    }
};

} // namespace OV::Testing
