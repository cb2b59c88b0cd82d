/*
 * Bitmaps are loaded by name, cut into parts, colorized and filled, and the results are checked as
 * packed pixels, rectangles, reference counts and exact error texts. Names starting with "::" go
 * through the resource finder that the fixture installs, other names are file paths, and a loaded
 * bitmap is shared by later loads while something outside the registry holds it. Parts show their
 * owner's image instead of a copy, which is why colorizing a part must leave the sheet alone. The
 * pixel buffer tests need no finder and check strides, bounds and row order directly.
 */
#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "OVFramework/Utilities/Graphics/BitmapData.h"
#include "tests/Support/EmbeddedResourceFinder.h"

#include "tests/Support/ErrorText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace OV {
namespace {

// The macro has to expand to a string literal, because the path is formed by joining adjacent
// literals.
constexpr const char* kSheetPath = OV_TEST_DATA "/Sheet.png";

using TestSupport::ErrorOf;

RCPtr<LColorizer> Colorizer(ColorT<float> color, int32_t type = LColorizer::kSolid, ColorT<float> end = {}) {
    RCPtr<LColorizer> colorizer = LColorizer::Create();
    colorizer->color = color;
    colorizer->type = type;
    colorizer->gradientEndColor = end;
    return colorizer;
}

// Packs a pixel as 0xAARRGGBB, so that one number compares all four channels: opaque red is
// 0xFFFF0000.
uint32_t ARGB(const LBitmap& bitmap, int32_t x, int32_t y) {
    return bitmap.GetPixel(x, y).ToARGB();
}

// The finder is static state of LBitmap, so it is set before each test and cleared afterwards to
// keep it from reaching other tests.
class BitmapTest : public testing::Test {
protected:
    void SetUp() override { LBitmap::SetResourceFinder(&TestSupport::FindEmbeddedResource); }
    void TearDown() override { LBitmap::SetResourceFinder(nullptr); }
};

TEST_F(BitmapTest, AResourceLoadsOnceWhateverTheLetterCase) {
    const RCPtr<LBitmap> sheet = LBitmap::Load(u"::Sheet.png");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->GetRect(), (RectT<int32_t>{0, 0, 40, 20}));
    EXPECT_EQ(sheet->GetName(), WString(u"::Sheet.png"));
    EXPECT_EQ(LBitmap::Load(u"::SHEET.PNG").Get(), sheet.Get());
    EXPECT_EQ(ARGB(*sheet, 2, 1), 0xFFC81E1Eu);
}

TEST_F(BitmapTest, WhatCannotBeLoadedIsNotRegistered) {
    // Only the growth of the count matters, since earlier lookups are included in it.
    const int before = TestSupport::GetEmbeddedResourceLookupCount();
    EXPECT_FALSE(LBitmap::Load(u"::Missing.png"));
    EXPECT_FALSE(LBitmap::Load(u"::Missing.png"));
    EXPECT_EQ(TestSupport::GetEmbeddedResourceLookupCount(), before + 2); // tried again, not remembered
    EXPECT_FALSE(LBitmap::Load(u"/no/such/folder/Sheet.png"));
    // Without a finder even a resource that exists gives a null bitmap, not an error.
    LBitmap::SetResourceFinder(nullptr);
    EXPECT_FALSE(LBitmap::Load(u"::Sheet.png"));
}

TEST_F(BitmapTest, AFileIsKnownByItsResolvedPathInItsOwnLetterCase) {
    const RCPtr<LBitmap> sheet = LBitmap::Load(WString(kSheetPath));
    ASSERT_TRUE(sheet);
    // The detour leaves the data folder and enters it again by name, so it resolves to the same
    // file only while that folder is called Data.
    const std::string roundabout = std::string(OV_TEST_DATA) + "/../Data/./Sheet.png";
    EXPECT_EQ(LBitmap::Load(WString(roundabout.c_str())).Get(), sheet.Get());
    std::string upper = kSheetPath;
    // "Sheet.png" is 9 characters long, so just the file name changes case. The load is expected
    // to fail, which needs a file system that tells letter cases apart.
    upper.replace(upper.size() - 9, 9, "SHEET.PNG");
    EXPECT_FALSE(LBitmap::Load(WString(upper.c_str())));
}

