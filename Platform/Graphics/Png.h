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

// An 8-bit RGBA PNG of the image; empty when libpng fails.
std::vector<unsigned char> EncodePng(const Image& image);
bool WritePngFile(const Image& image, const std::string& path);

} // namespace Platform::Graphics
