/*
 * Pins down what looks and visual parts draw, and which colour they report at a point. The drawing
 * tests paint through a fixture whose renderer records its calls as text lines, then compare the
 * filtered lines with expected ones. Small builders make colorizers, part descriptors and docked
 * parts; these go into a look descriptor, and the look made from it gets its size before it draws.
 * Colour tests ask parts and looks directly, without a paint. Error cases run inside a paint,
 * through a helper that catches the exception and returns its text.
 */
#include "OVFramework/ControlBase/Look.h"
#include "Platform/Graphics/Png.h"
#include "tests/Support/EmbeddedResourceFinder.h"
#include "tests/Support/FakeMeasurer.h"
#include "tests/Support/RecordingRenderer.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using TestSupport::RecordingRenderer;

RCPtr<LColorizer> Solid(uint32_t argb, int32_t type = LColorizer::kSolid) {
    RCPtr<LColorizer> colorizer = LColorizer::Create();
    colorizer->color.FromARGB(argb);
    colorizer->type = type;
    // A gradient also needs an end colour. It gets the inverse of the start colour, forced opaque:
    // 0xFF102030 gives 0xFFEFDFCF.
    if (type != LColorizer::kSolid)
        colorizer->gradientEndColor.FromARGB(~argb | 0xFF000000);
    return colorizer;
}

// The part has a colorizer and no image, so its own size comes from width and height alone. That
// size matters for centring and tiling, while a stretched part takes the size it is drawn at.
RCPtr<LVisualPartDescriptor> FillPart(const RCPtr<LColorizer>& colorizer, int32_t resizeType,
                                      int32_t width = 64, int32_t height = 64, float alphaFactor = 1) {
    RCPtr<LVisualPartDescriptor> part = LVisualPartDescriptor::Create();
    part->colorizer = colorizer;
    part->resizeType = resizeType;
    part->width = width;
    part->height = height;
    part->alphaFactor = alphaFactor;
    return part;
}

RCPtr<LDockedPart> Docked(const RCPtr<LVisualPartDescriptor>& part, int32_t edges = LDockedPart::kAllEdges) {
    RCPtr<LDockedPart> docked = LDockedPart::Create();
    docked->part = part;
    docked->edges = edges;
    return docked;
}

// A paint of a 200 x 100 context through the recording renderer, with the update region's rectangles.
class LookDrawing : public testing::Test {
protected:
    // The member initialisers further down run before this body, so the renderer already exists
    // here. The context starts out empty and is the one that Paint later hands to RenderStart and
    // RenderFinish.
    LookDrawing() { EXPECT_EQ(renderer->InitRenderContextInfo({0, 0, 200, 100}, nullptr, 1, context), S_OK); }

public:
    std::vector<std::string> Paint(const std::function<void(const RectRegion&)>& draw,
                                   std::initializer_list<RectRegion::Rect> rects = {{0, 0, 200, 100}}) {
        RectRegion region;
        for (const RectRegion::Rect& rect : rects)
            region.AddRect(rect.left, rect.top, rect.right, rect.bottom);
        renderer->RenderStart(context);
        // Drops whatever RenderStart logged, so that the lines read after draw come from draw
        // alone.
        renderer->TakeLog();
        draw(region);
        std::vector<std::string> log;
        // The clips set, without those that restore the unclipped state, and the drawing.
        for (std::string& line : renderer->TakeLog()) {
            // Calling rfind with position 0 tests for a prefix. The prefix Draw also lets DrawText
            // lines through, and a clip line containing -5000000 is one that lifts the clip, so it
            // is left out.
            if ((line.rfind("SetClipRect", 0) == 0 && line.find("-5000000") == std::string::npos) ||
                line.rfind("Draw", 0) == 0 || line.rfind("FillRect", 0) == 0)
                log.push_back(std::move(line));
        }
        // The log is taken before this call, so nothing that finishing may record gets into the
        // result. An exception leaving draw would skip this line, which is why callers that expect
        // one catch it inside their lambda.
        renderer->RenderFinish(context);
        return log;
    }

    RCPtr<RecordingRenderer> renderer = RecordingRenderer::Create();
    RCPtr<LRenderContextInfo> context;
    // The lambda is called on the spot to give a region covering the full 200 x 100 context, for
    // calls that are written outside the lambda receiving Paint's region.
    RectRegion whole = [] {
        RectRegion region;
        region.AddRect(0, 0, 200, 100);
        return region;
    }();
};

