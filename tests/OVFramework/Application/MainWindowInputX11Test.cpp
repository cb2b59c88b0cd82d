#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/InputParams.h"
#include "tests/OVFramework/Application/XInputTest.h"
#include "tests/Support/Deadline/Deadline.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace OV::Testing {
namespace {

// What the main control heard, in order.
std::vector<std::string> record;

std::string Line(const char* format, auto... values) {
    char line[96];
    std::snprintf(line, sizeof line, format, values...);
    return line;
}

// The main control: opaque everywhere, it takes the focus when the root window gives it and the capture
// with a press, keeps the capture until the window tells its loss, and writes down every input call with
// its parameters (moves left out).
class InputRecorder final : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<InputRecorder>(out, parent, descriptor);
    }

    bool IsTransparentAt(const PointT<int32_t>&) override { return false; }
    OVRESULT SetFocus(bool) override {
        if (const RCPtr<LRootWindow> root = GetRootWindow())
            root->SetFocusControl(RCPtr<LControl>(this));
        focused = true;
        return S_OK;
    }
    int32_t OnMouseEnter() override { return record.push_back("enter"), 0; }
    int32_t OnMouseLeave() override { return record.push_back("leave"), 0; }
    int32_t OnMouseDown(const RCPtr<LMouseButtonParam>& p) override {
        record.push_back(Button("down", *p));
        if (!captured)
            captured = GetRootWindow()->SetCaptureControl(RCPtr<LControl>(this)) == S_OK;
        return 0;
    }
    int32_t OnMouseUp(const RCPtr<LMouseButtonParam>& p) override {
        return record.push_back(Button("up", *p)), 0;
    }
    int32_t OnCaptureLost() override {
        record.push_back("capture lost");
        captured = false;
        GetRootWindow()->ReleaseCaptureControl();
        return 0;
    }
    int32_t OnKeyDown(const RCPtr<LKeyParam>& p) override {
        record.push_back(Line("key %08X %X %X", p->key.keyWord, p->key.sideModifiers, p->key.keyData));
        return 0;
    }
    int32_t OnMouseWheel(const RCPtr<LMouseWheelParam>& p) override { return record.push_back(Wheel(*p)), 0; }
    int32_t OnMouseHWheel(const RCPtr<LMouseWheelParam>& p) override {
        return record.push_back(Wheel(*p)), 0;
    }

    bool focused = false;

private:
    static std::string Button(const char* name, const LMouseButtonParam& p) {
        return Line("%s %d at %d,%d double %d held %d modifiers %d", name, p.button, p.x, p.y, p.doubleClick,
                    p.heldButtons, p.modifiers);
    }
    static std::string Wheel(const LMouseWheelParam& p) {
        return Line("wheel %d at %d,%d modifiers %d", p.wheelCode, p.x, p.y, p.modifiers);
    }

    bool captured = false;
};

// The main window of a whole run, its main control the recorder.
struct MainWindowInputX11Test : XInputTest {
    ::KeyCode spare = 0;

    void SetUp() override {
        record.clear();
        XInputTest::SetUp();
    }
    void TearDown() override {
        record.clear();
        XInputTest::TearDown();
    }

    static std::function<bool()> Lines(size_t count) {
        return [count] {
            return record.size() >= count;
        };
    }

    // The steps start once the recorder has the focus.
    bool RunSteps(ScriptedProcess& process, const std::vector<Step>& steps) {
        return XInputTest::RunSteps(
            process,
            [](OSWindow& window) {
                auto* recorder = dynamic_cast<InputRecorder*>(window.GetRootWindow()->GetRootControl().Get());
                return recorder && recorder->focused;
            },
            steps);
    }
};

RCPtr<LControlFactory> FactoryWithRecorder() {
    RCPtr<LControlFactory> factory = FactoryWithMainControl();
    factory->RegisterControlCreateFunction(u"X", &InputRecorder::Create);
    return factory;
}

