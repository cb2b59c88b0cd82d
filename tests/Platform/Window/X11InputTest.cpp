/*
 * Sends real key, button and pointer events to an X server through XTest and checks the messages
 * that reach a window's handler. The events go out on the test's own connection while the window
 * system reads them on another, so a test sends, syncs, and then runs the loop until the expected
 * messages or state have come. The fixture's handler takes and gives up the capture and records
 * what it sees of each input message. Keyboard, pointer and focus belong to a server shared
 * between tests, so a test has to leave them as it found them. The last tests cover the desktop's
 * pointer and the time with which the clipboard is taken.
 */
#include "Platform/Window/CurrentCursor.h"
#include "Platform/Window/KeyFolding.h"
#include "Platform/Window/VirtualKeys.h"
#include "Platform/Window/X11Clipboard.h"
#include "Platform/Window/X11Desktop.h"
#include "tests/Platform/Window/KeyStates.h"
#include "tests/Platform/Window/X11Fixture.h"
#include "tests/Support/Deadline/Deadline.h"

#include <string>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace Platform::Window {
namespace {

// What a control would see of a message: the message, its folded key as of its dispatch, and the capture and
// left button then.
struct Seen {
    uint32_t id;
    uint64_t wParam;
    int64_t lParam;
    // Zero, like the side modifiers, when the message folds to no key.
    uint32_t keyWord;
    uint32_t sideModifiers;
    // Read after a press has taken the capture and before a release gives it up, so it is true for
    // both.
    bool captured;
    bool leftDown;

    // Compares every field, so a new field also has to be filled in the expected lists.
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& seen) {
        return out << std::hex << "{0x" << seen.id << ", 0x" << seen.wParam << ", 0x" << seen.lParam << ", 0x"
                   << seen.keyWord << ", 0x" << seen.sideModifiers << ", " << seen.captured << ", "
                   << seen.leftDown << "}";
    }
};

struct X11InputTest : X11Test {
    WindowId window = 0;
    std::vector<Seen> seen;