TEST_F(LookDrawing, APartIsDrawnOnceForEveryUpdateRectangleThatTouchesItClippedToIt) {
    const RCPtr<LLookDescriptor> descriptor = LLookDescriptor::Create();
    descriptor->SetClientPart(Docked(FillPart(Solid(0xFF102030), LVisualPartDescriptor::kStretch)));
    const RCPtr<LLook> look = LLook::Create(descriptor, false);
    look->SetSize(100, 80);
    // The third rectangle lies outside the look.
    const std::vector<std::string> log =
        Paint([&](const RectRegion& region) { look->DrawClientPart(*renderer, region); },
              {{0, 0, 10, 10}, {50, 40, 60, 50}, {150, 0, 160, 10}});
    // Clips are logged as position and size, so the rectangle from (50, 40) to (60, 50) becomes
    // (50, 40, 10, 10). The rectangle added last is drawn first. The fill keeps the look's full
    // 100 x 80 in both passes; only the clip limits it.
    const std::vector<std::string> expected{
        "SetClipRect (50, 40, 10, 10)", "FillRect (0, 0, 100, 80) 0xFF102030 blend",
        "SetClipRect (0, 0, 10, 10)", "FillRect (0, 0, 100, 80) 0xFF102030 blend"};
    EXPECT_EQ(log, expected);
}

TEST_F(LookDrawing, FillsPlaceCentredPartsAndSkipAnInvisibleColour) {
    struct Case {
        int32_t resizeType;
        float alphaFactor;
        std::vector<std::string> expected;
    };
    // The drawn size 100.4 x 79.5 is rounded to 100 x 80. Centring a 64 x 64 part leaves (100 -
    // 64) / 2 = 18 on the left and (80 - 64) / 2 = 8 above. Half of alpha 0xFF is 127.5, which
    // rounds to 0x80. With factor 0 the colour is fully transparent and no fill is issued.
    const Case cases[] = {
        {LVisualPartDescriptor::kCenter, 1, {"FillRect (18, 8, 64, 64) 0xFF102030 blend"}},
        {LVisualPartDescriptor::kStretch, 0.5f, {"FillRect (0, 0, 100, 80) 0x80102030 blend"}},
        {LVisualPartDescriptor::kStretch, 0, {}},
    };
    for (const Case& test : cases) {
        const RCPtr<LVisualPartDescriptor> descriptor =
            FillPart(Solid(0xFF102030), test.resizeType, 64, 64, test.alphaFactor);
        const RCPtr<LVisualPart> part = descriptor->GetVisualPart();
        std::vector<std::string> log = Paint([&](const RectRegion&) {
            part->Draw(*renderer, {100.4f, 79.5f});
        });
        EXPECT_EQ(log, test.expected) << test.resizeType << " " << test.alphaFactor;
        if (test.alphaFactor == 0) {
            // Only the alpha byte is compared, because the colour bits of a fully transparent
            // answer do not matter here.
            EXPECT_EQ(part->GetColorAtPoint({10, 10}, {100, 80}) >> 24, 0u);
        }
    }
}

