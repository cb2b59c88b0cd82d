#pragma once

#include "Platform/Window/ClickCounter.h"
#include "Platform/Window/KeyTracker.h"
#include "Platform/Window/WindowSystem.h"

#include <bitset>
#include <deque>

struct _XDisplay;
union _XEvent;

namespace Platform::Window {

// Turns the X server's key and pointer events into the Windows messages the OS window handles, each with the
// key-state changes it makes. Keys: the virtual key of the key's level-0 keysym (on the keypad the state's),
// characters as WM_CHAR after their key; pointer: buttons 1 to 3 as left, middle and right with double clicks
// made here, buttons 4 to 7 as the wheels. One connection, UI thread only.
class X11Input {
public:
    // Asks the server for key repeats without releases between them, where it grants that.
    void Open(_XDisplay* display);

    // Adds the messages of a key, button or leave event of the window; the client area's size tells where a
    // leave goes.
    void Translate(_XEvent& event, WindowId window, const Rect& client, std::deque<Event>& events);
    // Reads which keys are down now: keys released while another window had the focus never came here.
    std::vector<KeyChange> RefreshKeys(WindowId window);

private:
    void TranslateKey(_XEvent& event, WindowId window, std::deque<Event>& events);
    void TranslateButton(_XEvent& event, WindowId window, std::deque<Event>& events);
    void TranslateLeave(_XEvent& event, WindowId window, const Rect& client, std::deque<Event>& events);
    // The key's keysym in the state's group at level 0 (Shift never changes it).
    uint32_t LevelZeroKeysym(uint8_t keycode, unsigned state) const;
    bool IsAltHeld() const;

    _XDisplay* m_display = nullptr;
    bool m_detectableRepeat = false;
    unsigned m_numLockMask = 0;
    KeyTracker m_keys;
    // Key codes down, and the key codes of the Alt keys (AltGr is not one: its characters carry no Alt).
    std::bitset<256> m_keycodesDown;
    std::bitset<256> m_altKeycodes;
    // The buttons held, as the mouse messages' flags.
    uint64_t m_buttons = 0;
    ClickCounter m_clicks;
};

} // namespace Platform::Window
