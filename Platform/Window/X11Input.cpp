/*
 * Turns X key, button and leave events into window messages, keeping three records as it goes: the
 * key codes that are down, the key states in the tracker, and the mouse buttons held. Translate
 * picks a handler by event type; the handler updates the records and appends its messages to the
 * caller's queue. Open must come first, since the key paths need its display, repeat mode and Num
 * Lock mask. RefreshKeys rebuilds the key records from the server and returns the changes instead
 * of queueing them.
 */
#include "Platform/Window/X11Input.h"

#include "Platform/Window/KeyTranslation.h"
#include "Platform/Window/VirtualKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

namespace Platform::Window {

namespace {

struct ButtonMessages {
    uint64_t flag;
    uint32_t down;
    uint32_t up;
    uint32_t doubleClick;
};

// Indexed by the X button number less Button1, so the order must stay left, middle, right.
constexpr ButtonMessages kButtons[] = {
    {MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
    {MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK},
    {MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
};

uint64_t KeyFlags(unsigned state) {
    return ((state & ShiftMask) ? MK_SHIFT : 0) | ((state & ControlMask) ? MK_CONTROL : 0);
}

bool IsAltGrKeysym(uint32_t keysym) {
    return keysym == XK_ISO_Level3_Shift || keysym == XK_Mode_switch;
}

// Both Shift keys are matched by keysym, so they keep their own codes wherever the layout puts
// them. For the rest, key code 38 (A on a PC keyboard) gives 30. The key code must be at least 8,
// or the subtraction wraps.
uint8_t ScanCode(uint32_t levelZero, unsigned keycode) {
    if (levelZero == XK_Shift_L)
        return kLeftShiftScanCode;
    if (levelZero == XK_Shift_R)
        return kRightShiftScanCode;
    // The server's key codes are the kernel's plus 8, and the kernel's are the PC's scan codes for most keys.
    return static_cast<uint8_t>(keycode - 8);
}

} // namespace

void X11Input::Open(Display* display) {
    m_display = display;
    Bool supported = False;
    // Both the call's result and the flag must be true; otherwise TranslateKey joins the release
    // and press of a repeat itself.
    m_detectableRepeat = XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
    // Stays 0 when no modifier is bound to Num Lock, and its toggle is then left alone.
    m_numLockMask = XkbKeysymToModifiers(display, XK_Num_Lock);
}

uint32_t X11Input::LevelZeroKeysym(uint8_t keycode, unsigned state) const {
    const KeySym keysym = XkbKeycodeToKeysym(m_display, keycode, XkbGroupForCoreState(state), 0);
    // A key with no symbol in the active group falls back to the first group, so it still gets a
    // virtual key.
    return static_cast<uint32_t>(keysym != NoSymbol ? keysym : XkbKeycodeToKeysym(m_display, keycode, 0, 0));
}

bool X11Input::IsAltHeld() const {
    // An Alt key's bit stays set after its release, so it counts only together with the keys that
    // are down.
    return (m_altKeycodes & m_keycodesDown).any();
}

void X11Input::Translate(XEvent& event, WindowId window, const Rect& client, std::deque<Event>& events) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        TranslateKey(event, window, events);
        break;
    case ButtonPress:
    case ButtonRelease:
        TranslateButton(event, window, events);
        break;
    case LeaveNotify:
        TranslateLeave(event, window, client, events);
        break;
    default:
        break;
    }
}

void X11Input::TranslateKey(XEvent& event, WindowId window, std::deque<Event>& events) {
    XKeyEvent& key = event.xkey;
    const bool press = key.type == KeyPress;
    // A server that would not report repeats as they are sends a release and a press of the same time: one
    // repeat.
    if (!press && !m_detectableRepeat && XEventsQueued(m_display, QueuedAfterReading) > 0) {
        XEvent next;
        // Peeking leaves the press in the queue. The release is dropped and its key stays marked
        // as down, so the press that follows is told as a repeat.
        XPeekEvent(m_display, &next);
        if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time &&
            next.xkey.window == key.window)
            return;
    }
    const auto keycode = static_cast<uint8_t>(key.keycode);
    const uint32_t levelZero = LevelZeroKeysym(keycode, key.state);
    KeySym forState = NoSymbol;
    char text[32];
    XLookupString(&key, text, sizeof text, &forState, nullptr);

    KeyFacts facts;
    facts.key = VirtualKeyFromKeysym(KeysymForVirtualKey(levelZero, static_cast<uint32_t>(forState)));
    facts.scanCode = ScanCode(levelZero, key.keycode);
    facts.release = !press;
    // Read before the bit is set below, or every first press would look like a repeat.
    facts.previousDown = press && m_keycodesDown[keycode];
    if (press) {
        m_keycodesDown.set(keycode);
        m_altKeycodes.set(keycode, facts.key.code == VK_MENU && !IsAltGrKeysym(levelZero));
    }
    // The key itself counts as held while it is released, as Windows tells the release of Alt.
    facts.altContext = IsAltHeld();
    // The tracker has not been given this event yet, so a press of Control itself has to be added
    // here.
    facts.ctrlDown = m_keys.IsDown(VK_CONTROL) || (press && facts.key.code == VK_CONTROL);
    if (!press)
        m_keycodesDown.reset(keycode);