TEST_F(LookDrawing, TheLabelIsDrawnUnderItsTwoClipsInTheForegroundColour) {
    const ApplicationMeasurerScope measurer(renderer);
    const RCPtr<LLookDescriptor> descriptor = LLookDescriptor::Create();
    TextProperties text;
    // In the 60 x 20 look set below, the text box runs from x = 4 to 60 - 4 = 56 and from y = 2 to
    // 20, which gives the 52 x 18 clip expected at the end.
    text.leftAbs = 4;
    text.rightRel = 1;
    text.rightAbs = -4;
    text.topAbs = 2;
    text.bottomRel = 1;
    descriptor->SetTextProperties(text, FillPart(Solid(0xFF1E2329), LVisualPartDescriptor::kTile));
    const RCPtr<LLook> look = LLook::Create(descriptor, false);
    look->SetFont(LFont::Create(u"Arial", 8.25f, 0));
    look->SetText(u"EXIT");
    look->SetSize(60, 20);
    std::vector<std::string> log = Paint([&](const RectRegion& region) {
        EXPECT_EQ(look->DrawLabelText(*renderer, region, {0, 0}), S_OK);
    });
    // Fonts are numbered program-wide.
    for (std::string& line : log) {
        // Replaces the digits between "font " and the next space, so "font 12 at" becomes "font F
        // at". Lines without a font stay as they are. Without this the expectation would depend on
        // how many fonts were created earlier.
        const size_t font = line.find("font ");
        if (font != std::string::npos)
            line.replace(font + 5, line.find(' ', font + 5) - font - 5, "F");
    }
    // The update rectangle cut to the text box, the text box, then the text at the box's origin.
    const std::vector<std::string> expected{"SetClipRect (4, 2, 52, 18)", "SetClipRect (4, 2, 52, 18)",
                                            "DrawText \"EXIT\" font F at (0, 0) 0xFF1E2329",
                                            "SetClipRect (4, 2, 52, 18)"};
    EXPECT_EQ(log, expected);

    // Without text properties there is no label.
    const RCPtr<LLook> bare = LLook::Create(LLookDescriptor::Create(), false);
    Paint([&](const RectRegion& region) {
        // A label that is absent is reported as S_FALSE rather than as an error, and nothing is
        // raised.
        EXPECT_EQ(bare->DrawLabelText(*renderer, region, {0, 0}), S_FALSE);
    });
}

// What the call raised, inside a paint; empty when it raised nothing.
std::string Raised(LookDrawing& test, const std::function<void()>& call);

TEST_F(LookDrawing, ErrorsCarryTheirTexts) {
    const ApplicationMeasurerScope measurer(renderer);
    // The finder is shared by all bitmaps and resolves the "::" image reference used below. It is
    // reset at the end so that later tests do not inherit it.
    LBitmap::SetResourceFinder(&TestSupport::FindEmbeddedResource);
    // A part without image and colorizer: an image part whose image could not be loaded.
    const RCPtr<LVisualPart> bare = FillPart(RCPtr<LColorizer>(), 0)->GetVisualPart();
    // A solid part whose colorizer is edited into a gradient after the part was made.
    const RCPtr<LColorizer> linear = Solid(0xFF000000);
    const RCPtr<LColorizer> radial = Solid(0xFF000000);
    const RCPtr<LVisualPartDescriptor> linearPart = FillPart(linear, 0);
    const RCPtr<LVisualPart> linearFill = linearPart->GetVisualPart();
    const RCPtr<LVisualPart> radialFill = FillPart(radial, 0)->GetVisualPart();
    // This must follow the GetVisualPart calls above. The parts share these colorizer objects, so
    // the edit reaches fills that were made while the colour was still solid.
    for (const RCPtr<LColorizer>& colorizer : {linear, radial}) {
        colorizer->type = colorizer == linear ? LColorizer::kLinearGradient : LColorizer::kRadialGradient;
        colorizer->gradientEndColor.FromARGB(0xFFFFFFFF);
    }
    // Resize type 7 is none of the tile, centre and stretch types. Making the part succeeds all
    // the same; the error comes only when a colour is asked for at a given size.
    RCPtr<LVisualPartDescriptor> odd = FillPart(Solid(0xFF000000), 7);
    const RCPtr<LVisualPart> oddFill = odd->GetVisualPart();
    RCPtr<LVisualPartDescriptor> image = LVisualPartDescriptor::Create();
    image->image = {u"::SpraylineSpritesheet.png", 0, 0, 8, 8};

    // The text box spans the whole look, and both a size and a text are set, so that DrawLabelText
    // gets as far as examining the foreground part.
    const auto labelled = [](const RCPtr<LVisualPartDescriptor>& foreground) {
        const RCPtr<LLookDescriptor> descriptor = LLookDescriptor::Create();
        TextProperties text;
        text.rightRel = 1;
        text.bottomRel = 1;
        descriptor->SetTextProperties(text, foreground);
        const RCPtr<LLook> look = LLook::Create(descriptor, false);
        look->SetSize(50, 20);
        look->SetText(u"x");
        return look;
    };
    const RCPtr<LLook> bitmapText = labelled(image);
    // The bitmap has to be loaded here, otherwise the bitmap text case below would not reach the
    // error it expects.
    ASSERT_TRUE(bitmapText->GetTextForegroundPart()->GetBitmap());
    const RCPtr<LLook> gradientText = labelled(linearPart);

    struct Case {
        std::function<void()> call;
        const char* text;
    };
    const Case cases[] = {
        {[&] {
             bare->Draw(*renderer, {4, 4});
         },
         "Runtime Error : OV::LVisualPart::Draw : ControlBase\\VisualPart : Line 218"},
        {[&] { bare->GetColorAtPoint(1, 1); },
         "Runtime Error : OV::LVisualPart::GetColorAtPoint : ControlBase\\VisualPart : Line 91"},
        {[&] { linearFill->GetColorAtPoint(1, 1); },
         "Runtime Error : OV::LVisualPart::GetColorAtPoint : ControlBase\\VisualPart : Line 76"},
        {[&] { radialFill->GetColorAtPoint(1, 1); },
         "Runtime Error : OV::LVisualPart::GetColorAtPoint : ControlBase\\VisualPart : Line 81"},
        {[&] {
             oddFill->GetColorAtPoint({1, 1}, {100, 100});
         },
         "Runtime Error : OV::LVisualPart::GetColorAtPoint : ControlBase\\VisualPart : Line 165"},
        {[&] {
             bitmapText->DrawLabelText(*renderer, whole, {0, 0});
         },
         "Domain Error : Bitmap fill for text foreground part not yet implemented. : "
         "OV::LLook::DrawLabelText : "
         "ControlBase\\Look : Line 293"},
        {[&] {
             gradientText->DrawLabelText(*renderer, whole, {0, 0});
         },
         "Domain Error : Gradient fill for text foreground part not yet implemented. : "
         "OV::LLook::DrawLabelText : "
         "ControlBase\\Look : Line 302"},
        // Outside the part nothing is asked of it.
        {[&] { bare->GetColorAtPoint(64, 0); }, ""},
    };
    // The helper returns an empty string when nothing was raised, so the last case passes only if
    // its call completes. Column 64 is the first one beyond a part 64 wide.
    for (const Case& test : cases)
        EXPECT_EQ(Raised(*this, test.call), test.text);
    LBitmap::SetResourceFinder(nullptr);
}