    void SetUp() override {
        X11Test::SetUp();
        // A skip in the base only returns from the base's SetUp; without this check the code below
        // would use a connection that was never opened.
        if (IsSkipped())
            return;
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(look, &event, &error, &major, &minor))
            GTEST_SKIP() << "the X server has no XTest";
        window = MakeMainWindow();
        // The server sends keys to the window with the focus, so no test may type before the
        // window has it.
        ASSERT_TRUE(RunUntil(window, [&] { return IsMapped(window) && system->HasFocus(window); }));
        // As the OS window does: a press takes the capture, a release gives it up.
        handler.then = [this](const Message& message) {
            // Runs first and for every message, also those the filter below drops, such as
            // WM_SETFOCUS.
            if (watch)
                watch(message);
            // Folded during the dispatch, because the modifiers come from the key states as they
            // are at this message.
            const std::optional<FoldedKey> folded = FoldKeyMessage(message, IsKeyDown);
            const bool input = (message.id >= WM_KEYFIRST && message.id <= WM_KEYLAST) ||
                               (message.id >= WM_MOUSEMOVE && message.id <= WM_MOUSELAST) ||
                               message.id == WM_CAPTURECHANGED;
            // Pointer moves are left out unless a test asks for them, so that MoveTo does not
            // disturb the counts.
            if (!input || (message.id == WM_MOUSEMOVE && !moves))
                return;
            if (message.id == WM_LBUTTONDOWN || message.id == WM_LBUTTONDBLCLK)
                loop->SetCapture(window);
            seen.push_back({message.id, message.wParam, message.lParam, folded ? folded->keyWord : 0,
                            folded ? folded->sideModifiers : 0, loop->GetCapture() == window,
                            IsKeyDown(VK_LBUTTON)});
            // Comes after the recording: giving up the capture calls this handler again with
            // WM_CAPTURECHANGED, which would otherwise be recorded ahead of the release that
            // caused it.
            if (message.id == WM_LBUTTONUP)
                loop->ReleaseCapture();
        };
    }
    void TearDown() override {
        // The server is shared by the test program: a test that failed half-way leaves no key down for the
        // next.
        if (look) {
            // One bit for each keycode: keycode 38 is bit 6 of byte 4. X keycodes begin at 8,
            // where the loop starts.
            char keymap[32] = {};
            XQueryKeymap(look, keymap);
            for (unsigned keycode = 8; keycode < 256; ++keycode)
                if (keymap[keycode / 8] & (1 << (keycode % 8)))
                    XTestFakeKeyEvent(look, keycode, False, CurrentTime);
            // The releases must reach the server before the base closes this connection.
            XSync(look, False);
        }
        // The process keeps key states of its own, apart from the server's, and they need clearing
        // too.
        ReleaseAllKeys();
        X11Test::TearDown();
    }

    void Key(KeySym keysym, bool press) {
        // XTest's last argument is a delay in milliseconds, so CurrentTime, which is zero, means
        // at once.
        XTestFakeKeyEvent(look, XKeysymToKeycode(look, keysym), press, CurrentTime);
    }
    // Presses the keys in order and releases them in reverse: Shift and Tab give Shift down, Tab
    // down, Tab up, Shift up.
    void Type(std::initializer_list<KeySym> chord) {
        for (const KeySym keysym : chord)
            Key(keysym, true);
        for (auto keysym = std::rbegin(chord); keysym != std::rend(chord); ++keysym)
            Key(*keysym, false);
    }
    // The point is on the screen. It equals the point in the window only while the window's client
    // area starts at 0, 0, where the fixture puts it.
    void MoveTo(int x, int y) { XTestFakeMotionEvent(look, DefaultScreen(look), x, y, CurrentTime); }
    // Buttons 4 and 5 are the vertical wheel, 6 and 7 the horizontal one; a press and release make
    // one notch.
    void Button(unsigned button, bool press) { XTestFakeButtonEvent(look, button, press, CurrentTime); }
    // Everything is sent before the loop runs again.
    bool RunUntilSeen(size_t count) {
        XSync(look, False);
        // Stops at the count or above it, so more messages may already be recorded than were asked
        // for.
        return RunUntil(window, [&] { return seen.size() >= count; });
    }

    // Another client's window, which takes the focus when asked.
    ::Window TakeFocusElsewhere() {
        // Lies clear of the main window, which covers 400 by 311 from the corner. The caller
        // destroys it.
        const ::Window other =
            XCreateSimpleWindow(look, DefaultRootWindow(look), 600, 450, 100, 100, 0, 0, 0);
        // X refuses the focus to a window that is not viewable, so it is mapped first.
        XMapWindow(look, other);
        XSync(look, False);
        XSetInputFocus(look, other, RevertToParent, CurrentTime);
        XSync(look, False);
        return other;
    }

    bool moves = false;
    std::function<void(const Message&)> watch;
};

// An expected key message without capture or button. Its lParam is zero, so a test has to clear
// the recorded ones before comparing.
Seen KeySeen(uint32_t id, uint32_t virtualKey, uint32_t keyWord, uint32_t side = 0) {
    return {id, virtualKey, 0, keyWord, side, false, false};
}