TEST_F(BitmapTest, ReleasingTheLastHolderUnregistersAndAReloadDecodesAgain) {
    RCPtr<LBitmap> sheet = LBitmap::Load(u"::Sheet.png");
    ASSERT_TRUE(sheet);
    RCPtr<LBitmap> sprite = sheet->CreateSubBitmap(10, 0, 10, 10);
    sheet = nullptr; // the sprite still holds it
    const int before = TestSupport::GetEmbeddedResourceLookupCount();
    // The pointer returned here is gone at the end of the statement, which leaves the sprite as
    // the only outside holder again.
    EXPECT_EQ(LBitmap::Load(u"::sheet.png").Get(), sprite->GetOwner().Get());
    EXPECT_EQ(TestSupport::GetEmbeddedResourceLookupCount(), before);
    sprite = nullptr;
    sheet = LBitmap::Load(u"::Sheet.png");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(TestSupport::GetEmbeddedResourceLookupCount(), before + 1);
    EXPECT_EQ(sheet->GetReferenceCount(), 2); // here and in the registry
    // The registry's reference is the internal one of the two, so it can be told apart from a
    // holder that keeps the bitmap in use.
    EXPECT_EQ(sheet->GetInternalReferenceCount(), 1);
}

TEST_F(BitmapTest, SubBitmapsOfSubBitmapsShowTheOwnersImage) {
    const RCPtr<LBitmap> sheet = LBitmap::Load(u"::Sheet.png");
    const RCPtr<LBitmap> checker = sheet->CreateSubBitmap(10, 0, 10, 10);
    // Offsets add up to a place in the owner: (10, 0) plus (2, 3) gives (12, 3).
    const RCPtr<LBitmap> corner = checker->CreateSubBitmap(2, 3, 4, 4);
    // A width and height of zero stand for the whole of the part, not for an empty one.
    const RCPtr<LBitmap> whole = corner->CreateSubBitmap(0, 0, 0, 0);
    EXPECT_EQ(corner->GetRect(), (RectT<int32_t>{12, 3, 4, 4}));
    EXPECT_EQ(whole->GetRect(), corner->GetRect());
    for (const RCPtr<LBitmap>& part : {checker, corner, whole}) {
        EXPECT_EQ(part->GetOwner().Get(), sheet.Get());
        EXPECT_EQ(part->GetSourceImage(), sheet->GetSourceImage());
        EXPECT_TRUE(part->GetName().IsEmpty());
    }
    EXPECT_EQ(ARGB(*corner, 0, 0), ARGB(*sheet, 12, 3));
    // The handle is the address of the shared image, so it says nothing about which part it was
    // taken from.
    EXPECT_EQ(LBitmap::GetHandle(corner), reinterpret_cast<uintptr_t>(sheet->GetSourceImage()));
    EXPECT_EQ(LBitmap::GetHandle(nullptr), 0u);
}

