#pragma once

#include <cstdint>

namespace OV {

// The length of a MIDI message by its first byte: 3 for 0x80-0xBF and 0xE0-0xEF, 2 for 0xC0-0xDF, 0 for 0xF0
// and 0xF7 (they frame system-exclusive messages), 2 for 0xF1, 0xF3, 0xF4 and 0xF5, 3 for 0xF2, 1 for 0xF6
// and 0xF8-0xFF, and 1 for a data byte.
int GetShortMessageLength(uint8_t firstByte);

} // namespace OV
