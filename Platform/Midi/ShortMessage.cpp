/*
 * Works out from a message's first byte how many bytes it takes, and packs up to three bytes into
 * one word; both functions keep no state.
 */
#include "Platform/Midi/ShortMessage.h"

namespace Platform::Midi {

int ShortMessageLength(std::uint8_t firstByte) {
    if (firstByte < 0x80)
        return 1;
    if (firstByte < 0xC0 || (firstByte >= 0xE0 && firstByte < 0xF0))
        return 3;
    if (firstByte < 0xE0)
        return 2;
    switch (firstByte) {
    case 0xF0:
    case 0xF7:
        return 0;
    case 0xF1:
    case 0xF3:
    case 0xF4:
    case 0xF5:
        return 2;
    case 0xF2:
        return 3;
    default:
        return 1;
    }
}

std::uint32_t PackShortMessage(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t packed = 0;
    // Bytes past the third are dropped and absent ones stay zero: 90 3C 40 packs to 0x00403C90.
    for (std::size_t i = 0; i < bytes.size() && i < 3; ++i)
        packed |= std::uint32_t{bytes[i]} << (8 * i);
    return packed;
}

} // namespace Platform::Midi