TEST_F(BitmapTest, APartReachingOutOfTheImageIsCheckedPixelByPixel) {
    const RCPtr<LBitmap> sheet = LBitmap::Load(u"::Sheet.png");
    // The part would end at column 45 and row 25 of a 40 by 20 image. Creating it succeeds all the
    // same, and only its first 5 columns and 5 rows have pixels behind them.
    const RCPtr<LBitmap> beyond = sheet->CreateSubBitmap(35, 15, 10, 10);
    EXPECT_EQ(ARGB(*beyond, 1, 1), ARGB(*sheet, 36, 16));
    EXPECT_EQ(beyond->GetLastStatus(), LBitmap::kOk);
    // Column 5 of the part is column 40 of the sheet, the first one outside. The answer is a
    // default colour, and only the status tells it from a real pixel.
    EXPECT_EQ(beyond->GetPixel(5, 0), (ColorT<float>{}));
    EXPECT_EQ(beyond->GetLastStatus(), LBitmap::kInvalidParameter);

    const RCPtr<LBitmap> clone = beyond->Clone();
    // Cloning raises nothing here: the clone has the part's size, moved to the origin, but no
    // image. Later use of it as a target is what fails.
    EXPECT_EQ(clone->GetSourceImage(), nullptr);
    EXPECT_EQ(clone->GetRect(), (RectT<int32_t>{0, 0, 10, 10}));
    const std::string noImage =
        "Runtime Error : OV::LBitmap::ApplyColorizer : Utilities\\Graphics\\Bitmap : Line 366";
    EXPECT_EQ(ErrorOf([&] { LBitmap::ApplyColorizer(clone, Colorizer({1, 0, 0, 1}), 1); }), noImage);
    EXPECT_EQ(ErrorOf([&] {
                  LBitmap::CreatePartBitmap(Colorizer({1, 0, 0, 1}), 1, 5, 5, beyond, nullptr);
              }),
              noImage);
    // This clone does have an image; a null colorizer is refused with the same text as a missing
    // image.
    EXPECT_EQ(ErrorOf([&] { LBitmap::ApplyColorizer(sheet->Clone(), nullptr, 1); }), noImage);

    const RCPtr<LBitmapData> data = beyond->LockPixels(); // the owner's whole image
    EXPECT_EQ(data->GetWidth(), 40);
    // 40 pixels of 4 bytes each make 160 bytes a row.
    EXPECT_EQ(data->GetStride(), 160);
    // Coordinates in the locked data are the sheet's, not the part's: (36, 16) here is pixel (1,
    // 1) of the part.
    EXPECT_EQ(static_cast<uint32_t>(*data->GetPixelAddress(36, 16)), ARGB(*sheet, 36, 16));
    EXPECT_EQ(data->GetPixelAddress(40, 0), nullptr);
    EXPECT_EQ(data->GetPixelAddress(0, -1), nullptr);
}

TEST_F(BitmapTest, ColorizingBlendsTheColorAndKeepsTheShape) {
    const RCPtr<LBitmap> sheet = LBitmap::Load(u"::Sheet.png");
    const RCPtr<LBitmap> mask = sheet->CreateSubBitmap(20, 0, 10, 10);
    const uint32_t shared = ARGB(*mask, 4, 4);
    // The mask decides the size of the result, 10 by 10; the 99 by 99 asked for has no effect.
    const RCPtr<LBitmap> part =
        LBitmap::CreatePartBitmap(Colorizer({1, 0, 0, 1}), 0.5f, 99, 99, nullptr, mask);
    EXPECT_EQ(part->GetRect(), (RectT<int32_t>{0, 0, 10, 10}));
    // Halfway from white to red keeps red at 255 and takes green and blue to 127.5, which rounds
    // up to 0x80.
    EXPECT_EQ(ARGB(*part, 4, 4), 0xFFFF8080u);    // white, opaque
    EXPECT_EQ(part->GetPixel(1, 4).a * 255, 128); // the disc's soft edge keeps its alpha
    // The colour channels are the same as in the opaque middle, so they are not scaled by the
    // pixel's alpha.
    EXPECT_EQ(ARGB(*part, 1, 4) & 0x00FFFFFFu, 0x00FF8080u);
    EXPECT_EQ(ARGB(*part, 0, 0) >> 24, 0u);
    EXPECT_EQ(ARGB(*mask, 4, 4), shared); // the shared sheet is untouched
}

