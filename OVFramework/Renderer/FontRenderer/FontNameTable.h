#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace OV {

// A family and a subfamily that a font of a font file names, with the font's index in the file.
struct FontFaceName {
    std::u16string family;
    // Lower-cased (ASCII).
    std::u16string subfamily;
    int32_t index = 0;
};

// The family and subfamily names of every font of a TrueType or OpenType file, or of a collection ("ttcf"),
// in the order of the file: taken from the name table's records of platform 1 (language 0, 8-bit text) and
// platform 3 (language 0x0409, UTF-16 big-endian), empty strings left out; a pair is complete once both are
// known, and a font may name several. Every read is checked against the file: a font whose tables point
// outside it gives nothing, nor does a file too short for its header.
std::vector<FontFaceName> ReadFontNames(std::span<const uint8_t> file);
// The same over a file of that size read in pieces: read fills size bytes from offset, false when it cannot.
using FontFileRead = std::function<bool(uint64_t offset, uint8_t* out, uint32_t size)>;
std::vector<FontFaceName> ReadFontNames(uint64_t fileSize, const FontFileRead& read);

} // namespace OV