TEST_F(X11InputTest, TypedKeysArriveAsKeysAndCharactersWithTheirModifiers) {
    Type({XK_a});
    Type({XK_Shift_L, XK_Tab});
    Type({XK_Control_L, XK_s});
    Type({XK_Return});
    // Three messages for a, five each for the two chords, three for Return.
    ASSERT_TRUE(RunUntilSeen(16)) << testing::PrintToString(seen);
    for (Seen& s : seen)
        s.lParam = 0;
    // In a key's word the virtual key sits in bits 16 to 23. The top byte has 0x20 for a press,
    // 0x02 for Shift and 0x01 for Control, so Tab pressed with Shift is 0x22090000 and released
    // 0x02090000. A modifier counts itself when pressed and no longer when released. A character's
    // word has the character in its low bits instead, and Control with S types 0x13.
    const std::vector<Seen> expected = {
        KeySeen(WM_KEYDOWN, 0x41, 0x20410000),       KeySeen(WM_CHAR, u'a', 0x00000061),
        KeySeen(WM_KEYUP, 0x41, 0x00410000),         KeySeen(WM_KEYDOWN, 0x10, 0x22100000, 0x01),
        KeySeen(WM_KEYDOWN, 0x09, 0x22090000, 0x01), KeySeen(WM_CHAR, u'\t', 0x02000009),
        KeySeen(WM_KEYUP, 0x09, 0x02090000, 0x01),   KeySeen(WM_KEYUP, 0x10, 0x00100000),
        KeySeen(WM_KEYDOWN, 0x11, 0x21110000, 0x04), KeySeen(WM_KEYDOWN, 0x53, 0x21530000, 0x04),
        KeySeen(WM_CHAR, 0x13, 0x01000013),          KeySeen(WM_KEYUP, 0x53, 0x01530000, 0x04),
        KeySeen(WM_KEYUP, 0x11, 0x00110000),         KeySeen(WM_KEYDOWN, 0x0D, 0x200D0000),
        KeySeen(WM_CHAR, u'\r', 0x0000000D),         KeySeen(WM_KEYUP, 0x0D, 0x000D0000),
    };
    EXPECT_EQ(std::vector<Seen>(seen.begin(), seen.begin() + 16), expected);
}

TEST_F(X11InputTest, AKeyHeldRepeatsAsPressesWithThePreviousStateBit) {
    Key(XK_b, true);
    XSync(look, False);
    // The server repeats the held key after its delay; each repeat is a press and a character, no release.
    ASSERT_TRUE(RunUntil(window, [&] {
        // Three presses, the first and two repeats, are what the checks of previous[0] to
        // previous[2] need.
        return std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.id == WM_KEYDOWN; }) >= 3;
    }));
    Key(XK_b, false);
    XSync(look, False);
    ASSERT_TRUE(RunUntil(window, [&] { return seen.back().id == WM_KEYUP; }));
    // X by default reports a repeat as a release and a new press; only the real release may come
    // through.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const Seen& s) { return s.id == WM_KEYUP; }), 1)
        << "no release between the repeats";
    std::vector<uint32_t> previous;
    for (const Seen& s : seen)
        if (s.id == WM_KEYDOWN)
            previous.push_back(static_cast<uint32_t>(s.lParam >> 30) & 1);
    // Bit 30 of lParam tells whether the key was down before: clear for the first press, set for
    // the repeats.
    EXPECT_EQ(previous[0], 0u);
    EXPECT_EQ(previous[1], 1u);
    EXPECT_EQ(previous[2], 1u);
}

