#pragma once

#include "Platform/Graphics/Image.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Platform::Graphics {

// The largest side a decoded image may have.
inline constexpr uint32_t kMaxPngSide = 16384;

// Any PNG (palette, grey, transparency chunk, 16 bits, interlaced) as straight 8-bit ARGB, colours kept
// exactly at every alpha. Null for bytes that are not a whole, valid PNG or whose sides exceed the limit.
std::unique_ptr<Image> DecodePng(std::span<const unsigned char> bytes);
// Null also when the file cannot be read.
std::unique_ptr<Image> DecodePngFile(const std::string& path);

// How a PNG is packed: as small as it gets, or with its rows unfiltered and lightly compressed, a larger file
// that decodes several times faster (for pictures a program decodes at every start).
enum class PngPacking { kSmallest, kQuickToDecode };

// An 8-bit RGBA PNG of the image; empty when libpng fails.
std::vector<unsigned char> EncodePng(const Image& image, PngPacking packing = PngPacking::kSmallest);
bool WritePngFile(const Image& image, const std::string& path, PngPacking packing = PngPacking::kSmallest);

} // namespace Platform::Graphics
