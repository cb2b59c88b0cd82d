#pragma once

#include <cstdint>
#include <vector>

namespace Platform::Midi {

// The length of a short message by its first byte: 3 for 80-BF and E0-EF, 2 for C0-DF, 0 for F0 and F7
// (they frame long messages), 2 for F1, F3, F4 and F5, 3 for F2, 1 for F6 and F8-FF, and 1 for a data byte.
int ShortMessageLength(std::uint8_t firstByte);

// Packs up to three bytes into one word, the first byte lowest, as the Data callback reports them.
std::uint32_t PackShortMessage(const std::vector<std::uint8_t>& bytes);

} // namespace Platform::Midi