std::string Raised(LookDrawing& test, const std::function<void()>& call) {
    std::string text;
    test.Paint([&](const RectRegion&) {
        // The exception is caught within the draw callback, so Paint still reaches RenderFinish
        // and the renderer is ready for the next case.
        try {
            call();
        } catch (const std::exception& error) {
            text = error.what();
        }
    });
    return text;
}

TEST(VisualPartColor, ThePointReadsThePixelThePartShowsThere) {
    // 64 x 4 pixels that carry their column and row in green and blue; columns 8 and 40 to 43 are
    // transparent, and so is column 9 above row 2.
    const TestSupport::TemporaryFolder folder;
    Platform::Graphics::Image pixels(64, 4);
    for (int32_t x = 0; x < 64; ++x) {
        for (int32_t y = 0; y < 4; ++y) {
            const bool clear = x == 8 || (x >= 40 && x < 44) || (x == 9 && y < 2);
            // Transparent pixels keep their column and row and lose only the alpha, so even a
            // transparent answer tells which pixel was read. Column 43, row 3 is 0x00002B03.
            pixels.SetPixel(x, y, (clear ? 0u : 0xFF000000u) | static_cast<uint32_t>(x << 8 | y));
        }
    }
    ASSERT_TRUE(Platform::Graphics::WritePngFile(pixels, folder / "pixels.png"));
    // Only the file reference is given, with no size. The part takes its size from the image,
    // which the width check below confirms.
    const auto imagePart = [&](int32_t resizeType) {
        RCPtr<LVisualPartDescriptor> descriptor = LVisualPartDescriptor::Create();
        descriptor->image.reference = WString((folder / "pixels.png").c_str());
        descriptor->resizeType = resizeType;
        return descriptor->GetVisualPart();
    };
    const RCPtr<LVisualPart> tile = imagePart(LVisualPartDescriptor::kTile);
    const RCPtr<LVisualPart> centre = imagePart(LVisualPartDescriptor::kCenter);
    const RCPtr<LVisualPart> stretch = imagePart(LVisualPartDescriptor::kStretch);
    ASSERT_EQ(tile->GetWidth(), 64);
    // A tile without extent has no period to wrap a point by, so it must be answered before any
    // such division.
    const RCPtr<LVisualPart> empty =
        FillPart(Solid(0xFF00FF00), LVisualPartDescriptor::kTile, 0, 0)->GetVisualPart();
    // The point is measured within the drawn size, not in image pixels. 0x00FFFFFF is the answer
    // where the part shows nothing, including a point exactly on the right edge, such as x = 100
    // at width 100.
    struct Case {
        const char* what;
        const LVisualPart* part;
        PointT<float> point, size;
        uint32_t color;
    };
    // The tile wraps 70 to 70 - 64 = 6. Centring subtracts (18, 2), so (24, 3) reads pixel (6, 1).
    // Stretching scales 13 * 64 / 128 and 5 * 4 / 8 down to (6, 2). At 16 x 1 each point covers
    // four columns and four rows: point 2 covers columns 8 to 11, searched column by column, so
    // (9, 2) is found before (10, 0). Point 10 covers columns 40 to 43, all transparent, and the
    // last pixel (43, 3) answers.
    const Case cases[] = {
        {"tile at 70.4 reads column 6", tile.Get(), {70.4f, 2}, {100, 80}, 0xFF000602},
        {"outside the drawn size", tile.Get(), {100, 2}, {100, 80}, 0x00FFFFFF},
        {"at its own size, its own pixel", stretch.Get(), {6.4f, 1}, {64, 4}, 0xFF000601},
        {"centred", centre.Get(), {24, 3}, {100, 8}, 0xFF000601},
        {"beside the centred part", centre.Get(), {10, 3}, {100, 8}, 0x00FFFFFF},
        {"stretched", stretch.Get(), {13, 5}, {128, 8}, 0xFF000602},
        {"shrunk: the first opaque pixel of the block", stretch.Get(), {2, 0}, {16, 1}, 0xFF000902},
        {"shrunk over transparent pixels", stretch.Get(), {10, 0}, {16, 1}, 0x00002B03},
        {"a tile of no size shows nothing", empty.Get(), {5, 5}, {100, 80}, 0x00FFFFFF},
    };
    for (const Case& test : cases)
        EXPECT_EQ(test.part->GetColorAtPoint(test.point, test.size), test.color) << test.what;
}