// Removes the repeats of a held key after its first: the server's rate decides their number.
void DropLaterRepeats(std::vector<std::string>& lines, const std::string& repeat,
                      const std::string& character) {
    bool first = true;
    for (size_t index = 0; index + 1 < lines.size();) {
        if (lines[index] == repeat && lines[index + 1] == character && !std::exchange(first, false)) {
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index),
                        lines.begin() + static_cast<std::ptrdiff_t>(index) + 2);
            continue;
        }
        ++index;
    }
}

// The main control takes the focus the root window gives it when the window is focused, so keys reach it:
// each key, then its characters. The key beyond the BMP has no virtual key: only its character comes, as two
// UTF-16 units.
TEST_F(MainWindowInputX11Test, TypedKeysReachTheFocusControlAsKeysThenCharacters) {
    ScriptedProcess process(FactoryWithRecorder());
    const auto has = [](const std::string& line) {
        return [line] {
            return std::find(record.begin(), record.end(), line) != record.end();
        };
    };
    const std::vector<Step> steps = {
        {[&](OSWindow&) { Type({XK_a}); }, Lines(3)},
        {[&](OSWindow&) {
             Type({XK_Shift_L, XK_Tab});
         },
         Lines(8)},
        {[&](OSWindow&) {
             Type({XK_Control_L, XK_s});
         },
         Lines(13)},
        // Held until the server repeats it.
        {[&](OSWindow&) { Key(XK_b, true); }, has("key 20420000 0 4001")},
        {[&](OSWindow&) { Key(XK_b, false); }, has("key 00420000 0 C001")},
        {[&](OSWindow&) { Type({XK_Return}); }, has("key 000D0000 0 C001")},
        // A key that types a character beyond the BMP, on a key code the keyboard leaves free.
        {[&](OSWindow&) {
             spare = SpareKeycode();
             KeySym grinning = 0x0101F600;
             XChangeKeyboardMapping(look, spare, 1, &grinning, 1);
             XSync(look, False);
             XTestFakeKeyEvent(look, spare, True, CurrentTime);
             XTestFakeKeyEvent(look, spare, False, CurrentTime);
         },
         // Its own last line: the held key's further repeats, dropped below, may make the count early.
         has("key 0000DE00 0 0")},
    };
    const bool ran = RunSteps(process, steps);
    if (spare != 0) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(look, spare, 1, &none, 1);
        XSync(look, False);
    }
    ASSERT_TRUE(ran) << testing::PrintToString(record);
    DropLaterRepeats(record, "key 20420000 0 4001", "key 00000062 0 0");
    const std::vector<std::string> expected = {
        "key 20410000 0 0",    "key 00000061 0 0",    "key 00410000 0 C001", "key 22100000 1 0",
        "key 22090000 1 0",    "key 02000009 0 0",    "key 02090000 1 C001", "key 00100000 0 C001",
        "key 21110000 4 0",    "key 21530000 4 0",    "key 01000013 0 0",    "key 01530000 4 C001",
        "key 00110000 0 C001", "key 20420000 0 0",    "key 00000062 0 0",    "key 20420000 0 4001",
        "key 00000062 0 0",    "key 00420000 0 C001", "key 200D0000 0 0",    "key 0000000D 0 0",
        "key 000D0000 0 C001", "key 0000D83D 0 0",    "key 0000DE00 0 0",
    };
    EXPECT_EQ(record, expected);
}

