#pragma once

#include <cstdint>

namespace OV {

// A key as the input system reports it and as key bindings name it: the key word, the left and right
// modifier keys that were down, and the key data of the message.
struct KeyCode {
    // Key word: a UTF-16 character in the low 16 bits, or a virtual key in bits 16 to 23, with the modifiers.
    static constexpr uint32_t kCharacterMask = 0x0000FFFF;
    static constexpr uint32_t kVirtualKeyMask = 0x00FF0000;
    static constexpr uint32_t kCtrl = 0x01000000;
    static constexpr uint32_t kShift = 0x02000000;
    static constexpr uint32_t kAlt = 0x04000000;
    static constexpr uint32_t kWindowsKey = 0x08000000;
    static constexpr uint32_t kExtra = 0x10000000;
    // Set for a virtual key pressed, and on every virtual key that a binding names.
    static constexpr uint32_t kKeyDown = 0x20000000;
    static constexpr uint32_t kEmpty = 0x80000000;

    // Modifier flags of the input messages, for the constructor from a character.
    static constexpr uint32_t kCtrlFlag = 0x01;
    static constexpr uint32_t kShiftFlag = 0x08;
    static constexpr uint32_t kAltFlag = 0x40;
    static constexpr uint32_t kWindowsKeyFlag = 0x200;
    static constexpr uint32_t kExtraFlag = 0x1000;

    // The key word of the virtual key pressed, with the modifier bits of the key word.
    static constexpr uint32_t Pressed(uint32_t virtualKey, uint32_t modifiers = 0) {
        return kKeyDown | virtualKey << 16 | modifiers;
    }

    // The empty code: no key.
    constexpr KeyCode() = default;
    constexpr KeyCode(uint32_t keyWord, uint32_t sideModifiers, uint32_t keyData)
        : keyWord(keyWord), sideModifiers(sideModifiers), keyData(keyData) {}
    // The character with the modifiers of the flags; the flags that also name a left or right key give the
    // side modifiers.
    KeyCode(char16_t character, uint32_t modifierFlags);

    // Neither the empty code nor a virtual key.
    constexpr bool IsCharacterCode() const { return (keyWord & (kEmpty | kVirtualKeyMask)) == 0; }
    constexpr bool IsEmpty() const { return (keyWord & kEmpty) != 0; }
    // A virtual key pressed: a virtual key with the key-down bit, and not the empty code.
    constexpr bool IsVirtualKeyCode() const {
        return (keyWord & kVirtualKeyMask) != 0 && (keyWord & kEmpty) == 0 && (keyWord & kKeyDown) != 0;
    }
    constexpr uint32_t GetVirtualKey() const { return (keyWord & kVirtualKeyMask) >> 16; }
    constexpr char16_t GetCharacter() const { return static_cast<char16_t>(keyWord & kCharacterMask); }

    // Whether the two are the same key, from their key words alone. A typed character already has Ctrl and
    // Shift inside it, so two characters match without those bits; anything else only when equal.
    constexpr bool Matches(const KeyCode& other) const {
        constexpr uint32_t kWithoutCtrlAndShift = ~(kCtrl | kShift);
        if (IsCharacterCode() && other.IsCharacterCode())
            return (keyWord & kWithoutCtrlAndShift) == (other.keyWord & kWithoutCtrlAndShift);
        return keyWord == other.keyWord;
    }

    bool operator==(const KeyCode&) const = default;

    uint32_t keyWord = kEmpty;
    // Bit 0 left Shift, 1 right Shift, 2 left Ctrl, 3 right Ctrl, 4 left Alt, 5 right Alt, 6 left and
    // 7 right Windows key.
    uint32_t sideModifiers = 0;
    uint32_t keyData = 0;
};

} // namespace OV
