/*
 * Checks the length GetShortMessageLength gives for each of the 256 byte values.
 */
#include "OVFramework/Midi/ShortMessageLength.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

TEST(ShortMessageLengthTest, FollowsTheStatusByte) {
    struct Range {
        int first;
        int last;
        int length;
    };
    const Range table[] = {{0x00, 0x7F, 1}, {0x80, 0xBF, 3}, {0xC0, 0xDF, 2}, {0xE0, 0xEF, 3},
                           {0xF0, 0xF0, 0}, {0xF1, 0xF1, 2}, {0xF2, 0xF2, 3}, {0xF3, 0xF5, 2},
                           {0xF6, 0xF6, 1}, {0xF7, 0xF7, 0}, {0xF8, 0xFF, 1}};
    // Both ends of a range are included. The counter is an int because a uint8_t would wrap from
    // 0xFF to 0 and never leave the last range.
    for (const Range& range : table)
        for (int byte = range.first; byte <= range.last; ++byte)
            EXPECT_EQ(GetShortMessageLength(static_cast<uint8_t>(byte)), range.length) << std::hex << byte;
}

} // namespace
} // namespace OV
