#include "Platform/Graphics/Png.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Graphics {
namespace {

std::string DataPath(const std::string& name) {
    return std::string(OV_TEST_DATA) + "/" + name;
}

std::vector<unsigned char> ReadData(const std::string& name) {
    std::ifstream file(DataPath(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<uint32_t> PixelsOf(const Image& image) {
    return {image.GetPixels(), image.GetPixels() + image.GetWidth() * image.GetHeight()};
}

// The fixtures hold one 7 x 5 picture whose colours survive at every alpha, 0 and 1 included.
TEST(PngTest, EveryFormatDecodesToTheSameStraightPixels) {
    const std::unique_ptr<Image> reference = DecodePngFile(DataPath("Rgba8.png"));
    ASSERT_TRUE(reference);
    ASSERT_EQ(reference->GetWidth(), 7);
    ASSERT_EQ(reference->GetHeight(), 5);
    uint32_t pixel = 0;
    ASSERT_TRUE(reference->GetPixel(0, 0, pixel));
    EXPECT_EQ(pixel, 0x01C86432u);
    ASSERT_TRUE(reference->GetPixel(1, 0, pixel));
    EXPECT_EQ(pixel, 0x000A141Eu);
    for (const char* name : {"PaletteTrns.png", "Rgba16.png", "Rgba8Interlaced.png"}) {
        const std::unique_ptr<Image> image = DecodePng(ReadData(name));
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(PixelsOf(*image), PixelsOf(*reference)) << name;
    }
}

TEST(PngTest, GreyWithAlphaBecomesEqualChannels) {
    const std::unique_ptr<Image> image = DecodePngFile(DataPath("GreyAlpha.png"));
    ASSERT_TRUE(image);
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
            const uint32_t grey = (x * 40 + y * 7) % 256, alpha = (x * 30 + y * 50) % 256;
            uint32_t pixel = 0;
            ASSERT_TRUE(image->GetPixel(x, y, pixel));
            EXPECT_EQ(pixel, alpha << 24 | grey << 16 | grey << 8 | grey) << x << ", " << y;
        }
    }
}

TEST(PngTest, BrokenOrForeignBytesDecodeToNothing) {
    const std::vector<unsigned char> whole = ReadData("Rgba8.png");
    std::vector<unsigned char> badCrc = whole;
    badCrc[20] ^= 1; // inside the header chunk
    // A changed byte of the compressed pixels, which the chunk's CRC finds.
    std::vector<unsigned char> badData = whole;
    const std::string_view idat = "IDAT";
    badData[std::search(whole.begin(), whole.end(), idat.begin(), idat.end()) - whole.begin() + 12] ^= 0x10;
    // A valid header claiming a side beyond the limit.
    std::vector<unsigned char> huge = whole;
    huge[16] = 0, huge[17] = 0, huge[18] = 0x40, huge[19] = 0x01; // width 16385
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"signature only", {whole.begin(), whole.begin() + 8}},
        {"cut in the image data", {whole.begin(), whole.end() - 30}},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}},
        {"damaged header", badCrc},
        {"damaged image data", badData},
        {"too wide", huge},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(DecodePng(c.bytes)) << c.what;
    EXPECT_FALSE(DecodePngFile(DataPath("Missing.png")));
}

// PNG's CRC-32 and zlib's Adler-32, bit by bit.
uint32_t Crc32(const std::vector<unsigned char>& bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (const unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? 0xEDB88320 ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

uint32_t Adler32(const std::vector<unsigned char>& bytes) {
    uint32_t a = 1, b = 0;
    for (const unsigned char byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void AppendBigEndian(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// A chunk with the CRC its type and data call for.
void AppendChunk(std::vector<unsigned char>& out, std::string_view type,
                 const std::vector<unsigned char>& data) {
    std::vector<unsigned char> typed(type.begin(), type.end());
    typed.insert(typed.end(), data.begin(), data.end());
    AppendBigEndian(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), typed.begin(), typed.end());
    AppendBigEndian(out, Crc32(typed));
}

// An 8-bit RGBA PNG of one row of pixels whose image data is a single stored deflate block, ended by the
// checksum of the row `checksummed`: a changed byte of a stored block is still valid deflate data, so only
// zlib's checksum can tell the row from the checksummed one.
std::vector<unsigned char> StoredPng(const std::vector<unsigned char>& pixels,
                                     const std::vector<unsigned char>& checksummed) {
    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    AppendBigEndian(header, static_cast<uint32_t>(pixels.size() / 4));
    AppendBigEndian(header, 1);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    AppendChunk(png, "IHDR", header);
    // zlib's header, then the last block, stored: its length and the length's complement (little-endian), and
    // the row after its filter byte "none". The bytes before the row are one list: g++ 12 at -O3 takes an
    // insert of a list behind the first ones for a write past the vector's end.
    const auto size = static_cast<uint16_t>(pixels.size() + 1);
    const auto complement = static_cast<uint16_t>(~size);
    std::vector<unsigned char> data = {0x78,
                                       0x01,
                                       0x01,
                                       static_cast<unsigned char>(size),
                                       static_cast<unsigned char>(size >> 8),
                                       static_cast<unsigned char>(complement),
                                       static_cast<unsigned char>(complement >> 8),
                                       0};
    data.insert(data.end(), pixels.begin(), pixels.end());
    std::vector<unsigned char> row = {0};
    row.insert(row.end(), checksummed.begin(), checksummed.end());
    const uint32_t adler = Adler32(row);
    AppendBigEndian(data, adler);
    AppendChunk(png, "IDAT", data);
    AppendChunk(png, "IEND", {});
    return png;
}

TEST(PngTest, ImageDataDamagedBehindAMatchingChunkCrcIsRefused) {
    const std::vector<unsigned char> pixels = {0x32, 0x64, 0xC8, 0x01, 0x1E, 0x14, 0x0A, 0xFF};
    const std::unique_ptr<Image> whole = DecodePng(StoredPng(pixels, pixels));
    ASSERT_TRUE(whole);
    EXPECT_EQ(PixelsOf(*whole), (std::vector<uint32_t>{0x013264C8u, 0xFF1E140Au}));
    std::vector<unsigned char> damaged = pixels;
    damaged[1] ^= 0x40;
    EXPECT_FALSE(DecodePng(StoredPng(damaged, pixels)));
}

TEST(PngTest, EncodingKeepsEveryPixel) {
    const std::unique_ptr<Image> reference = DecodePngFile(DataPath("Rgba8.png"));
    ASSERT_TRUE(reference);
    for (const PngPacking packing : {PngPacking::kSmallest, PngPacking::kQuickToDecode}) {
        const std::unique_ptr<Image> again = DecodePng(EncodePng(*reference, packing));
        ASSERT_TRUE(again);
        EXPECT_EQ(PixelsOf(*again), PixelsOf(*reference));
        EXPECT_TRUE(EncodePng(Image(0, 3), packing).empty());
    }
}

} // namespace
} // namespace Platform::Graphics
