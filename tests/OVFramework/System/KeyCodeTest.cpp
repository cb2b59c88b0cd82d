/*
 * Checks how a 32-bit key word is divided and how two codes are compared. The low 16 bits hold a
 * character, bits 16 to 23 a virtual key and bits 24 to 28 the modifiers; bit 29 marks a pressed
 * virtual key, and the sign bit is set in the empty code. Tables of raw words go through the
 * predicates, the constructor that takes flags, and Matches.
 */
#include "OVFramework/System/KeyCode.h"
#include "OVFramework/Utilities/Storage/Array.h"

#include "PrintableKeyCode.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

TEST(KeyCodeTest, TheDefaultCodeIsTheEmptyCode) {
    const KeyCode empty;
    EXPECT_EQ(empty, KeyCode(0x80000000, 0, 0));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_FALSE(empty.IsCharacterCode());
    Array<KeyCode> codes;
    codes.SetCount(2);
    // Items that SetCount adds must be empty codes, not zero words, because a zero word counts as
    // a character.
    EXPECT_EQ(*codes.GetItem(1), empty);
}

// Modifier bits and bit 29 do not matter here: 0x20000000 is still a character because its virtual
// key byte is zero, while 0x00010000 already has a bit in that byte.
TEST(KeyCodeTest, ACodeIsACharacterWithoutAVirtualKeyOrTheSignBit) {
    const struct {
        uint32_t keyWord;
        bool character;
    } cases[] = {
        {0x00000061, true},  {0x0F00FFFF, true},  {0x20000000, true},  {0x00010000, false},
        {0x20740000, false}, {0x80000000, false}, {0x80000061, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCode(c.keyWord, 0, 0).IsCharacterCode(), c.character) << std::hex << c.keyWord;
}

TEST(KeyCodeTest, AVirtualKeyCodeIsAPressedVirtualKey) {
    const struct {
        uint32_t keyWord;
        bool virtualKey;
    } cases[] = {
        {0x20090000, true},  {0x22090000, true}, {0x00090000, false}, // released
        {0x20000041, false},                                          // a character
        {0xA0090000, false},                                          // the sign bit
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCode(c.keyWord, 0, 0).IsVirtualKeyCode(), c.virtualKey) << std::hex << c.keyWord;
}

// Each modifier is a flag followed by its left and right side flags. For 0x0018, 0x0008 is Shift
// and sets 0x02000000 in the key word, and 0x0010 is its left side and sets 0x01 in the side word.
// 0x0596 holds side flags alone, so nothing of it is kept.
TEST(KeyCodeTest, ACharacterTakesItsModifiersAndTheirSides) {
    const struct {
        uint32_t flags;
        uint32_t keyWord;
        uint32_t sideModifiers;
    } cases[] = {
        {0x0000, 0x00000041, 0x00}, {0x0008, 0x02000041, 0x00}, {0x0018, 0x02000041, 0x01}, // left Shift
        {0x0028, 0x02000041, 0x02},                                                         // right Shift
        {0x0001, 0x01000041, 0x00}, {0x0003, 0x01000041, 0x04},                             // left Ctrl
        {0x0005, 0x01000041, 0x08},                                                         // right Ctrl
        {0x00C0, 0x04000041, 0x10},                                                         // left Alt
        {0x0140, 0x04000041, 0x20},                                                         // right Alt
        {0x0600, 0x08000041, 0x40},                             // left Windows key
        {0x0A00, 0x08000041, 0x80},                             // right Windows key
        {0x1000, 0x10000041, 0x00}, {0x0596, 0x00000041, 0x00}, // side flags without their modifier
        {0x1FFF, 0x1F000041, 0xFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCode(u'A', c.flags), KeyCode(c.keyWord, c.sideModifiers, 0)) << std::hex << c.flags;
}

TEST(KeyCodeTest, CharactersMatchWithoutCtrlAndShiftOtherCodesOnlyWhenEqual) {
    const struct {
        KeyCode typed;
        KeyCode bound;
        bool matches;
    } cases[] = {
        {KeyCode(u'a', KeyCode::kShiftFlag), KeyCode(u'a', 0), true},
        {KeyCode(0x13, KeyCode::kCtrlFlag), KeyCode(0x13, 0, 0), true},
        {KeyCode(u'a', KeyCode::kAltFlag), KeyCode(u'a', 0), false},
        {KeyCode(u'a', 0), KeyCode(u'A', 0), false},
        {KeyCode(0x13, 0, 0), KeyCode(0x53, 0, 0), false},
        {KeyCode(0x20740000, 0x01, 0x01), KeyCode(0x20740000, 0, 0), true}, // side and data take no part
        {KeyCode(0x23740000, 0, 0), KeyCode(0x20740000, 0, 0), false},
        {KeyCode(0x00740000, 0, 0), KeyCode(0x20740000, 0, 0), false}, // released
        {KeyCode(0x22740000, 0, 0), KeyCode(0x20740000, 0, 0), false}, // Shift counts for virtual keys
        {KeyCode(), KeyCode(), true},
        {KeyCode(), KeyCode(0, 0, 0), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.typed.Matches(c.bound), c.matches) << testing::PrintToString(c.typed);
        // Matching is symmetric, so each row must give the same answer with its two codes
        // exchanged.
        EXPECT_EQ(c.bound.Matches(c.typed), c.matches) << testing::PrintToString(c.typed);
    }
}

} // namespace
} // namespace OV