TEST_F(X11InputTest, ClicksDoubleClicksWheelsAndAReleaseOutsideArriveWithTheirParameters) {
    MoveTo(50, 50);
    Button(1, true);
    Button(1, false);
    // Moving away keeps the next press from pairing with the first click; the press after that, at
    // the same point, is the double click.
    MoveTo(200, 150);
    Button(1, true);
    Button(1, false);
    Button(1, true);
    Button(1, false);
    Button(4, true);
    Button(4, false);
    Button(5, true);
    Button(5, false);
    // Three clicks of press, release and loss of capture, then two wheel notches. The wheel's
    // delta is in the high word, where 0xFF88 is -120.
    ASSERT_TRUE(RunUntilSeen(11)) << testing::PrintToString(seen);
    const std::vector<Seen> clicks = {
        {WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 50), 0, 0, true, true},
        {WM_LBUTTONUP, 0, MakeLParam(50, 50), 0, 0, true, false},
        {WM_CAPTURECHANGED, 0, 0, 0, 0, false, false},
        {WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(200, 150), 0, 0, true, true},
        {WM_LBUTTONUP, 0, MakeLParam(200, 150), 0, 0, true, false},
        {WM_CAPTURECHANGED, 0, 0, 0, 0, false, false},
        {WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(200, 150), 0, 0, true, true},
        {WM_LBUTTONUP, 0, MakeLParam(200, 150), 0, 0, true, false},
        {WM_CAPTURECHANGED, 0, 0, 0, 0, false, false},
        {WM_MOUSEWHEEL, 120u << 16, MakeLParam(200, 150), 0, 0, false, false},
        {WM_MOUSEWHEEL, 0xFF88u << 16, MakeLParam(200, 150), 0, 0, false, false},
    };
    EXPECT_EQ(std::vector<Seen>(seen.begin(), seen.begin() + 11), clicks);

    seen.clear();
    moves = true;
    MoveTo(60, 60);
    Button(1, true);
    // Outside the 400 by 311 window. The held button makes the server keep sending the pointer's
    // events to it.
    MoveTo(500, 400);
    Button(1, false);
    ASSERT_TRUE(RunUntilSeen(4));
    // The fourth message may be the release itself, so this waits for the loss of the capture
    // after it.
    ASSERT_TRUE(RunUntil(window, [&] { return seen.back().id == WM_CAPTURECHANGED; }));
    // Only the moves from the press on matter here; the one that brought the pointer into the
    // window goes.
    std::erase_if(seen, [](const Seen& s) { return s.id == WM_MOUSEMOVE && s.lParam == MakeLParam(60, 60); });
    const std::vector<Seen> outside = {
        {WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(60, 60), 0, 0, true, true},
        {WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(500, 400), 0, 0, true, true},
        {WM_LBUTTONUP, 0, MakeLParam(500, 400), 0, 0, true, false},
        {WM_CAPTURECHANGED, 0, 0, 0, 0, false, false},
    };
    EXPECT_EQ(seen, outside);
}

TEST_F(X11InputTest, ThePointerLeavingWithNoButtonHeldIsAMoveOutside) {
    moves = true;
    MoveTo(100, 100);
    ASSERT_TRUE(RunUntilSeen(1));
    seen.clear();
    // With no button held the window gets no moves from outside, so this single message has to
    // come from the pointer's leaving, with the point where it went.
    MoveTo(700, 500);
    ASSERT_TRUE(RunUntilSeen(1));
    EXPECT_EQ(seen, (std::vector<Seen>{{WM_MOUSEMOVE, 0, MakeLParam(700, 500), 0, 0, false, false}}));
}

