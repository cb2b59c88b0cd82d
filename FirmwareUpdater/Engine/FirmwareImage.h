#pragma once

#include "OVFramework/Utilities/Storage/IArray.h"
#include "OVFramework/Utilities/Storage/OVFile.h"

#include <cstdint>

// The firmware image file: hexadecimal digit pairs, high digit first, with nothing between them. The bytes
// form blocks, each a big-endian length L followed by L bytes; a block travels with its length field.
namespace FirmwareImage {

// Reads the whole file into bytes. E_FAIL, with bytes left empty, for an odd length, a character that is
// not a hexadecimal digit, no bytes at all, or blocks that do not end exactly at the end of the image: a
// file that is not a whole image is never sent. Raises what the file raises when it cannot be read.
OV::OVRESULT ParseFirmwareHexText(OV::IArray<unsigned char>& bytes, OV::File& file);

// Whether the bytes are blocks that end exactly at the end.
bool HasWholeBlocks(const OV::IArray<unsigned char>& bytes);

// The length of the block that starts at position, its length field included.
uint32_t BlockLength(const OV::IArray<unsigned char>& bytes, uint32_t position);

// Replaces the bytes by their upper-case hexadecimal text, two characters per byte, high digit first.
void EncodeBytesAsHexText(OV::IArray<signed char>& bytes);

} // namespace FirmwareImage
