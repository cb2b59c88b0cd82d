/*
 * Tests the GDI renderer pixel by pixel: its errors, the pairing of paints, translation, bitmap
 * resizing, the cache of composed bitmaps, polyline paths, presenting to a window and scrolling.
 * Most tests paint into an offscreen context from the fixture and read the back surface; those
 * about presenting attach a memory presenter as the window. The dirty region set before a paint
 * decides whether the old picture is kept and what reaches the window. Composed bitmaps stay in
 * the renderer between paints and are purged by the fixture's clock.
 */
#include "OVFramework/Utilities/Graphics/BitmapData.h"
#include "OVFramework/Utilities/Storage/HashedList.h"
#include "Platform/Graphics/MemoryPresenter.h"
#include "tests/OVFramework/Renderer/Gdi/GDIRendererFixture.h"

#include "tests/Support/ErrorText.h"
#include "tests/Support/FailingAllocation/FailingAllocation.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace OV {
namespace {

using Descriptor = LGDIRenderer::CashableBitmapDescriptor<8>;

const ColorT<float> kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};
// The colours above as packed pixels, for exact comparison with what is read back.
constexpr uint32_t kRedARGB = 0xFFFF0000, kBlueARGB = 0xFF0000FF, kGreenARGB = 0xFF00FF00;