TEST_F(X11InputTest, WheelNotchesComeWithThePointOnTheScreen) {
    // Sets the window off from the screen's corner so that the two kinds of point differ: 250, 150
    // on the screen is 150, 100 in the window, and the wheel must carry the first.
    system->SetClientArea(window, {100, 50, 400, 311});
    ASSERT_TRUE(RunUntil(window, [&] { return system->GetClientArea(window).x == 100; }));
    MoveTo(250, 150);
    // Up, down, left, right. Left gives -120 and right 120 in the horizontal message.
    for (const unsigned button : {4u, 5u, 6u, 7u}) {
        Button(button, true);
        Button(button, false);
    }
    ASSERT_TRUE(RunUntilSeen(4)) << testing::PrintToString(seen);
    const int64_t point = MakeLParam(250, 150);
    const std::vector<Seen> expected = {
        {WM_MOUSEWHEEL, 120u << 16, point, 0, 0, false, false},
        {WM_MOUSEWHEEL, 0xFF88u << 16, point, 0, 0, false, false},
        {WM_MOUSEHWHEEL, 0xFF88u << 16, point, 0, 0, false, false},
        {WM_MOUSEHWHEEL, 120u << 16, point, 0, 0, false, false},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(X11InputTest, APressIntoTheWindowWithoutTheFocusFocusesItAndCountsItActive) {
    const ::Window other = TakeFocusElsewhere();
    ASSERT_TRUE(RunUntil(window, [&] { return !system->HasFocus(window); }));
    std::vector<bool> activeAtPress;
    // Asks while the press is being handled: the window must count as active by then.
    watch = [&](const Message& message) {
        if (message.id == WM_LBUTTONDOWN)
            activeAtPress.push_back(system->HasFocus(window));
    };
    MoveTo(50, 50);
    Button(1, true);
    Button(1, false);
    ASSERT_TRUE(RunUntilSeen(2));
    EXPECT_EQ(activeAtPress, std::vector<bool>{true});
    ::Window focus = 0;
    int revert = 0;
    // The server's own focus is asked separately, since it may follow later than the window
    // system's answer.
    ASSERT_TRUE(RunUntil(window, [&] {
        XGetInputFocus(look, &focus, &revert);
        return focus == window;
    }));
    XDestroyWindow(look, other);
}

// Keys released while another window had the focus never reach this one: the key states are read again when
// the focus comes back.
TEST_F(X11InputTest, KeysReleasedOrPressedElsewhereAreAsTheyAreWhenTheFocusComesBack) {
    Key(XK_Shift_L, true);
    ASSERT_TRUE(RunUntilSeen(1));
    EXPECT_TRUE(IsKeyDown(VK_SHIFT));
    const ::Window other = TakeFocusElsewhere();
    ASSERT_TRUE(RunUntil(window, [&] { return !system->HasFocus(window); }));
    // Both events go to the other window, so this one gets no message for either.
    Key(XK_Shift_L, false);
    Key(XK_Control_R, true);
    XSync(look, False);
    // Noted inside WM_SETFOCUS, because the states must already be right when that message is
    // handled.
    std::vector<std::array<bool, 4>> atFocus;
    watch = [&](const Message& message) {
        if (message.id == WM_SETFOCUS)
            atFocus.push_back(
                {IsKeyDown(VK_SHIFT), IsKeyDown(VK_LSHIFT), IsKeyDown(VK_CONTROL), IsKeyDown(VK_RCONTROL)});
    };
    system->SetFocus(window);
    ASSERT_TRUE(RunUntil(window, [&] { return !atFocus.empty(); }));
    EXPECT_EQ(atFocus[0], (std::array<bool, 4>{false, false, true, true}));
    Key(XK_Control_R, false);
    XSync(look, False);
    // With the focus back, the release arrives as ordinary input again.
    ASSERT_TRUE(RunUntil(window, [&] { return !IsKeyDown(VK_CONTROL); }));
    XDestroyWindow(look, other);
}

TEST_F(X11InputTest, LockKeysToggleTheirKeyStatesTheCaseAndTheKeypad) {
    std::vector<std::pair<bool, bool>> togglesAtKey;
    watch = [&](const Message& message) {
        // The lock keys' own presses are left out, which leaves four entries: a, a, and the keypad
        // key twice.
        if (message.id == WM_KEYDOWN && message.wParam != VK_CAPITAL && message.wParam != VK_NUMLOCK)
            togglesAtKey.emplace_back(Shell::GetKeyState(VK_CAPITAL).toggled,
                                      Shell::GetKeyState(VK_NUMLOCK).toggled);
    };
    Type({XK_Caps_Lock});
    Type({XK_a});
    // Each lock is pressed a second time to switch it off again, since the server keeps it for
    // later tests.
    Type({XK_Caps_Lock});
    Type({XK_a});
    // The keypad's 7: navigation without NumLock, the digit with it.
    const KeySym keypadSeven = XkbKeycodeToKeysym(look, XKeysymToKeycode(look, XK_KP_7), 0, 0);
    Type({keypadSeven});
    Type({XK_Num_Lock});
    Type({keypadSeven});
    Type({XK_Num_Lock});
    // Ten messages for the two locks and two letters, two for Home, which types nothing, two for
    // each NumLock and three for the digit.
    ASSERT_TRUE(RunUntilSeen(19)) << testing::PrintToString(seen);
    std::u16string typed;
    std::vector<std::pair<uint64_t, bool>> keypad;
    for (const Seen& s : seen) {
        if (s.id == WM_CHAR)
            typed += static_cast<char16_t>(s.wParam);
        // Bit 24 of lParam marks an extended key; it must be clear for the keypad's Home, unlike
        // that of the separate Home key.
        if (s.id == WM_KEYDOWN && (s.wParam == VK_HOME || s.wParam == VK_NUMPAD0 + 7))
            keypad.emplace_back(s.wParam, (s.lParam >> 24) & 1);
    }
    EXPECT_EQ(typed, u"Aa7");
    EXPECT_EQ(togglesAtKey, (std::vector<std::pair<bool, bool>>{
                                {true, false}, {false, false}, {false, false}, {false, true}}));
    EXPECT_EQ(keypad, (std::vector<std::pair<uint64_t, bool>>{{VK_HOME, false}, {VK_NUMPAD0 + 7, false}}));
}

TEST_F(X11InputTest, TheWaitCursorShowsAsTheWatchOverTheWindow) {
    int event = 0, error = 0, major = 4, minor = 0;
    // XFixes wants its version agreed on before its other requests are used.
    if (!XFixesQueryExtension(look, &event, &error) || !XFixesQueryVersion(look, &major, &minor))
        GTEST_SKIP() << "the X server has no XFixes";
    // The server shows the cursor of the window under the pointer, so the pointer has to be over
    // this one.
    MoveTo(100, 100);
    XSync(look, False);
    const uintptr_t before = SetCurrentCursor(*system, window, 32514);
    // Sent at once, but the server may take the test's own requests first: asked until it shows.
    std::string shown;
    TestSupport::WaitUntil([&] {
        if (XFixesCursorImage* image = XFixesGetCursorImage(look)) {
            // The name may be null, which a string cannot be built from.
            shown = image->name ? image->name : "";
            XFree(image);
        }
        return shown == "watch";
    });
    EXPECT_EQ(shown, "watch");
    SetCurrentCursor(*system, window, before);
}

TEST_F(X11InputTest, TheDisplaysDesktopMovesAndReadsThePointerAndCountsTheCursorsShows) {
    {
        // Being constructed installs it as the process's desktop, and the end of this block takes
        // it out again.
        X11Desktop desktop(*system);
        Shell::Desktop& installed = Shell::GetDesktop();
        ASSERT_EQ(&installed, &desktop);
        EXPECT_TRUE(installed.WarpPointer(300, 200));
        int32_t x = 0;
        int32_t y = 0;
        installed.GetPointer(x, y);
        EXPECT_EQ((Point{x, y}), (Point{300, 200}));
        // The count starts at zero; each hide takes one off and each show adds one.
        EXPECT_EQ(installed.ShowCursor(false), -1);
        EXPECT_EQ(installed.ShowCursor(false), -2);
        EXPECT_EQ(installed.ShowCursor(true), -1);
        EXPECT_EQ(installed.ShowCursor(true), 0);
        const Shell::DesktopRect area = installed.GetWorkArea();
        EXPECT_EQ((Rect{area.x, area.y, area.width, area.height}), (Rect{0, 0, 1024, 768}));
    }
    // Starts at -1 so that 0, 0 can only be an answer.
    int32_t x = -1;
    int32_t y = -1;
    Shell::GetDesktop().GetPointer(x, y);
    EXPECT_EQ((Point{x, y}), (Point{0, 0})) << "the headless desktop again";
}

// The time the clipboard's owner gives for its selection (TIMESTAMP), asked from the test's connection.
Time OwnedSince(X11InputTest& test) {
    Display* look = test.look;
    // The owner answers by writing a property on a window of the asker, so one is made for that.
    const ::Window requestor = XCreateSimpleWindow(look, DefaultRootWindow(look), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(look, "OWNED_SINCE", False);
    XConvertSelection(look, XInternAtom(look, "CLIPBOARD", False), XInternAtom(look, "TIMESTAMP", False),
                      property, requestor, CurrentTime);
    XSync(look, False);
    XEvent answer{};
    bool answered = false;
    // The owner is this same process: it can only answer while its loop runs, so a blocking wait
    // would never end.
    EXPECT_TRUE(test.RunUntil(test.window, [&] {
        // The check takes the event out of the queue, and RunUntil asks once more after the loop;
        // remembering the answer keeps that last call true.
        answered = answered || XCheckTypedWindowEvent(look, requestor, SelectionNotify, &answer) == True;
        return answered;
    }));
    Time time = 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Reads one item and deletes the property. Xlib hands out 32-bit items as longs, whatever a
    // long's size. Without exactly one item the time stays zero.
    if (XGetWindowProperty(look, requestor, property, 0, 1, True, XA_INTEGER, &type, &format, &count, &after,
                           &data) == Success &&
        count == 1)
        time = static_cast<Time>(*reinterpret_cast<long*>(data));
    if (data)
        XFree(data);
    XDestroyWindow(look, requestor);
    return time;
}

// A copy answers the user's key or click, so the selection is taken with that event's time; once another
// client took it later, that time is too old for the server and a time the server gives now serves.
TEST_F(X11InputTest, TheClipboardIsTakenWithTheTimeOfTheLastInputElseWithANewServerTime) {
    Type({XK_c});
    ASSERT_TRUE(RunUntilSeen(3));
    const Time input = system->GetLastInputTime();
    ASSERT_NE(input, 0u);
    X11Clipboard clipboard(*system);
    const auto copy = [&] {
        ASSERT_TRUE(clipboard.Open(window));
        EXPECT_TRUE(clipboard.Empty());
        EXPECT_TRUE(clipboard.PlaceText(u"copied"));
        clipboard.Close();
    };
    copy();
    EXPECT_EQ(OwnedSince(*this), input);

    // The server counts milliseconds: the other client's take must come in a later one than the key.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const ::Window other = XCreateSimpleWindow(look, DefaultRootWindow(look), 0, 0, 1, 1, 0, 0, 0);
    // CurrentTime makes the server use its own time, which is now later than the key's.
    XSetSelectionOwner(look, XInternAtom(look, "CLIPBOARD", False), other, CurrentTime);
    XSync(look, False);
    copy();
    EXPECT_EQ(system->GetLastInputTime(), input) << "no input came since";
    const Time renewed = OwnedSince(*this);
    // The key's time would have been refused, so a later one shows that the second copy asked for
    // a new time.
    EXPECT_GT(renewed, input);
    XDestroyWindow(look, other);
}

// Asking the desktop about the pointer opens no display: a run that makes no window needs none.
TEST(X11Desktop, WithoutAWindowThePointerStaysAndTheShowCountIsKept) {
    // Declared ahead of the sink, which writes into it for as long as it lives.
    std::vector<std::string> log;
    const ScopedLogSink sink(log);
    X11WindowSystem system(":9876");
    X11Desktop desktop(system);
    EXPECT_FALSE(desktop.WarpPointer(10, 10));
    int32_t x = -1;
    int32_t y = -1;
    desktop.GetPointer(x, y);
    EXPECT_EQ((Point{x, y}), (Point{0, 0}));
    EXPECT_EQ(desktop.ShowCursor(false), -1);
    EXPECT_EQ(desktop.ShowCursor(true), 0);
    // Nothing was logged, not even about a display that could not be opened.
    EXPECT_TRUE(log.empty()) << testing::PrintToString(log);
}

} // namespace
} // namespace Platform::Window
