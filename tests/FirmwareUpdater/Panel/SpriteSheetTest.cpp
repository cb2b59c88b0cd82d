/*
 * Checks the panel's sprite sheet from four sides: the layout table that places its sprites, the
 * skin that cuts image parts from it, the generator that draws it, and the contrast of the texts
 * written over it. The PNG is read both from the document folder and from the embedded resource.
 * The first test holds the two copies byte for byte equal, so the tests that follow may use
 * either. Names and rectangles come from the layout, colours and parts from the embedded skin, and
 * both are measured on decoded pixels. The last test also sets the bitmap class's resource finder,
 * which outlives a test unless it is reset.
 */
#include "FirmwareUpdater/Panel/art/SpriteSheetLayout.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "Platform/Graphics/Png.h"
#include "Platform/Shell/Resource.h"
#include "tests/Support/Contrast.h"
#include "tests/Support/PrintableString.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace OV {
namespace {

// The folder macro has to expand to a string literal, since the path is made by joining two
// adjacent literals.
const std::string kSheetFile = OV_PANEL_DOCUMENT_FOLDER "/spraylinespritesheet.png";
// Where the labels write over the background: from the first label's top to the last one's bottom.
const Platform::Graphics::Rect kLabelArea{20, 16, 360, 240};

// A file that cannot be opened gives an empty vector, not an error, so a comparison of two results
// says nothing about whether the files exist.
std::vector<unsigned char> ReadFile(const std::string& path) {
    // Binary mode matters on Windows: the PNG signature holds the bytes 0D 0A 1A, which text mode
    // would change or take for the end of the file.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The span only views the resource's bytes and owns nothing. A missing resource gives an empty
// span, which the comparison with the non-empty file in the first test reports.
std::span<const unsigned char> EmbeddedSheet() {
    return Platform::Shell::FindResource("GDIPLUS", "::spraylinespritesheet.png")
        .value_or(std::span<const unsigned char>());
}

using TestSupport::Contrast;

// EXPECT is used since ASSERT returns without a value and so can't stand in a function that
// returns one. After a failed load the factory still comes back, and the callers check each part
// or colour they look up.
RCPtr<LControlFactory> LoadEmbeddedSkin() {
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    EXPECT_EQ(factory->LoadStringsAndSkins(u"::", 0x0409), S_OK);
    return factory;
}

// The reference points into the layout table itself, so it can be kept for the whole test.
const SpriteSheet::SpriteRect& Sprite(std::string_view name) {
    for (const SpriteSheet::SpriteRect& sprite : SpriteSheet::kSprites) {
        if (sprite.part == name)
            return sprite;
    }
    // A misspelt name ends the test with an exception instead of measuring some other sprite.
    throw std::invalid_argument("no such sprite");
}

// Every pixel of the sprite on the sheet.
std::vector<uint32_t> PixelsOf(const Platform::Graphics::Image& sheet, std::string_view name) {
    const SpriteSheet::SpriteRect& sprite = Sprite(name);
    std::vector<uint32_t> pixels;
    // The pixels go row by row from the top left, so front() is the sprite's top left pixel; the
    // check of the menu marks relies on that.
    for (int32_t y = sprite.y; y < sprite.y + sprite.height; ++y) {
        for (int32_t x = sprite.x; x < sprite.x + sprite.width; ++x) {
            uint32_t argb = 0;
            sheet.GetPixel(x, y, argb);
            pixels.push_back(argb);
        }
    }
    return pixels;
}

// Inside one of the layout's sprites.
bool InSprite(int32_t x, int32_t y) {
    for (const SpriteSheet::SpriteRect& sprite : SpriteSheet::kSprites) {
        // The right and bottom edges are exclusive: a sprite at x 10 with width 5 covers 10 to 14,
        // and 15 already belongs to its neighbour or to clear space.
        if (x >= sprite.x && x < sprite.x + sprite.width && y >= sprite.y && y < sprite.y + sprite.height)
            return true;
    }
    return false;
}

TEST(SpriteSheetTest, EmbeddedAndInTheFolderTheSameSheetIsOpaqueUnderTheBackground) {
    const std::vector<unsigned char> file = ReadFile(kSheetFile);
    const std::span<const unsigned char> embedded = EmbeddedSheet();
    // Without this stop, a missing file and a missing resource would both be empty and compare as
    // equal.
    ASSERT_FALSE(file.empty()) << kSheetFile;
    // The form of std::equal with four iterators compares the lengths as well, so a shorter copy
    // fails instead of being read past its end.
    EXPECT_TRUE(std::equal(file.begin(), file.end(), embedded.begin(), embedded.end()));

    const std::unique_ptr<Platform::Graphics::Image> sheet = Platform::Graphics::DecodePng(embedded);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->GetWidth(), SpriteSheet::kSheetWidth);
    EXPECT_EQ(sheet->GetHeight(), SpriteSheet::kSheetHeight);
    // The window's background, as the skin cuts it from the sheet.
    const SpriteSheet::SpriteRect& background = Sprite("Sprayline.BackgroundImage");
    int transparent = 0;
    for (int32_t y = background.y; y < background.y + background.height; ++y) {
        for (int32_t x = background.x; x < background.x + background.width; ++x) {
            uint32_t argb = 0;
            ASSERT_TRUE(sheet->GetPixel(x, y, argb));
            // The top byte is alpha. A pixel 0x80FFFFFF gives 128, not 255, and adds one to the
            // count.
            transparent += (argb >> 24) != 255;
        }
    }
    EXPECT_EQ(transparent, 0);
    // Space no sprite takes stays clear.
    int stray = 0;
    for (int32_t y = 0; y < sheet->GetHeight(); ++y) {
        for (int32_t x = 0; x < sheet->GetWidth(); ++x) {
            uint32_t argb = 0;
            sheet->GetPixel(x, y, argb);
            // The whole value must be zero, not just alpha: 0x00FFFFFF is invisible but still
            // counts as stray. Counting first gives one failure for the sheet instead of one for
            // each pixel.
            stray += argb != 0 && !InSprite(x, y);
        }
    }
    EXPECT_EQ(stray, 0);
}

// The skin cuts exactly the layout's sprites from the sheet: one image part for each, named after it, at its
// place and size, and every one inside the decoded sheet.
TEST(SpriteSheetTest, TheSkinsImagePartsAreTheLayoutsSpritesInsideTheSheet) {
    const RCPtr<LControlFactory> factory = LoadEmbeddedSkin();
    const std::unique_ptr<Platform::Graphics::Image> sheet = Platform::Graphics::DecodePng(EmbeddedSheet());
    ASSERT_TRUE(sheet);
    for (const SpriteSheet::SpriteRect& sprite : SpriteSheet::kSprites) {
        const std::string name(sprite.part);
        const RCPtr<LVisualPartDescriptor> part = factory->FindPart(WString(name.c_str()));
        ASSERT_TRUE(part) << name;
        EXPECT_EQ(part->image.reference, u"::spraylinespritesheet.png") << name;
        // The six numbers are compared as one vector, so a failure prints them all together. The
        // part's own size must match the size of its cut, too.
        EXPECT_EQ((std::vector<int32_t>{part->image.x, part->image.y, part->image.width, part->image.height,
                                        part->width, part->height}),
                  (std::vector<int32_t>{sprite.x, sprite.y, sprite.width, sprite.height, sprite.width,
                                        sprite.height}))
            << name;
        // Measured against the decoded picture, not the layout's constants, so a sheet that came
        // out smaller than the layout says fails here.
        EXPECT_TRUE(part->image.x >= 0 && part->image.y >= 0 &&
                    part->image.x + part->image.width <= sheet->GetWidth() &&
                    part->image.y + part->image.height <= sheet->GetHeight())
            << name;
    }
    // No other part cuts from the sheet.
    std::ifstream file(OV_PANEL_SOURCE_FOLDER "/Skins.xml");
    const std::string skin{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    size_t images = 0;
    // This is a plain text search of the skin's source, so the attribute counts wherever it
    // stands. Each sprite was found as a part above; an equal count therefore leaves no room for a
    // further image.
    for (size_t at = skin.find("ImageFile="); at != std::string::npos; at = skin.find("ImageFile=", at + 1))
        ++images;
    EXPECT_EQ(images, std::size(SpriteSheet::kSprites));
}

// The build draws the sheet and the icons again from nothing: two runs give the same bytes, those the build
// embedded.
TEST(SpriteSheetTest, TheGeneratorGivesTheSameBytesEveryRun) {
    const TestSupport::TemporaryFolder folder;
    for (const char* run : {"1", "2"}) {
        const std::string command =
            std::string(SPRITE_SHEET_GENERATOR) + " " + folder / (std::string("sheet") + run) + " " +
            folder / (std::string("icon16-") + run) + " " + folder / (std::string("icon32-") + run);
        // Stop at a failed run, since the comparisons below would otherwise read files that may
        // not have been written.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    EXPECT_EQ(ReadFile(folder / "sheet1"), ReadFile(folder / "sheet2"));
    EXPECT_EQ(ReadFile(folder / "icon16-1"), ReadFile(folder / "icon16-2"));
    EXPECT_EQ(ReadFile(folder / "icon32-1"), ReadFile(folder / "icon32-2"));
    // Only the sheet is compared with the stored copy; the icons are just compared between the two
    // runs.
    EXPECT_EQ(ReadFile(folder / "sheet1"), ReadFile(kSheetFile));
}

// The label area is measured from the background's corner but read straight from the sheet, so
// this holds only while the background sprite lies at the sheet's origin.
TEST(SpriteSheetTest, TheLabelsTextReadsWellEverywhereOnTheBackground) {
    const RCPtr<LControlFactory> factory = LoadEmbeddedSkin();
    const RCPtr<LColorizer> text = factory->FindColorizer(u"Text");
    ASSERT_TRUE(text);
    const std::unique_ptr<Platform::Graphics::Image> sheet = Platform::Graphics::DecodePng(EmbeddedSheet());
    ASSERT_TRUE(sheet);
    // The start value lies above any real contrast ratio, which ends at 21:1 for black on white,
    // so the first pixel replaces it.
    double lowest = 100;
    for (int32_t y = kLabelArea.y; y < kLabelArea.y + kLabelArea.height; ++y) {
        for (int32_t x = kLabelArea.x; x < kLabelArea.x + kLabelArea.width; ++x) {
            uint32_t argb = 0;
            sheet->GetPixel(x, y, argb);
            lowest = std::min(lowest, Contrast(argb, text->color.ToARGB()));
        }
    }
    // The strongest level of the accessibility guidelines for body text.
    EXPECT_GE(lowest, 7.0);
}

// Each menu look's text, in the skin's text colours, reads at 4.5:1 or better on every pixel of its sprite,
// and the marks, where they are solid, as well on the items they stand in.
TEST(SpriteSheetTest, TheMenusTextAndMarksReadWellOnItsLooks) {
    const RCPtr<LControlFactory> factory = LoadEmbeddedSkin();
    const std::unique_ptr<Platform::Graphics::Image> sheet = Platform::Graphics::DecodePng(EmbeddedSheet());
    ASSERT_TRUE(sheet);
    struct Case {
        std::string_view sprite;
        const char16_t* text;
    };
    const Case cases[] = {
        {"Sprayline.Menu.Bar", u"Text"},
        {"Sprayline.Menu.Title.Normal", u"Text"},
        {"Sprayline.Menu.Title.Hover", u"Text"},
        {"Sprayline.Menu.Title.Open", u"White"},
        {"Sprayline.Menu.Title.Disabled", u"DisabledText"},
        {"Sprayline.Menu.Popup", u"Text"},
        {"Sprayline.Menu.Item.Normal", u"Text"},
        {"Sprayline.Menu.Item.Hover", u"Text"},
        {"Sprayline.Menu.Item.Disabled", u"DisabledText"},
    };
    for (const Case& test : cases) {
        const RCPtr<LColorizer> text = factory->FindColorizer(test.text);
        ASSERT_TRUE(text) << test.sprite;
        double lowest = 100;
        for (uint32_t argb : PixelsOf(*sheet, test.sprite)) {
            // A translucent pixel would mix with whatever is painted beneath, and its own colour
            // would no longer tell what the text stands on.
            EXPECT_EQ(argb >> 24, 255u) << test.sprite;
            lowest = std::min(lowest, Contrast(argb, text->color.ToARGB()));
        }
        EXPECT_GE(lowest, 4.5) << test.sprite;
    }
    for (std::string_view mark : {"Sprayline.Menu.CheckMark", "Sprayline.Menu.SubmenuMark"}) {
        int solid = 0;
        for (uint32_t argb : PixelsOf(*sheet, mark)) {
            // Partly transparent edge pixels are blended with the item when drawn, so their stored
            // colour is not the one seen.
            if ((argb >> 24) != 255)
                continue;
            ++solid;
            for (std::string_view item : {"Sprayline.Menu.Item.Normal", "Sprayline.Menu.Item.Hover"})
                EXPECT_GE(Contrast(argb, PixelsOf(*sheet, item).front()), 4.5) << mark << " on " << item;
        }
        // Guards against an empty pass: a mark with no solid pixel would skip every comparison
        // above. At least seven are required.
        EXPECT_GT(solid, 6) << mark;
    }
}

// The skin's reference names the sheet in lower case after the document source prefix; both ways of finding
// the program's documents must find the sheet under it.
TEST(SpriteSheetTest, TheSkinsBackgroundPartFindsTheSheetEmbeddedAndInTheFolder) {
    const RCPtr<LControlFactory> factory = LoadEmbeddedSkin();
    const RCPtr<LVisualPartDescriptor> part = factory->FindPart(u"Sprayline.BackgroundImage");
    ASSERT_TRUE(part);
    const WString prefix = factory->GetDocumentSourcePrefix();
    // Mid below drops as many characters as the prefix has, which leaves the bare file name only
    // if the reference really begins with it.
    ASSERT_TRUE(part->image.reference.GetView().starts_with(prefix.GetView()));
    const WString file = part->image.reference.Mid(prefix.GetLength());

    LBitmap::SetResourceFinder(&Platform::Shell::FindResource);
    // The finder is static, so it would stay set for later tests. The destructor clears it on
    // every way out, including the early return of a failed ASSERT.
    struct FinderReset {
        ~FinderReset() { LBitmap::SetResourceFinder(nullptr); }
    } reset;
    const WString names[] = {part->image.reference, WString(OV_PANEL_DOCUMENT_FOLDER "/") + file};
    for (const WString& name : names) {
        const RCPtr<LBitmap> sheet = LBitmap::Load(name);
        ASSERT_TRUE(sheet) << Printable(name);
        EXPECT_GE(sheet->GetWidth(), part->image.x + part->image.width) << Printable(name);
        EXPECT_GE(sheet->GetHeight(), part->image.y + part->image.height) << Printable(name);
        const RCPtr<LBitmap> background =
            sheet->CreateSubBitmap(part->image.x, part->image.y, part->image.width, part->image.height);
        // The bottom right pixel is the last one of the cut, at width - 1 and height - 1, so it
        // shows that the cut reaches its far corner. Alpha is a float here, and 1.0 is opaque.
        EXPECT_EQ(background->GetPixel(part->image.width - 1, part->image.height - 1).a, 1.0f)
            << Printable(name);
    }
}

} // namespace
} // namespace OV
