/*
 * Builds a key code from a typed character and message flags by translating the flags through two
 * tables, one for the key word and one for the side modifiers.
 */
#include "OVFramework/System/KeyCode.h"

namespace OV {

namespace {

struct ModifierBit {
    uint32_t flag;
    uint32_t bit;
};

constexpr ModifierBit kModifierBits[] = {
    {KeyCode::kShiftFlag, KeyCode::kShift}, {KeyCode::kCtrlFlag, KeyCode::kCtrl},
    {KeyCode::kAltFlag, KeyCode::kAlt},     {KeyCode::kWindowsKeyFlag, KeyCode::kWindowsKey},
    {KeyCode::kExtraFlag, KeyCode::kExtra},
};

// A modifier flag together with the flag of its left or right key.
constexpr ModifierBit kSideBits[] = {
    {0x18, 0x01}, {0x28, 0x02},  {0x03, 0x04},  {0x05, 0x08},
    {0xC0, 0x10}, {0x140, 0x20}, {0x600, 0x40}, {0xA00, 0x80},
};

} // namespace

KeyCode::KeyCode(char16_t character, uint32_t modifierFlags) : keyWord(character) {
    for (const ModifierBit& modifier : kModifierBits) {
        if (modifierFlags & modifier.flag)
            keyWord |= modifier.bit;
    }
    // Both bits of an entry must be set. The character 'A' with flags 0x18 gives key word
    // 0x02000041 and side bit 0x01; with 0x08 alone, Shift is set but no side.
    for (const ModifierBit& side : kSideBits) {
        if ((modifierFlags & side.flag) == side.flag)
            sideModifiers |= side.bit;
    }
}

} // namespace OV