TEST(LookColor, TheFirstPartNotTransparentAtThePointAnswers) {
    const RCPtr<LLookDescriptor> descriptor = LLookDescriptor::Create();
    const RCPtr<LDockedPart> edge = Docked(FillPart(Solid(0xFFAA0000), 0, 10, 10), LDockedPart::kLeft);
    // The left edge takes 10 of the look's 100 columns and the main part fills the rest, so x = 5
    // lies on the edge and x = 50 on the main part.
    edge->hasWidth = true;
    edge->width = 10;
    descriptor->nonClientParts.Add(edge);
    descriptor->SetClientPart(Docked(FillPart(Solid(0x00000000), 0)));
    const RCPtr<LLook> look = LLook::Create(descriptor, false);
    look->SetSize(100, 20);
    EXPECT_EQ(look->GetColorAtPoint({5, 5}), 0xFFAA0000u);
    // The main part is a transparent colour: nothing there takes the point.
    EXPECT_EQ(look->GetColorAtPoint({50, 5}) >> 24, 0u);
    // Outside the look the answer is the transparent white that parts also give for points they do
    // not cover.
    EXPECT_EQ(look->GetColorAtPoint({500, 5}), 0x00FFFFFFu);
    // A client part laid over the main part answers before it.
    EXPECT_EQ(look->SetClientPart(FillPart(Solid(0xFF00CC00), 0), false), S_OK);
    EXPECT_EQ(look->GetColorAtPoint({50, 5}), 0xFF00CC00u);
    // The first removal takes the laid-over part away, and the second finds nothing left to change
    // and says so with S_FALSE.
    EXPECT_EQ(look->SetClientPart(RCPtr<LVisualPartDescriptor>(), false), S_OK);
    EXPECT_EQ(look->SetClientPart(RCPtr<LVisualPartDescriptor>(), false), S_FALSE);
}

} // namespace
} // namespace OV