// The context's pixels as rows of text: 'r', 'g' and 'b' for red, green and blue, '.' for transparent,
// '?' for anything else.
std::vector<std::string> Rows(const RCPtr<LRenderContextInfo>& context) {
    const std::unique_ptr<Platform::Graphics::Image> picture =
        dynamic_cast<LGDIRenderContextInfo&>(*context).GetGraphics().ToImage();
    std::vector<std::string> rows;
    for (int32_t y = 0; y < picture->GetHeight(); ++y) {
        std::string row;
        for (int32_t x = 0; x < picture->GetWidth(); ++x) {
            uint32_t pixel = 0;
            picture->GetPixel(x, y, pixel);
            // The match is exact, so a colour that is blended even slightly shows as '?'.
            row += pixel == kRedARGB     ? 'r'
                   : pixel == kGreenARGB ? 'g'
                   : pixel == kBlueARGB  ? 'b'
                   : pixel == 0          ? '.'
                                         : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

using TestSupport::ErrorOf;

using GDIRendererTest = GDIRendererFixture;

TEST_F(GDIRendererTest, DescriptorsAreEqualForTheSameBitmapObjectSizeAndType) {
    const Descriptor key{sheet, 10, 20, 1};
    struct Case {
        Descriptor other;
        bool equal;
    };
    // Each unequal case differs from the key in one field only, so every field is shown to take
    // part in the comparison.
    for (const Case& c : {Case{{sheet, 10, 20, 1}, true}, Case{{sheet, 11, 20, 1}, false},
                          Case{{sheet, 10, 21, 1}, false}, Case{{sheet, 10, 20, 0}, false},
                          Case{{framed, 10, 20, 1}, false}, Case{{nullptr, 10, 20, 1}, false}})
        EXPECT_EQ(key == c.other, c.equal);
    // The bucket comes from the bitmap handle alone: shifted right by 4 and cut to 8 bits, so a
    // handle of 0x1230 would give 0x23, which is 35.
    const uint32_t bucket = static_cast<uint32_t>(LBitmap::GetHandle(sheet) >> 4) & 255;
    // A part of the sheet with another size and type falls into the same bucket, so telling
    // entries apart is left to the equality above.
    EXPECT_EQ(Descriptor::GetHashBits({framed, 7, 9, 2}), bucket);
    EXPECT_EQ(Descriptor::GetHashBits({}), 0u);
    HashedList<Descriptor, Descriptor, &GetSelf<Descriptor>, 8, &Descriptor::GetHashBits> list;
    EXPECT_EQ(decltype(list)::Pair::Create({}, {})->ToString(),
              WString(u"struct OV::LGDIRenderer::CashableBitmapDescriptor<8>"));
}

TEST_F(GDIRendererTest, SurfacesMayBeUpTo4096PixelsASide) {
    int32_t width = 0, height = 0;
    // Asked of a 5 x 5 context, since the limit does not depend on the context's own size.
    Offscreen(5, 5)->GetMaxSurfaceSize(width, height);
    EXPECT_EQ(width, 4096);
    EXPECT_EQ(height, 4096);
}

TEST_F(GDIRendererTest, ErrorsAndResultsOutsideAndInsideAPaint) {
    const RCPtr<LRenderContextInfo> target = Offscreen(20, 20), source = Offscreen(5, 5);
    // Declared before the context that presents to it, so it is destroyed after that context.
    Platform::Graphics::MemoryPresenter window(20, 20);
    RCPtr<LRenderContextInfo> windowContext;
    renderer->InitRenderContextInfo({0, 0, 20, 20}, &window, 0, windowContext);
    // Outside a paint the two calls differ: DrawBitmap raises an error, while DrawRenderContext
    // returns E_FAIL.
    EXPECT_EQ(ErrorOf([&] {
                  renderer->DrawBitmap(framed, {0, 0, 10, 10}, 0);
              }),
              "Runtime Error : OV::LGDIRenderer::DrawBitmap : Renderer\\Gdi\\GDIRenderer : Line 562");
    EXPECT_EQ(renderer->DrawRenderContext(source, {0, 0}, {0, 0, 5, 5}), E_FAIL);
    Paint(target, [&] {
        EXPECT_EQ(
            ErrorOf([&] {
                // One pixel wider than the bitmap on purpose. At equal sizes the type is not
                // looked at, and the invalid 3 would go unnoticed.
                renderer->DrawBitmap(framed, {0, 0, 11, 10}, 3);
            }),
            "Invalid Argument : Invalid ResizeType passed to DrawBitmap. : OV::LGDIRenderer::DrawBitmap : "
            "Renderer\\Gdi\\GDIRenderer : Line 553");
        // Only offscreen contexts can be drawn from; a window's context is refused just as a null
        // one is.
        EXPECT_EQ(renderer->DrawRenderContext(windowContext, {0, 0}, {0, 0, 5, 5}), E_INVALIDARG);
        EXPECT_EQ(renderer->DrawRenderContext(nullptr, {0, 0}, {0, 0, 5, 5}), E_INVALIDARG);
        EXPECT_EQ(renderer->DrawRenderContext(source, {0, 0}, {0, 0, 5, 5}), S_OK);
    });
    // Scrolling is likewise refused for a context that has a window.
    EXPECT_EQ(renderer->ScrollRenderContext(windowContext, {1, 0}), E_INVALIDARG);
}

// Wider than any surface can be.
TEST_F(GDIRendererTest, AContextWhoseSurfacesCannotBeHadIsNotMade) {
    // Starts out holding a context, so the check at the end shows that a failed call clears the
    // output.
    RCPtr<LRenderContextInfo> context = Offscreen(5, 5);
    EXPECT_EQ(renderer->InitRenderContextInfo({0, 0, 40000, 10}, nullptr, 1, context), E_FAIL);
    EXPECT_FALSE(context);
}

// A viewport grown beyond what a surface can be: the paint does not start, the paint under way goes on,
// and the renderer and the context stay usable and are torn down cleanly.
TEST_F(GDIRendererTest, AFrameWhoseSurfacesCannotBeHadLeavesTheRendererUsable) {
    const RCPtr<LRenderContextInfo> grown = Offscreen(20, 10), other = Offscreen(20, 10);
    Paint(grown, [&] {
        renderer->FillRect({0, 0, 20, 10}, kRed, true);
        // Changes only the viewport. The surfaces in use keep their old size, and the new size is
        // first needed at the next RenderStart.
        renderer->SetViewport({0, 0, 40000, 10});
    });
    Paint(other, [&] {
        // The failing start is nested in another paint. It has to fail before the current context
        // is switched, or the fill below would go to the wrong target.
        EXPECT_THROW(renderer->RenderStart(grown), std::bad_alloc);
        EXPECT_EQ(renderer->GetCurrentRenderContext(), other.Get());
        renderer->FillRect({0, 0, 20, 10}, kBlue, true);
    });
    EXPECT_EQ(PixelOf(other, 5, 5), kBlueARGB);
    EXPECT_EQ(PixelOf(grown, 5, 5), kRedARGB);                  // its surfaces are as they were
    EXPECT_THROW(renderer->RenderStart(grown), std::bad_alloc); // again the size, not a paint left open
    EXPECT_EQ(renderer->GetCurrentRenderContext(), nullptr);
    // A complete paint after both failures shows that no state of the failed starts was left
    // behind.
    Paint(other, [&] { renderer->FillRect({0, 0, 20, 10}, kGreen, true); });
    EXPECT_EQ(PixelOf(other, 5, 5), kGreenARGB);
}

// A translation left on the context holds once in its next paint, on a kept surface and on a fresh one.
TEST_F(GDIRendererTest, ATranslationLeftOnTheContextHoldsOnceInTheNextPaint) {
    const RCPtr<LRenderContextInfo> context = Offscreen(8, 4);
    // Not undone before the paint ends, so the offset stays with the context.
    Paint(context, [&] { renderer->Translate({3, 1}); });
    for (const bool fullRepaint : {false, true}) {
        // An empty dirty region keeps the old surface, while one covering the whole context leads
        // to a fresh one.
        context->GetDirtyRegion().Clear();
        if (fullRepaint)
            context->GetDirtyRegion().AddRect(0, 0, 8, 4);
        Paint(context, [&] { renderer->FillRect({0, 0, 2, 2}, kRed, true); });
        // The fill at (0, 0) lands at (3, 1). Applied twice, the translation would put it at (6,
        // 2); lost, at (0, 0). The second round also shows that it does not add up from paint to
        // paint.
        EXPECT_EQ(Rows(context), (std::vector<std::string>{"........", "...rr...", "...rr...", "........"}))
            << (fullRepaint ? "fresh surface" : "kept surface");
    }
}

// The mismatch raises before anything is shown: the window gets the paint once, when it really ends.
TEST_F(GDIRendererTest, FinishingAnotherContextPresentsNothing) {
    Platform::Graphics::MemoryPresenter window(10, 10);
    RCPtr<LRenderContextInfo> context;
    ASSERT_EQ(renderer->InitRenderContextInfo({0, 0, 10, 10}, &window, 0, context), S_OK);
    context->GetDirtyRegion().AddRect(0, 0, 10, 10);
    const RCPtr<LRenderContextInfo> other = Offscreen(10, 10);
    renderer->RenderStart(context);
    renderer->FillRect({0, 0, 10, 10}, kRed, true);
    // The finish names a context other than the started one, which raises an error while the first
    // paint stays open.
    EXPECT_EQ(ErrorOf([&] { renderer->RenderFinish(other); }),
              "Runtime Error : RenderFinish context does not match RenderStart context : "
              "OV::LRenderer::RenderFinish : Renderer\\Renderer : Line 250");
    EXPECT_EQ(window.GetPresentCount(), 0);
    EXPECT_EQ(window.GetWindow().GetPixel(5, 5), 0u);
    // The paint is still current, so the proper finish that follows can complete it.
    EXPECT_EQ(renderer->GetCurrentRenderContext(), context.Get());
    renderer->RenderFinish(context);
    EXPECT_EQ(window.GetPresentCount(), 1);
    EXPECT_EQ(window.GetWindow().GetPixel(5, 5), kRedARGB);
}

// Nothing is composed, or drawn, for a destination without room, whatever the resize type.
TEST_F(GDIRendererTest, ADestinationWithoutRoomComposesNothing) {
    const RCPtr<LRenderContextInfo> context = Offscreen(20, 20);
    // Zero and negative extents in either direction, including one where the other side is large
    // enough to draw.
    const RectT<int32_t> destinations[] = {{2, 2, 0, 10}, {2, 2, 10, 0}, {2, 2, -5, 10}, {2, 2, 30, -5}};
    for (const int32_t type : {0, 1, 2}) {
        Paint(context, [&] {
            for (const RectT<int32_t>& destination : destinations)
                renderer->DrawBitmap(framed, destination, type);
        });
        // A blank picture alone would not show that the work was skipped, so the cache is checked
        // for entries as well.
        for (const RectT<int32_t>& destination : destinations)
            EXPECT_FALSE(renderer->GetBitmapCache().Lookup(
                {framed, destination.width, destination.height, type}, false))
                << type << ": " << destination.width << " x " << destination.height;
    }
    EXPECT_EQ(Rows(context), std::vector<std::string>(20, std::string(20, '.')));
}

// Scaled by the list's factors and rounded half away from zero, at the offset, the first rectangle on top;
// the translation is as before afterwards.
TEST_F(GDIRendererTest, AColourRectangleListIsFilledLastToFirstAtItsOffset) {
    ColorRectListT<float> list;
    list.items.Add({{1, 2, 1.5f, 4}, kRed});   // (2, 1, 3, 2)
    list.items.Add({{0, 0, 2.25f, 8}, kBlue}); // (0, 0, 4.5, 4): 5 wide
    list.xScale = 2;
    list.yScale = 0.5f;
    const RCPtr<LRenderContextInfo> context = Offscreen(10, 6);
    Paint(context, [&] {
        renderer->Translate({1, 0});
        // The offset (2, 1) adds to the translation (1, 0). Blue starts at (3, 1) and is 5 x 4;
        // red starts at (5, 2), is 3 x 2 and covers part of the blue because it comes first in the
        // list.
        renderer->DrawColorRectList(list, {2, 1}, true);
        // Lands in column 0 only if the translation is (1, 0) again after the list was drawn.
        renderer->FillRect({-1, 0, 1, 1}, kGreen, true);
    });
    EXPECT_EQ(Rows(context), (std::vector<std::string>{"g.........", "...bbbbb..", "...bbrrr..", "...bbrrr..",
                                                       "...bbbbb..", ".........."}));
}

TEST_F(GDIRendererTest, EqualSizesCopyOneToOneWhateverTheType) {
    const RCPtr<LRenderContextInfo> context = Offscreen(10, 10);
    // Type 7 is no valid resize type, but a destination of the bitmap's own size is copied before
    // the type matters.
    Paint(context, [&] { renderer->DrawBitmap(checker, {0, 0, 10, 10}, 7); });
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x)
            EXPECT_EQ(PixelOf(context, x, y), SheetPixel(10 + x, y)) << x << ", " << y;
    }
}

// A part drawn at its own size, opaque (drawn from its image) or translucent (composed from it), shows its
// image as it is now: a pixel changed later shows as it is then, neither as it was nor as an opaque colour.
TEST_F(GDIRendererTest, APartAtItsOwnSizeShowsItsImageAsItIsNow) {
    struct Case {
        const char* what;
        uint32_t fill;
        char mark;
    };
    // The translucent blue is none of the colours that Rows knows, so it is expected as '?'.
    for (const Case& c : {Case{"opaque", kBlueARGB, 'b'}, Case{"translucent", 0x800000FFu, '?'}}) {
        SCOPED_TRACE(c.what);
        ColorT<float> fill;
        fill.FromARGB(c.fill);
        const RCPtr<LBitmap> part = LBitmap::CreateFilledBitmap(4, 3, fill);
        const RCPtr<LRenderContextInfo> context = Offscreen(6, 5);
        const auto draw = [&] {
            Paint(context, [&] {
                // Wipes the picture of the previous call. Without it the second draw of the
                // translucent part would blend over the first and give a different colour.
                renderer->FillRect({0, 0, 6, 5}, {0, 0, 0, 0}, false);
                renderer->Translate({1, 1});
                renderer->DrawBitmap(part, {0, 0, 4, 3}, 0);
                // Takes the offset back, since a translation left on the context would carry over
                // into the next paint.
                renderer->Translate({-1, -1});
            });
        };
        draw();
        const std::string row = "." + std::string(4, c.mark) + ".";
        EXPECT_EQ(Rows(context), (std::vector<std::string>{"......", row, row, row, "......"}));
        EXPECT_EQ(PixelOf(context, 4, 2), c.fill);
        {
            // The inner block ends the write access before the part is drawn again.
            LBitmapData pixels(part, LBitmapData::kWrite);
            *pixels.GetPixelAddress(2, 1) = static_cast<int32_t>(0x80FF8000u);
        }
        draw();
        // Pixel (2, 1) of the part, moved by the translation of (1, 1). Its neighbour, checked
        // next, must keep the original fill.
        EXPECT_EQ(PixelOf(context, 3, 2), 0x80FF8000u);
        EXPECT_EQ(PixelOf(context, 4, 2), c.fill);
    }
}

TEST_F(GDIRendererTest, TileCopiesAndTheRepeatingFillGiveTheSamePixels) {
    // The two widths are chosen so that one picture is made of tile copies and the other by the
    // repeating fill; the 25 x 25 area they share is compared.
    const RCPtr<LRenderContextInfo> copies = Offscreen(25, 25), fill = Offscreen(30, 25);
    Paint(copies, [&] { renderer->DrawBitmap(brick, {0, 0, 25, 25}, 1); });
    Paint(fill, [&] { renderer->DrawBitmap(brick, {0, 0, 30, 25}, 1); });
    for (int32_t y = 0; y < 25; ++y) {
        for (int32_t x = 0; x < 25; ++x) {
            ASSERT_EQ(PixelOf(copies, x, y), PixelOf(fill, x, y)) << x << ", " << y;
            // The brick starts at column 30 of the sheet and repeats every 10 pixels, so (23, 14)
            // shows sheet pixel (33, 4).
            ASSERT_EQ(PixelOf(copies, x, y), SheetPixel(30 + x % 10, y % 10)) << x << ", " << y;
        }
    }
}

TEST_F(GDIRendererTest, ASizeIsComposedOnceAndEachSizeHasItsEntry) {
    const RCPtr<LRenderContextInfo> context = Offscreen(40, 40);
    Paint(context, [&] {
        renderer->DrawBitmap(framed, {0, 0, 20, 20}, 0);
        renderer->DrawBitmap(framed, {0, 0, 30, 20}, 0);
    });
    // Kept as a plain pointer, only to recognise the same entry later; the cache owns the bitmap.
    const LGDIRenderer::LCachedBitmap* first =
        renderer->GetBitmapCache().Lookup({framed, 20, 20, 0}, false).Get();
    const LGDIRenderer::LCachedBitmap* second =
        renderer->GetBitmapCache().Lookup({framed, 30, 20, 0}, false).Get();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // Same size at another place: the position is not part of the key, so the entry made above
    // must serve again.
    Paint(context, [&] { renderer->DrawBitmap(framed, {5, 5, 20, 20}, 0); });
    EXPECT_EQ(renderer->GetBitmapCache().Lookup({framed, 20, 20, 0}, false).Get(), first);
}

// Stretched and then tiled at one size, the bitmap is composed again for the tiling.
TEST_F(GDIRendererTest, TheResizeTypeIsPartOfTheBitmapKey) {
    const RCPtr<LRenderContextInfo> context = Offscreen(20, 10);
    Paint(context, [&] { renderer->DrawBitmap(framed, {0, 0, 20, 10}, 0); });
    // Column 11 of the doubled width comes from column 5, as 11 / 2 rounds down to 5.
    EXPECT_EQ(PixelOf(context, 11, 5), SheetPixel(5, 5)); // stretched: every column twice
    Paint(context, [&] { renderer->DrawBitmap(framed, {0, 0, 20, 10}, 1); });
    // Tiles are 10 wide, so column 11 shows column 1. An entry keyed by size alone would still
    // show the stretched picture.
    EXPECT_EQ(PixelOf(context, 11, 5), SheetPixel(1, 5)); // tiled: the second copy's second column
}

// Drawn as segments and then as one run, the polyline gets a path of each kind.
TEST_F(GDIRendererTest, EachKindOfPathDrawingHasItsOwnPath) {
    const RCPtr<LRenderContextInfo> context = Offscreen(12, 12);
    PolylineT<float> corner;
    for (const PointT<float>& point : {PointT<float>{0, 0}, {10, 0}, {10, 10}})
        corner.points.Add(point);
    Paint(context, [&] {
        // Segments take the points in pairs, so of the three points only the line from (0, 0) to
        // (10, 0) is drawn.
        renderer->DrawLineSegments(corner, kRed, {0, 0}, {1, 1}, true);
        EXPECT_NE(PixelOf(context, 10, 5), kRedARGB); // one segment: the odd point is left over
        // As one run the same points also give the edge from (10, 0) to (10, 10). Reusing the path
        // cached for the segments would leave that edge out.
        renderer->DrawPolyline(corner, kRed, {0, 0}, {1, 1}, true);
        EXPECT_EQ(PixelOf(context, 10, 5), kRedARGB);
    });
    // A changed polyline rebuilds the paths of every kind.
    corner.points.GetItem(2)->x = 0;
    // Editing a point does not mark the polyline by itself; this flag is what makes the renderer
    // drop the paths it has stored.
    corner.changed = 1;
    Paint(context, [&] {
        renderer->DrawPolyline(corner, kBlue, {0, 0}, {1, 1}, true);
        renderer->DrawLineSegments(corner, kBlue, {0, 0}, {1, 1}, true);
        EXPECT_EQ(PixelOf(context, 5, 0), kBlueARGB);
        EXPECT_EQ(PixelOf(context, 10, 5), kRedARGB); // the old run stays on the picture, not redrawn
    });
    // Drawing clears the flag once the paths are rebuilt, so later draws can reuse them.
    EXPECT_EQ(corner.changed, 0);
}

// A purge pass comes when more than 300000 has gone by since the last one, and it drops the
// entries not used since that pass. An entry therefore survives the first pass after its use and
// goes at the second.
TEST_F(GDIRendererTest, EntriesUnusedForMoreThanThePurgeIntervalAreDropped) {
    const RCPtr<LRenderContextInfo> context = Offscreen(40, 40);
    auto cached = [&](int32_t width) {
        return renderer->GetBitmapCache().Lookup({framed, width, 10, 0}, false).Get();
    };
    Paint(context, [&] {
        renderer->DrawBitmap(framed, {0, 0, 20, 10}, 0);
        renderer->DrawBitmap(framed, {0, 0, 30, 10}, 0);
    });
    now += 300000; // not more than the interval
    Paint(context, [] {});
    now += 1; // a purge pass: both were used since the start
    Paint(context, [] {});
    // Uses only the 30 wide entry after the first pass, which is what separates the two at the
    // next.
    Paint(context, [&] { renderer->DrawBitmap(framed, {0, 0, 30, 10}, 0); });
    // Again just over the interval, this time counted from the pass before.
    now += 300001;
    Paint(context, [] {});
    EXPECT_TRUE(cached(30));
    EXPECT_FALSE(cached(20));
}

TEST_F(GDIRendererTest, ThePurgeIntervalIsASignedClockDifference) {
    struct Case {
        uint32_t start, later;
        bool purged;
    };
    // In the first case the clock wraps: 0x100 - 0xFFFFFF00 is 512, well under the interval. In
    // the second the difference is 300257, which is over it. In the third the clock runs back by
    // 400000; read as unsigned, that would be a huge gap and start a pass.
    for (const Case& c : {Case{0xFFFFFF00u, 0x00000100u, false}, Case{0xFFFFFF00u, 300001u, true},
                          Case{500000u, 100000u, false}}) {
        // Set before the renderer is made, so that its first interval counts from this start.
        now = c.start;
        renderer = RCPtr<LGDIRenderer>(new LGDIRenderer(LGDIRenderer::Environment{[this] {
            return now;
        }}));
        const RCPtr<LRenderContextInfo> context = Offscreen(20, 10);
        Paint(context, [&] { renderer->DrawBitmap(framed, {0, 0, 20, 10}, 0); });
        // Two passes over the interval purge what the second did not use.
        for (int pass = 0; pass < 2; ++pass) {
            // In the first case only the second round exceeds the interval, with 300513. That
            // makes it the first pass, and the entry, used since the start, survives it.
            now = c.later + pass * 300001u;
            Paint(context, [] {});
        }
        EXPECT_EQ(!renderer->GetBitmapCache().Lookup({framed, 20, 10, 0}, false), c.purged) << c.start;
    }
}

TEST_F(GDIRendererTest, APartialRepaintKeepsTheSurfacesAndPresentsOnlyItsArea) {
    Platform::Graphics::MemoryPresenter window(30, 20);
    RCPtr<LRenderContextInfo> context;
    ASSERT_EQ(renderer->InitRenderContextInfo({0, 0, 30, 20}, &window, 0, context), S_OK);
    const auto& surfaces = dynamic_cast<LGDIRenderContextInfo&>(*context);
    context->GetDirtyRegion().AddRect(0, 0, 30, 20);
    Paint(context, [&] { renderer->FillRect({0, 0, 30, 20}, kRed, true); });
    EXPECT_EQ(window.GetWindow().GetPixel(29, 19), kRedARGB);

    context->GetDirtyRegion().Clear();
    // The arguments are edges, not a size: right and bottom are 10 and exclusive, so the area
    // covers pixels 5 to 9 both ways.
    context->GetDirtyRegion().AddRect(5, 5, 10, 10);
    Paint(context, [&] {
        EXPECT_EQ(PixelOf(context, 20, 15), kRedARGB); // the last picture is still there
        // Fills the whole back surface, yet only the dirty area may reach the window, as the red
        // at (10, 9) and (4, 5) shows.
        renderer->FillRect({0, 0, 30, 20}, kBlue, true);
    });
    EXPECT_EQ(window.GetWindow().GetPixel(5, 5), kBlueARGB);
    EXPECT_EQ(window.GetWindow().GetPixel(9, 9), kBlueARGB);
    EXPECT_EQ(window.GetWindow().GetPixel(10, 9), kRedARGB);
    EXPECT_EQ(window.GetWindow().GetPixel(4, 5), kRedARGB);

    // The whole window dirty again: fresh, transparent surfaces.
    const LGDIRendererOffscreenSurface* back = surfaces.GetBackSurface().Get();
    context->GetDirtyRegion().Clear();
    context->GetDirtyRegion().AddRect(0, 0, 30, 20);
    // Nothing is drawn, so the pixel can be transparent only if the start of the paint cleared the
    // old picture.
    Paint(context, [&] { EXPECT_EQ(PixelOf(context, 20, 15), 0u); });
    // The surface object is the same as before: a full repaint cleans it and does not replace it.
    EXPECT_EQ(surfaces.GetBackSurface().Get(), back);
    // Presenting copies transparent pixels too, so the earlier colours do not remain in the
    // window.
    EXPECT_EQ(window.GetWindow().GetPixel(20, 15), 0u);
    EXPECT_EQ(window.GetPresentCount(), 3);
}

TEST_F(GDIRendererTest, OffscreenContextsAreDrawnFromAndScrolledInPlace) {
    const RCPtr<LRenderContextInfo> scroller = Offscreen(20, 10), target = Offscreen(20, 10);
    Paint(scroller, [&] {
        renderer->FillRect({0, 0, 20, 10}, kRed, true);
        renderer->FillRect({0, 0, 1, 10}, kBlue, true);
    });
    // Moves the picture 5 pixels to the right: the blue column goes from 0 to 5, and columns 0 to
    // 4 are left empty.
    EXPECT_EQ(renderer->ScrollRenderContext(scroller, {5, 0}), S_OK);
    EXPECT_EQ(PixelOf(scroller, 4, 3), 0u); // left behind: transparent
    EXPECT_EQ(PixelOf(scroller, 5, 3), kBlueARGB);
    EXPECT_EQ(PixelOf(scroller, 19, 3), kRedARGB);
    // Copies the 3 x 3 area at (5, 0) to (2, 1). Its blue first column arrives in column 2, and
    // the copy ends at (4, 3).
    Paint(target, [&] { EXPECT_EQ(renderer->DrawRenderContext(scroller, {2, 1}, {5, 0, 3, 3}), S_OK); });
    EXPECT_EQ(PixelOf(target, 2, 1), kBlueARGB);
    EXPECT_EQ(PixelOf(target, 4, 3), kRedARGB);
    EXPECT_EQ(PixelOf(target, 5, 3), 0u);
}

// The surface to scroll from is made at the first scroll: without memory for it the scroll says so and moves
// nothing, and a later one scrolls.
TEST_F(GDIRendererTest, AScrollWithoutMemoryForItsSurfaceMovesNothing) {
    const RCPtr<LRenderContextInfo> scroller = Offscreen(20, 10);
    Paint(scroller, [&] {
        renderer->FillRect({0, 0, 20, 10}, kRed, true);
        renderer->FillRect({0, 0, 1, 10}, kBlue, true);
    });
    {
        // The forced failure lasts only for this block, so the second scroll can get its memory.
        const TestSupport::FailingAllocation failing(1);
        EXPECT_EQ(renderer->ScrollRenderContext(scroller, {5, 0}), E_OUTOFMEMORY);
        // Confirms that the error came from the forced failure and not from some other cause.
        EXPECT_TRUE(failing.HasFailed());
    }
    // Blue still in column 0 and red in column 5 mean that the failed scroll left the picture
    // where it was.
    EXPECT_EQ(PixelOf(scroller, 0, 3), kBlueARGB);
    EXPECT_EQ(PixelOf(scroller, 5, 3), kRedARGB);
    EXPECT_EQ(renderer->ScrollRenderContext(scroller, {5, 0}), S_OK);
    // The retry moves by 5 once, which shows that the failed attempt left no pending offset.
    EXPECT_EQ(PixelOf(scroller, 0, 3), 0u);
    EXPECT_EQ(PixelOf(scroller, 5, 3), kBlueARGB);
}

} // namespace
} // namespace OV
