#pragma once

#include "OVFramework/Utilities/Storage/IArray.h"
#include "OVFramework/Utilities/Storage/OVFile.h"

#include <cstdint>
#include <functional>

// The firmware image file: hexadecimal digit pairs, high digit first, with nothing between them. The bytes
// form blocks, each a big-endian length L followed by L bytes; a block travels with its length field.
namespace FirmwareImage {

// The keyboard's image is a few hundred KiB of text at most; a longer file is no image and is not read.
constexpr uint32_t kMaxTextBytes = 4 * 1024 * 1024;

// Why a file is no image that can be sent.
enum class Fault { None, Missing, NotRegularFile, TooLarge, Unreadable, NotWholeImage };

// A fault, with the system's error number where the system refused to look at the file or to let this process
// read it (0 otherwise).
struct Finding {
    Fault fault = Fault::None;
    int error = 0;
};

// Reads the whole file into bytes, in a few large reads. E_FAIL, with bytes left empty, for a file longer
// than kMaxTextBytes, an odd length, a character that is not a hexadecimal digit, no bytes at all, or
// blocks that do not end exactly at the end of the image: a file that is not a whole image is never sent.
// E_ABORT, bytes empty, when stop answers true between two reads. Raises what the file raises when it
// cannot be read.
OV::OVRESULT ParseFirmwareHexText(OV::IArray<unsigned char>& bytes, OV::File& file,
                                  const std::function<bool()>& stop = {}, Finding* finding = nullptr);

// Opens the regular file at the absolute path, without blocking, and parses it as above. E_FAIL also for a
// path without a folder or a name, and for a file that cannot be opened or read. Where finding is given it
// tells why a failure failed (None after success or a stop): a file or a folder on its path that is not there
// is Missing; a file that this process may not read, or whose path it may not follow (a folder it may not
// search, a loop of links), is Unreadable with the system's error.
OV::OVRESULT ReadFirmwareImage(const OV::WString& path, OV::IArray<unsigned char>& bytes,
                               const std::function<bool()>& stop = {}, Finding* finding = nullptr);

// What is wrong with the file as an image; None for one that can be sent. Reads it whole.
Finding JudgeFirmwareImage(const OV::WString& path);

// Whether the bytes are blocks that end exactly at the end.
bool HasWholeBlocks(const OV::IArray<unsigned char>& bytes);

// The length of the block that starts at position, its length field included.
uint32_t BlockLength(const OV::IArray<unsigned char>& bytes, uint32_t position);

// Replaces the bytes by their upper-case hexadecimal text, two characters per byte, high digit first.
void EncodeBytesAsHexText(OV::IArray<signed char>& bytes);

} // namespace FirmwareImage
