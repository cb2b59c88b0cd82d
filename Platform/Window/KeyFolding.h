#pragma once

#include "Platform/Window/Message.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace Platform::Window {

// A key message as the framework's key code carries it: the key word (a character in bits 0 to 15 or a
// virtual key in bits 16 to 23, 0x01000000 Ctrl, 0x02000000 Shift, 0x04000000 Alt, 0x08000000 Windows key,
// 0x20000000 pressed), the left and right modifier keys that were down (bit 0 left Shift ... bit 7 right
// Windows key) and the key data (the high word of the message's key data with its low byte the previous-state
// bit; 0 for a character).
struct FoldedKey {
    uint32_t keyWord = 0;
    uint32_t sideModifiers = 0;
    uint32_t keyData = 0;

    friend bool operator==(const FoldedKey&, const FoldedKey&) = default;
};

// Whether a virtual key is down, as of the message being handled.
using KeyDownReader = std::function<bool(uint8_t virtualKey)>;

// Folds the modifiers into a key or character message, from the key states: Shift, Ctrl and the Windows keys
// with their sides; Alt only when the message's context bit says Alt is held. A character gets Shift and Ctrl
// from the key states, Alt from its context bit, and no sides. Nothing for other messages, for a key without
// a virtual key unless Ctrl and Alt are both held, or for a character while a Windows key is held.
std::optional<FoldedKey> FoldKeyMessage(const Message& message, const KeyDownReader& isDown);

} // namespace Platform::Window
