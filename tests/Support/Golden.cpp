/*
 * Holds a drawn picture against a stored PNG and explains a mismatch with numbers and pictures.
 * MatchesGolden either writes the golden and stops, or reads it, checks the sizes and then has
 * Compare walk both pictures into one Difference, which Within judges by the tolerance. The
 * failing paths leave the picture in the build folder, and the per-pixel one adds a diff image.
 * LooksLike gives the same verdict on two pictures in memory and touches no file. Compare and
 * DiffImage rely on their callers for equal sizes.
 */
#include "tests/Support/Golden.h"

#include "Platform/Graphics/Png.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace TestSupport {

using Platform::Graphics::Image;

// Just the exact text "1" counts: with the variable unset, empty or set to "true", the goldens are
// compared and not overwritten.
bool WritingGoldens() {
    const char* value = std::getenv("OV_UPDATE_GOLDENS");
    return value && std::string(value) == "1";
}

namespace {

// The largest difference among the four bytes, not their sum: 0xFF102030 against 0xFF142131 gives
// 4. The bytes become signed before the subtraction, as an unsigned one would wrap when b's byte
// is the larger.
int ChannelDistance(uint32_t a, uint32_t b) {
    int distance = 0;
    for (int shift = 0; shift < 32; shift += 8)
        distance = std::max(
            distance, std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)));
    return distance;
}

// Differing pixels opaque red; equal ones a faded grey of the picture, so the shapes stay recognisable.
std::unique_ptr<Image> DiffImage(const Image& picture, const Image& golden) {
    auto diff = std::make_unique<Image>(picture.GetWidth(), picture.GetHeight());
    for (int32_t y = 0; y < picture.GetHeight(); ++y) {
        for (int32_t x = 0; x < picture.GetWidth(); ++x) {
            uint32_t a = 0, b = 0;
            picture.GetPixel(x, y, a);
            golden.GetPixel(x, y, b);
            // The green byte alone stands for the brightness. A quarter of it on top of 192 runs
            // from 192 to 255, so the sum stays within one byte and can be shifted into all three
            // colour channels.
            const uint32_t grey = 192 + (((a >> 8) & 255) >> 2);
            // The whole value is compared, so a pixel that differs in its top byte alone is red
            // too.
            diff->SetPixel(x, y, a == b ? 0xFF000000u | grey << 16 | grey << 8 | grey : 0xFFFF0000u);
        }
    }
    return diff;
}

std::filesystem::path GoldenPath(const std::string& name) {
    return std::filesystem::path(OV_SOURCE_DIR) / "tests" / "golden" / (name + ".png");
}

// How two pictures of one size differ: in how many pixels, where first, and by how much at most.
struct Difference {
    int64_t differing = 0;
    int worst = 0;
    int32_t firstX = 0;
    int32_t firstY = 0;

    // Both limits are inclusive, and both must hold. With kTextTolerance a picture of 96 x 48 has
    // 4608 pixels and a share of 23.04, so 23 differing pixels pass and 24 fail, as does a single
    // channel that is off by 9. The default tolerance of zeros demands equality.
    bool Within(const GoldenTolerance& tolerance, int64_t pixels) const {
        return worst <= tolerance.channel && static_cast<double>(differing) <= tolerance.pixelShare * pixels;
    }
};

Difference Compare(const Image& picture, const Image& expected) {
    Difference difference;
    for (int32_t y = 0; y < picture.GetHeight(); ++y) {
        for (int32_t x = 0; x < picture.GetWidth(); ++x) {
            uint32_t a = 0, b = 0;
            picture.GetPixel(x, y, a);
            expected.GetPixel(x, y, b);
            if (a == b)
                continue;
            // The old count is tested, so the position is stored once, for the first difference in
            // reading order: the topmost row, then the leftmost pixel in it.
            if (difference.differing++ == 0) {
                difference.firstX = x;
                difference.firstY = y;
            }
            difference.worst = std::max(difference.worst, ChannelDistance(a, b));
        }
    }
    return difference;
}

} // namespace

bool LooksLike(const Image& picture, const Image& expected, const GoldenTolerance& tolerance) {
    // The size checks come first and cut the expression short, so Compare never sees pictures of
    // two sizes. The width is widened before the product, which is then formed in 64 bits.
    return picture.GetWidth() == expected.GetWidth() && picture.GetHeight() == expected.GetHeight() &&
           Compare(picture, expected).Within(tolerance, int64_t{picture.GetWidth()} * picture.GetHeight());
}

std::unique_ptr<Image> ReadGolden(const std::string& name) {
    return Platform::Graphics::DecodePngFile(GoldenPath(name).string());
}

testing::AssertionResult MatchesGolden(const Image& picture, const std::string& name,
                                       const GoldenTolerance& tolerance) {
    const std::filesystem::path golden = GoldenPath(name);
    if (WritingGoldens()) {
        std::filesystem::create_directories(golden.parent_path());
        if (!Platform::Graphics::WritePngFile(picture, golden.string()))
            return testing::AssertionFailure() << "cannot write " << golden;
        return testing::AssertionSuccess();
    }
    const std::filesystem::path output = std::filesystem::path(OV_BINARY_DIR) / "golden";
    // Made before the golden is read, so that each failing path below has a folder to write into.
    std::filesystem::create_directories(output);
    const std::string actualPath = (output / (name + ".actual.png")).string();
    const std::unique_ptr<Image> expected = ReadGolden(name);
    if (!expected) {
        Platform::Graphics::WritePngFile(picture, actualPath);
        return testing::AssertionFailure() << "no golden " << golden << " (the picture is in " << actualPath
                                           << "; OV_UPDATE_GOLDENS=1 writes the golden)";
    }
    // Checked apart from the pixels: with two sizes there is no pixel-by-pixel comparison, so this
    // failure has no diff image.
    if (expected->GetWidth() != picture.GetWidth() || expected->GetHeight() != picture.GetHeight()) {
        Platform::Graphics::WritePngFile(picture, actualPath);
        return testing::AssertionFailure() << name << ": the picture is " << picture.GetWidth() << " x "
                                           << picture.GetHeight() << ", the golden " << expected->GetWidth()
                                           << " x " << expected->GetHeight() << " (see " << actualPath << ")";
    }
    const Difference difference = Compare(picture, *expected);
    const int64_t pixels = int64_t{picture.GetWidth()} * picture.GetHeight();
    if (difference.Within(tolerance, pixels))
        return testing::AssertionSuccess();
    const std::string diffPath = (output / (name + ".diff.png")).string();
    Platform::Graphics::WritePngFile(picture, actualPath);
    Platform::Graphics::WritePngFile(*DiffImage(picture, *expected), diffPath);
    return testing::AssertionFailure()
           << name << ": " << difference.differing << " of " << pixels << " pixels differ, first at ("
           << difference.firstX << ", " << difference.firstY << "), by up to " << difference.worst << " (see "
           << actualPath << " and " << diffPath << ")";
}

} // namespace TestSupport
