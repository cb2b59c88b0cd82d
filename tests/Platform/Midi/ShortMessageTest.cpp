/*
 * Checks the length of a short MIDI message, which follows from its first byte, and the packing of
 * its bytes into one integer.
 */
#include "Platform/Midi/ShortMessage.h"

#include <gtest/gtest.h>

namespace Platform::Midi {
namespace {

TEST(ShortMessageTest, LengthFollowsTheFirstByte) {
    struct Case {
        std::uint8_t first;
        int length;
    };
    // Both ends of each range are tried; 0 stands for F0 and F7, which have no short form.
    for (auto [first, length] : {Case{0x00, 1}, Case{0x7F, 1}, Case{0x80, 3}, Case{0xBF, 3}, Case{0xC0, 2},
                                 Case{0xDF, 2}, Case{0xE0, 3}, Case{0xEF, 3}, Case{0xF0, 0}, Case{0xF1, 2},
                                 Case{0xF2, 3}, Case{0xF3, 2}, Case{0xF4, 2}, Case{0xF5, 2}, Case{0xF6, 1},
                                 Case{0xF7, 0}, Case{0xF8, 1}, Case{0xFE, 1}, Case{0xFF, 1}})
        EXPECT_EQ(ShortMessageLength(first), length) << "first byte " << int{first};
}

TEST(ShortMessageTest, PacksTheFirstByteLowest) {
    // 0x90 + (0x3C << 8) + (0x64 << 16) = 0x643C90.
    EXPECT_EQ(PackShortMessage({0x90, 0x3C, 0x64}), 0x643C90u);
    EXPECT_EQ(PackShortMessage({0xC0, 0x05}), 0x05C0u);
}

} // namespace
} // namespace Platform::Midi