// A colour alpha times alpha above 1 pushes the blend out of the byte: it saturates at 0 and 255.
TEST_F(BitmapTest, ColorizingAboveFullStrengthSaturates) {
    struct Case {
        uint32_t pixel;
        ColorT<float> color;
        float alpha;
        uint32_t colorized;
    };
    // At strength 2 a channel becomes twice the colour minus the pixel. In the last case red is
    // 510 - 255 = 255, green is 0 - 255 and stops at 0, and blue is 255 - 255 = 0.
    const Case cases[] = {
        {0xFF000000u, {1, 1, 1, 1}, 1.5f, 0xFFFFFFFFu},    // 1.5 x 255 on black
        {0xFFFFFFFFu, {0, 0, 0, 1}, 2.0f, 0xFF000000u},    // -1 x 255 on white
        {0x80FFFFFFu, {1, 0, 0.5f, 1}, 2.0f, 0x80FF0000u}, // over, under and within; alpha kept
    };
    for (const Case& c : cases) {
        ColorT<float> pixel;
        pixel.FromARGB(c.pixel);
        RCPtr<LBitmap> bitmap = LBitmap::CreateFilledBitmap(1, 1, pixel);
        // The bitmap passed in is changed in place, so each case starts from a freshly filled
        // pixel.
        LBitmap::ApplyColorizer(bitmap, Colorizer(c.color), c.alpha);
        EXPECT_EQ(ARGB(*bitmap, 0, 0), c.colorized) << std::hex << c.pixel << " x " << c.alpha;
    }
}