// Clicks as a user makes them (the loop sees the press before the release) and sent whole, a double click,
// the wheel up and down, a press inside released outside, then a click while hovering and the pointer's
// leaving.
TEST_F(MainWindowInputX11Test, ClicksWheelsAndAReleaseOutsideReachTheControlWithTheirParameters) {
    ScriptedProcess process(FactoryWithRecorder());
    const auto lost = [] {
        return !record.empty() && record.back() == "capture lost";
    };
    const std::vector<Step> steps = {
        {[&](OSWindow&) { MoveTo(50, 50); }, Lines(1)},
        {[&](OSWindow&) { Button(1, true); }, Lines(2)},
        {[&](OSWindow&) { Button(1, false); }, Lines(3)},
        {[&](OSWindow&) {
             MoveTo(200, 150);
             Click(1);
         },
         Lines(5)},
        {[&](OSWindow&) {
             MoveTo(300, 200);
             Click(1);
             Click(1);
         },
         Lines(9)},
        {[&](OSWindow&) {
             Click(4);
             Click(5);
         },
         Lines(11)},
        {[&](OSWindow&) {
             MoveTo(60, 60);
             Button(1, true);
             MoveTo(500, 400);
             Button(1, false);
         },
         lost},
        // The window holds the capture while hovered, and the control keeps it past a click there; the
        // pointer's leaving ends both.
        {[&](OSWindow&) {
             MoveTo(100, 100);
             Click(1);
         },
         Lines(18)},
        {[&](OSWindow&) { MoveTo(700, 500); }, Lines(20)},
    };
    ASSERT_TRUE(RunSteps(process, steps)) << testing::PrintToString(record);
    const std::vector<std::string> expected = {
        "enter",
        "down 1 at 50,50 double 0 held 1 modifiers 0",
        "up 1 at 50,50 double 0 held 0 modifiers 0",
        "down 1 at 200,150 double 0 held 1 modifiers 0",
        "up 1 at 200,150 double 0 held 0 modifiers 0",
        "down 1 at 300,200 double 0 held 1 modifiers 0",
        "up 1 at 300,200 double 0 held 0 modifiers 0",
        "down 1 at 300,200 double 1 held 1 modifiers 0",
        "up 1 at 300,200 double 1 held 0 modifiers 0",
        "wheel 1 at 300,200 modifiers 0",
        "wheel 0 at 300,200 modifiers 0",
        "down 1 at 60,60 double 0 held 1 modifiers 0",
        "leave",
        "up 1 at 500,400 double 0 held 0 modifiers 0",
        "capture lost",
        "enter",
        "down 1 at 100,100 double 0 held 1 modifiers 0",
        "up 1 at 100,100 double 0 held 0 modifiers 0",
        "capture lost",
        "leave",
    };
    EXPECT_EQ(record, expected);
}

TEST_F(MainWindowInputX11Test, TheWaitCursorShowsAsTheWatchOverTheWindow) {
    int event = 0, error = 0, major = 4, minor = 0;
    if (!XFixesQueryExtension(look, &event, &error) || !XFixesQueryVersion(look, &major, &minor))
        GTEST_SKIP() << "the X server has no XFixes";
    // The glyph of the core cursor font, whatever cursor theme the machine has: a theme's watch (Adwaita's,
    // through the "default" theme) is animated, and the server shows its frames, which carry no name; the
    // watch's own name shows only until the first frame, which a busy machine's first look comes after.
    const TestSupport::ScopedEnvironment coreCursors{"XCURSOR_CORE", "1"};
    ScriptedProcess process(FactoryWithRecorder());
    std::string shown;
    const std::vector<Step> steps = {
        {[&](OSWindow&) { MoveTo(100, 100); }, Lines(1)},
        {[&](OSWindow& window) {
             // No pass of the loop in between: the cursor is sent at once. The server may still take the
             // test's own requests first, so the test asks until the cursor shows.
             const uintptr_t before = window.GetRootWindow()->SetCursor(LoadCursorByName(kCursorWait));
             TestSupport::WaitUntil([&] {
                 if (XFixesCursorImage* image = XFixesGetCursorImage(look)) {
                     shown = image->name ? image->name : "";
                     XFree(image);
                 }
                 return shown == "watch";
             });
             window.GetRootWindow()->SetCursor(before);
         },
         [] {
             return true;
         }},
    };
    ASSERT_TRUE(RunSteps(process, steps));
    EXPECT_EQ(shown, "watch");
}

} // namespace
} // namespace OV::Testing
