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