    std::vector<KeyChange> changes;
    // An X event carries the lock state from before its own key, so the toggles are brought in
    // line before the key is applied.
    m_keys.SetToggled(VK_CAPITAL, (key.state & LockMask) != 0, changes);
    if (m_numLockMask)
        m_keys.SetToggled(VK_NUMLOCK, (key.state & m_numLockMask) != 0, changes);
    const Message message = KeyMessage(window, facts);
    m_keys.Apply(message, changes);
    events.push_back({message, {}, std::move(changes)});
    if (!press)
        return;
    const CharacterModifiers modifiers{m_keys.IsDown(VK_CONTROL), facts.altContext,
                                       m_keys.IsDown(VK_LWIN) || m_keys.IsDown(VK_RWIN)};
    const auto keysym = static_cast<uint32_t>(forState);
    // One WM_CHAR for each UTF-16 unit, with the lParam of its key message; a keysym that yields
    // no units adds nothing.
    for (const char16_t unit : CharacterUnits(keysym, xkb_keysym_to_utf32(keysym), modifiers))
        events.push_back({{window, WM_CHAR, unit, message.lParam}, {}, {}});
}

void X11Input::TranslateButton(XEvent& event, WindowId window, std::deque<Event>& events) {
    const XButtonEvent& button = event.xbutton;
    const bool press = button.type == ButtonPress;
    // The state is the one from just before the event and so lacks a button being pressed now:
    // only Shift and Control are taken from it, and the held buttons come from m_buttons.
    const uint64_t keys = KeyFlags(button.state);
    if (button.button >= Button4 && button.button <= 7) {
        // The wheels' notches come as presses of their own buttons; their releases say nothing.
        if (!press)
            return;
        const bool horizontal = button.button >= 6;
        const int32_t delta = button.button == Button4 || button.button == 7 ? WHEEL_DELTA : -WHEEL_DELTA;
        // The delta goes into the high word as 16 bits: -120 becomes 0xFF88 and then 0xFF880000.
        // Without the unsigned step its sign would fill the upper half of the 64-bit value.
        const uint64_t high = static_cast<uint64_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16;
        // As on Windows, a wheel message carries the pointer in screen coordinates.
        events.push_back({{window, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, high | m_buttons | keys,
                           MakeLParam(button.x_root, button.y_root)},
                          {},
                          {}});
        return;
    }
    if (button.button < Button1 || button.button > Button3)
        return;
    const ButtonMessages& kind = kButtons[button.button - Button1];
    uint32_t id = kind.up;
    if (press) {
        m_buttons |= kind.flag;
        id = m_clicks.IsDoubleClick(button.button, static_cast<uint32_t>(button.time), {button.x, button.y})
                 ? kind.doubleClick
                 : kind.down;
    } else {
        m_buttons &= ~kind.flag;
    }
    // Built after m_buttons has changed, so a press carries its own button's flag and a release
    // does not, as on Windows.
    const Message message{window, id, m_buttons | keys, MakeLParam(button.x, button.y)};
    std::vector<KeyChange> changes;
    m_keys.Apply(message, changes);
    events.push_back({message, {}, std::move(changes)});
}

void X11Input::TranslateLeave(XEvent& event, WindowId window, const Rect& client, std::deque<Event>& events) {
    const XCrossingEvent& crossing = event.xcrossing;
    // With a button held the server keeps sending moves until the release; without, the pointer's leaving is
    // told as a move outside, which ends a capture the window holds while the pointer hovers.
    if (crossing.mode != NotifyNormal || crossing.detail == NotifyInferior || m_buttons != 0 ||
        (crossing.state & (Button1Mask | Button2Mask | Button3Mask)))
        return;
    // With a client area of 800 by 600, a leave at (300, 200) is sent as (-1, -1), while one at
    // (805, 200) keeps its position.
    Point point{crossing.x, crossing.y};
    // Left for a window above this one: the pointer is still over the client area, but no longer on it.
    if (point.x >= 0 && point.y >= 0 && point.x < client.width && point.y < client.height)
        point = {-1, -1};
    events.push_back(
        {{window, WM_MOUSEMOVE, KeyFlags(crossing.state), MakeLParam(point.x, point.y)}, {}, {}});
}

std::vector<KeyChange> X11Input::RefreshKeys(WindowId window) {
    char keymap[32] = {};
    XQueryKeymap(m_display, keymap);
    XkbStateRec state{};
    XkbGetState(m_display, XkbUseCoreKbd, &state);
    m_keycodesDown.reset();
    std::vector<Message> pressed;
    for (unsigned keycode = 8; keycode < 256; ++keycode) {
        // The keymap holds one bit for each key code: code 38 is bit 6 of byte 4.
        if (!(keymap[keycode / 8] & (1 << (keycode % 8))))
            continue;
        const auto code = static_cast<uint8_t>(keycode);
        const uint32_t levelZero = static_cast<uint32_t>(XkbKeycodeToKeysym(m_display, code, state.group, 0));
        KeyFacts facts;
        facts.key = VirtualKeyFromKeysym(levelZero);
        facts.scanCode = ScanCode(levelZero, keycode);
        m_keycodesDown.set(code);
        m_altKeycodes.set(code, facts.key.code == VK_MENU && !IsAltGrKeysym(levelZero));
        // These messages only describe the held keys to the tracker. None is queued, so the window
        // gets no key press for them.
        pressed.push_back(KeyMessage(window, facts));
    }
    std::vector<KeyChange> changes;
    m_keys.Replace(pressed, changes);
    m_keys.SetToggled(VK_CAPITAL, (state.locked_mods & LockMask) != 0, changes);
    if (m_numLockMask)
        m_keys.SetToggled(VK_NUMLOCK, (state.locked_mods & m_numLockMask) != 0, changes);
    return changes;
}

} // namespace Platform::Window
