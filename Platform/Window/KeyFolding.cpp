/*
 * Turns a key or character message into one packed word by asking the caller's reader which
 * modifiers are down, with Alt taken from the message itself. Characters leave early with only the
 * low half filled; keys go on to get the virtual key, the pressed bit, the side bits and the key
 * data. The reader has to answer for the moment of this message, so its states must be current
 * before folding.
 */
#include "Platform/Window/KeyFolding.h"

#include "Platform/Window/VirtualKeys.h"

namespace Platform::Window {

namespace {

constexpr uint32_t kCtrl = 0x01000000;
constexpr uint32_t kShift = 0x02000000;
constexpr uint32_t kAlt = 0x04000000;
constexpr uint32_t kWindowsKey = 0x08000000;
constexpr uint32_t kKeyDown = 0x20000000;
// Bits of the key data's high word.
constexpr uint32_t kContextBit = 1u << 13;
constexpr uint32_t kPreviousBit = 1u << 14;

} // namespace

std::optional<FoldedKey> FoldKeyMessage(const Message& message, const KeyDownReader& isDown) {
    const bool press = message.id == WM_KEYDOWN || message.id == WM_SYSKEYDOWN;
    const bool release = message.id == WM_KEYUP || message.id == WM_SYSKEYUP;
    const bool character = message.id == WM_CHAR;
    if (!press && !release && !character)
        return std::nullopt;
    // The high word of lParam: 0xC01E0001 gives 0xC01E.
    const uint32_t flags = static_cast<uint32_t>(static_cast<uint64_t>(message.lParam) >> 16) & 0xFFFF;
    const bool windowsKey = isDown(VK_LWIN) || isDown(VK_RWIN);
    FoldedKey folded;
    folded.keyWord |= isDown(VK_SHIFT) ? kShift : 0;
    folded.keyWord |= isDown(VK_CONTROL) ? kCtrl : 0;
    folded.keyWord |= (flags & kContextBit) ? kAlt : 0;
    if (character) {
        if (windowsKey)
            return std::nullopt;
        folded.keyWord |= static_cast<uint32_t>(message.wParam & 0xFFFF);
        return folded;
    }
    const uint32_t virtualKey = static_cast<uint32_t>(message.wParam & 0xFF);
    if (virtualKey == 0 && !(isDown(VK_CONTROL) && isDown(VK_MENU)))
        return std::nullopt;
    folded.keyWord |= windowsKey ? kWindowsKey : 0;
    // Key 0x41 pressed with Shift held gives 0x22410000.
    folded.keyWord |= (virtualKey << 16) | (press ? kKeyDown : 0);
    // A side is noted only if its modifier is already in the key word, so an Alt key without the
    // context bit adds none.
    const auto side = [&](uint32_t modifier, uint8_t key, uint32_t bit) {
        if ((folded.keyWord & modifier) && isDown(key))
            folded.sideModifiers |= bit;
    };
    side(kShift, VK_LSHIFT, 0x01);
    side(kShift, VK_RSHIFT, 0x02);
    side(kCtrl, VK_LCONTROL, 0x04);
    side(kCtrl, VK_RCONTROL, 0x08);
    side(kAlt, VK_LMENU, 0x10);
    side(kAlt, VK_RMENU, 0x20);
    side(kWindowsKey, VK_LWIN, 0x40);
    side(kWindowsKey, VK_RWIN, 0x80);
    // The scan code in the low byte gives way to 0 or 1: flags 0x001E (first press) give 0, 0x401E
    // (repeat) 0x4001, 0xC01E (release) 0xC001.
    folded.keyData = (flags & 0xFF00) | (press ? ((flags & kPreviousBit) ? 1u : 0u) : 1u);
    return folded;
}

} // namespace Platform::Window