TEST_F(BitmapTest, FillsAndTheirErrors) {
    const ColorT<float> green{0, 1, 0, 1};
    // The end colour equals the start colour, which keeps this a plain fill; a different end
    // colour takes the gradient path, as one of the cases below does.
    const RCPtr<LBitmap> solid = LBitmap::CreateColorizedBitmap(Colorizer(green, 1, green), 0.5f, 3, 2);
    EXPECT_EQ(solid->GetRect(), (RectT<int32_t>{0, 0, 3, 2}));
    // In a fill the strength goes into the alpha, 0.5 x 255 rounded up to 0x80, while the colour
    // stays pure green.
    EXPECT_EQ(ARGB(*solid, 2, 1), 0x8000FF00u);
    const RCPtr<LBitmap> image = LBitmap::CreateFilledBitmap(2, 2, green);
    struct Case {
        std::function<void()> action;
        const char* text;
    };
    // Each text names the function that raises, which need not be the one called: a gradient asked
    // of CreateColorizedBitmap is refused further down, in CreateGradientFilledBitmap. The actions
    // capture by reference, so they must run while the colour and the image above exist.
    const Case cases[] = {
        {[] { LBitmap::CreateFilledBitmap(0, 5, {}); },
         "Runtime Error : OV::LBitmap::CreateFilledBitmap : Utilities\\Graphics\\Bitmap : Line 319"},
        {[] { LBitmap::CreateColorizedBitmap(Colorizer({}), 1, 5, -1); },
         "Runtime Error : OV::LBitmap::CreateColorizedBitmap : Utilities\\Graphics\\Bitmap : Line 290"},
        {[&] { LBitmap::CreateColorizedBitmap(Colorizer(green, 2, {}), 1, 5, 5); },
         "Domain Error : OV::LBitmap::CreateGradientFilledBitmap : Utilities\\Graphics\\Bitmap : Line 354"},
        {[&] {
             // White differs from the green start colour, so type 1 does not prevent this from
             // being treated as a gradient.
             LBitmap::ApplyColorizer(image->Clone(), Colorizer(green, 1, {1, 1, 1, 1}), 1);
         },
         "Domain Error : OV::LBitmap::CreateGradientFilledBitmap : Utilities\\Graphics\\Bitmap : Line 354"},
        {[&] { LBitmap::CreatePartBitmap(Colorizer(green), 1, 5, 5, image, image); },
         "Domain Error : OV::LBitmap::ApplyColorizer : Utilities\\Graphics\\Bitmap : Line 432"},
        // No colorizer: refused as ApplyColorizer refuses it, whatever the part has.
        {[] { LBitmap::CreateColorizedBitmap(nullptr, 1, 5, 5); },
         "Runtime Error : OV::LBitmap::CreateColorizedBitmap : Utilities\\Graphics\\Bitmap : Line 290"},
        {[] { LBitmap::CreatePartBitmap(nullptr, 1, 5, 5, nullptr, nullptr); },
         "Runtime Error : OV::LBitmap::ApplyColorizer : Utilities\\Graphics\\Bitmap : Line 366"},
        {[&] { LBitmap::CreatePartBitmap(nullptr, 1, 5, 5, image, nullptr); },
         "Runtime Error : OV::LBitmap::ApplyColorizer : Utilities\\Graphics\\Bitmap : Line 366"},
        {[&] { LBitmap::CreatePartBitmap(nullptr, 1, 5, 5, image, image); },
         "Runtime Error : OV::LBitmap::ApplyColorizer : Utilities\\Graphics\\Bitmap : Line 366"},
        {[&] {
             LBitmapData(image, LBitmapData::kRead, LPixelBuffer<unsigned char>::Create(1, 1, 0, nullptr));
         },
         "Domain Error : OV::LBitmapData::LBitmapData : Utilities\\Graphics\\Bitmap : Line 477"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorOf(c.action), c.text);
}

TEST(PixelBufferTest, StridesAddressesAndHeights) {
    // A stride of 0 lets the buffer choose its own, here 32 for a width of 17, and a null source
    // gives zeroed memory.
    const RCPtr<LPixelBuffer<unsigned char>> zeroed = LPixelBuffer<unsigned char>::Create(17, 2, 0, nullptr);
    EXPECT_EQ(zeroed->GetStride(), 32);
    // The bound is the stride, not the width: column 31 has an address although the rows are only
    // 17 wide.
    EXPECT_NE(zeroed->GetPixelAddress(31, 1), nullptr);
    EXPECT_EQ(zeroed->GetPixelAddress(32, 1), nullptr);
    EXPECT_EQ(zeroed->GetPixelAddress(-1, 0), nullptr);
    *zeroed->GetPixelAddress(0, 1) = 7;
    // Growing answers 0, keeps the rows already written and zeroes the added ones. Addresses are
    // asked for again afterwards instead of reusing earlier ones.
    EXPECT_EQ(zeroed->SetHeight(4), 0);
    EXPECT_EQ(zeroed->GetHeight(), 4);
    EXPECT_EQ(*zeroed->GetPixelAddress(0, 1), 7);
    EXPECT_EQ(*zeroed->GetPixelAddress(5, 3), 0);
}

TEST(PixelBufferTest, ABottomUpSourceIsCopiedTopRowFirst) {
    const unsigned char rows[] = {1, 2, 3, 4, 5, 6}; // three rows of 2, stored bottom up
    // The source pointer is the start of the array even for a negative stride. Row 0 is therefore
    // taken from the last pair, 5 and 6, and row 2 from the first, 1 and 2; the buffer's own
    // stride is positive.
    const RCPtr<LPixelBuffer<unsigned char>> buffer = LPixelBuffer<unsigned char>::Create(2, 3, -2, rows);
    EXPECT_EQ(buffer->GetStride(), 2);
    EXPECT_EQ(*buffer->GetPixelAddress(0, 0), 5);
    EXPECT_EQ(*buffer->GetPixelAddress(1, 2), 2);
    // A positive stride keeps the stored order, so the pair 5 and 6 stays in row 2.
    const RCPtr<LPixelBuffer<unsigned char>> topDown = LPixelBuffer<unsigned char>::Create(2, 3, 2, rows);
    EXPECT_EQ(*topDown->GetPixelAddress(0, 2), 5);
}

} // namespace
} // namespace OV
