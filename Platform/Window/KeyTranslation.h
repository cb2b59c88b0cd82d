#pragma once

#include "Platform/Window/Message.h"

#include <cstdint>
#include <string>

namespace Platform::Window {

// A key as Windows numbers it: the virtual key (0: none) and whether it is one of the extended keys.
struct VirtualKey {
    uint8_t code = 0;
    bool extended = false;

    friend bool operator==(const VirtualKey&, const VirtualKey&) = default;
};

// The virtual key of an X keysym: the level-0 keysym of the key, so that Shift never changes it, or for a
// keypad key the keysym of the event's state (see KeysymForVirtualKey). Anything without a virtual key gives
// 0.
VirtualKey VirtualKeyFromKeysym(uint32_t keysym);
// Which keysym names the key: the level-0 one, except on the keypad, where NumLock picks digits or navigation
// and the event state's keysym decides.
uint32_t KeysymForVirtualKey(uint32_t levelZero, uint32_t forState);

// The scan codes by which Windows tells the two Shift keys apart (both have the same virtual key).
inline constexpr uint8_t kLeftShiftScanCode = 0x2A;
inline constexpr uint8_t kRightShiftScanCode = 0x36;

// What a key event says beyond its virtual key.
struct KeyFacts {
    VirtualKey key;
    // The hardware scan code (low byte only).
    uint8_t scanCode = 0;
    bool release = false;
    // The key was down already: a press that repeats it.
    bool previousDown = false;
    // Alt (not AltGr) is held: the context bit.
    bool altContext = false;
    bool ctrlDown = false;
};

// The key message for the event: WM_KEYDOWN or WM_KEYUP, or their system forms while Alt is held without Ctrl
// and for F10; wParam the virtual key, lParam the Windows key data (repeat count 1, scan code, extended,
// context, previous state and transition bits).
Message KeyMessage(WindowId window, const KeyFacts& facts);

// Which modifiers a typed character sees.
struct CharacterModifiers {
    bool ctrl = false;
    // Alt without AltGr.
    bool alt = false;
    bool windowsKey = false;
};

// The UTF-16 units that a key typed with the modifiers gives, as Windows' WM_CHAR messages would carry them:
// `keysym` is the keysym of the event's state, `codePoint` its character (0: none). No character while Alt or
// a Windows key is held, nor for Delete; Enter, Tab, Escape and BackSpace give their control characters; with
// Ctrl only letters (1 to 26), "[\]" (0x1B to 0x1D), Enter (0x0A), BackSpace (0x7F), Space and Escape give
// one.
std::u16string CharacterUnits(uint32_t keysym, char32_t codePoint, const CharacterModifiers& modifiers);

} // namespace Platform::Window
