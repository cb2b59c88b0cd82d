/*
 * Checks the engine's static functions that recognise and read keyboard replies, using messages
 * built byte by byte. No engine or driver is needed, because each function works on the message
 * alone.
 */
#include "FirmwareUpdater/Engine/UpdateEngine.h"
#include "OVFramework/Utilities/Storage/Array.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV::Testing {
namespace {

Array<signed char> Message(const std::vector<uint8_t>& bytes) {
    Array<signed char> message;
    for (uint8_t byte : bytes)
        message.Add(static_cast<signed char>(byte));
    return message;
}

// An identity reply of that length and device byte with the version bytes at 11 to 14.
std::vector<uint8_t> IdentityReply(std::size_t length, uint8_t device,
                                   std::vector<uint8_t> version = {1, 0, 0, 5}) {
    // The length must be at least 15 to hold the version at 11 to 14. The closing F7 goes to the
    // last byte whatever the length, so the 36- and 38-byte replies are wrong in length alone.
    std::vector<uint8_t> reply(length, 0x00);
    const uint8_t header[] = {0xF0, 0x7E, device, 0x06, 0x02};
    std::copy(std::begin(header), std::end(header), reply.begin());
    std::copy(version.begin(), version.end(), reply.begin() + 11);
    reply.back() = 0xF7;
    return reply;
}

TEST(KeyboardRepliesTest, AnIdentityReplyIsThirtySevenBytesWithItsHeader) {
    const struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        bool identity;
    } rows[] = {
        {"device 00", IdentityReply(37, 0x00), true},
        {"any device byte", IdentityReply(37, 0x7F), true},
        {"36 bytes", IdentityReply(36, 0x00), false},
        {"38 bytes", IdentityReply(38, 0x00), false},
        {"a request", {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(LUpdateEngine::IsIdentityReply(Message(row.bytes)), row.identity);
    }
    auto wrongHeader = IdentityReply(37, 0x00);
    // Index 2 is left out because it is the device byte, which may have any value.
    for (std::size_t index : {0, 1, 3, 4}) {
        auto bytes = wrongHeader;
        // Flipping one bit spoils exactly one header byte while length and ending stay right.
        bytes[index] ^= 0x01;
        EXPECT_FALSE(LUpdateEngine::IsIdentityReply(Message(bytes))) << "byte " << index;
    }
}

TEST(KeyboardRepliesTest, OnlyThreeByteRepliesOfTheKeyboardAreClassified) {
    const struct Row {
        std::vector<uint8_t> bytes;
        // -9 stands for every message that is not classified: wrong length, wrong first or last
        // byte, or an unknown middle byte such as 0x41.
        int32_t code;
    } rows[] = {
        {{0xF0, 0x15, 0xF7}, 0x15},
        {{0xF0, 0x1A, 0xF7}, 0x1A},
        {{0xF0, 0x20, 0xF7}, 0x20},
        {{0xF0, 0x40, 0xF7}, 0x40},
        {{0xF0, 0x40, 0x00, 0xF7}, -9},
        {{0xF0, 0x41, 0xF7}, -9},
        {{0xF0, 0x40}, -9},
        {{0xB0, 0x40, 0xF7}, -9},
        {{0xF0, 0x40, 0x00}, -9},
        {{}, -9},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LUpdateEngine::ClassifyReply(Message(row.bytes)), row.code)
            << ::testing::PrintToString(row.bytes);
}

TEST(KeyboardRepliesTest, TheVersionTextIsInByteOrderAndItsMiddleNumbersSwapped) {
    const struct Row {
        std::vector<uint8_t> bytes;
        const char16_t* text;
        std::array<uint32_t, 4> numbers;
    } rows[] = {
        {{1, 0, 0, 5}, u"1.0.0.5", {1, 0, 0, 5}},
        {{1, 2, 3, 4}, u"1.2.3.4", {1, 3, 2, 4}},
        {{1, 0, 0, 12}, u"1.0.0.<", {1, 0, 0, 12}},
    };
    for (const Row& row : rows) {
        FirmwareVersion version;
        LUpdateEngine::ParseIdentityVersion(Message(IdentityReply(37, 0x00, row.bytes)), version);
        EXPECT_EQ(version.text, WString(row.text));
        EXPECT_EQ(version.numbers, row.numbers);
    }
}

} // namespace
} // namespace OV::Testing
