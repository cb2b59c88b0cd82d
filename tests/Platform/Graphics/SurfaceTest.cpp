/*
 * Draws small figures on a Surface and compares the pixels, mostly as rows of text. The tests pin
 * down how drawing meets the pixel grid, what translation and clip apply to, and how translucent
 * pixels are stored and read back. A clip is fixed in surface pixels by the translation in force
 * when it is set, so the order of those two calls decides the result. The last test passes
 * surfaces on to a MemoryPresenter and looks at the window it keeps.
 */
#include "Platform/Graphics/Surface.h"
#include "Platform/Graphics/MemoryPresenter.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace Platform::Graphics {
namespace {

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kNone = 0;

// The rows of a surface as text: '#' for the colour, '.' for anything else.
std::vector<std::string> Rows(const Surface& surface, uint32_t color) {
    // With kNone as the colour, '#' marks the transparent pixels, which is how a cleared surface
    // is checked.
    std::vector<std::string> rows;
    for (int32_t y = 0; y < surface.GetHeight(); ++y) {
        std::string row;
        for (int32_t x = 0; x < surface.GetWidth(); ++x)
            row += surface.GetPixel(x, y) == color ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// A 3 x 2 image with every pixel different.
std::unique_ptr<Image> MakeTile() {
    auto image = std::make_unique<Image>(3, 2);
    // Pixel i lies at (i % 3, i / 3). Its red is i * 40, at most 200, so it stays within its byte
    // and the opaque alpha is untouched.
    for (int32_t i = 0; i < 6; ++i)
        image->SetPixel(i % 3, i / 3, 0xFF000000u | (i * 40u) << 16 | 0x80u);
    return image;
}

TEST(SurfaceTest, OneWideLinesAndOutlinesFillTheRowsAndColumnsTheyName) {
    Surface surface(6, 5);
    // A width of 0.5 still fills the whole of row 1. The outline of {1, 2, 3, 2} covers columns 1
    // to 4 and rows 2 to 4, one more each way than its width and height.
    surface.DrawLine({0, 1}, {6, 1}, kRed, 0.5f);
    surface.StrokeRect({1, 2, 3, 2}, kRed, 1);
    EXPECT_EQ(Rows(surface, kRed),
              (std::vector<std::string>{"......", "######", ".####.", ".#..#.", ".####."}));
}

TEST(SurfaceTest, TheClipStaysInSurfacePixelsWhenTheTranslationMoves) {
    Surface surface(6, 4);
    surface.SetTranslation(1, 1);
    surface.SetClip(0, 0, 2, 2); // pixels 1..2 of rows 1..2
    surface.SetTranslation(2, 0);
    // Far larger than the surface, so the red that shows is exactly the clip. Had the clip moved
    // with the translation, it would cover columns 2 to 3 of rows 0 to 1.
    surface.FillRect({-10, -10, 30, 30}, kRed);
    EXPECT_EQ(Rows(surface, kRed), (std::vector<std::string>{"......", ".##...", ".##...", "......"}));
}

// Wider than any image surface can be: the surface keeps its picture and stays usable.
TEST(SurfaceTest, AResizeThatCannotBeHadLeavesTheSurfaceAsItWas) {
    Surface surface(3, 2);
    surface.FillRect({0, 0, 1, 1}, kRed);
    EXPECT_THROW(surface.Resize(40000, 2), std::bad_alloc);
    EXPECT_EQ(surface.GetWidth(), 3);
    EXPECT_EQ(Rows(surface, kRed), (std::vector<std::string>{"#..", "..."}));
    // Drawing after the failed resize must not fail either. The resize that succeeds then starts
    // with a transparent surface, so no red is left.
    surface.FillRect({2, 1, 1, 1}, kRed);
    surface.Resize(4, 1);
    EXPECT_EQ(Rows(surface, kRed), (std::vector<std::string>{"...."}));
}

TEST(SurfaceTest, FillsAreClippedToNothingWhenTheClipMissesTheSurface) {
    Surface surface(4, 4);
    surface.SetClip(10, 10, 5, 5);
    surface.FillRect({0, 0, 4, 4}, kRed);
    // Replaces the first clip instead of narrowing it, or the blue pixel could not appear. The
    // bounds are far beyond int32_t and must not wrap on the way to pixels.
    surface.SetClip(-5e15, -5e15, 1e16, 1e16);
    surface.FillRect({1, 1, 1, 1}, kBlue);
    EXPECT_EQ(Rows(surface, kRed), (std::vector<std::string>(4, "....")));
    EXPECT_EQ(surface.GetPixel(1, 1), kBlue);
}

TEST(SurfaceTest, PolygonsFillByTheEvenOddRule) {
    Surface surface(7, 7);
    Path path;
    // Both squares run the same way round, so a non-zero winding rule would fill the inner one
    // too. By the even-odd rule its points are enclosed twice and stay empty.
    const PointF outer[] = {{0, 0}, {7, 0}, {7, 7}, {0, 7}};
    const PointF inner[] = {{2, 2}, {5, 2}, {5, 5}, {2, 5}};
    path.AddPolygon(outer);
    path.AddPolygon(inner);
    surface.SetTranslation(-0.5, -0.5); // whole pixels: the point-given figure sits half a pixel on
    surface.FillPath(path, kRed);
    EXPECT_EQ(Rows(surface, kRed), (std::vector<std::string>{"#######", "#######", "##...##", "##...##",
                                                             "##...##", "#######", "#######"}));
}

TEST(SurfaceTest, TilesRepeatFromTheOriginAsExplicitCopiesDo) {
    const std::unique_ptr<Image> owned = MakeTile();
    const Image& tile = *owned;
    Surface brush(8, 5), copies(8, 5);
    brush.FillTiled(tile, tile.GetBounds(), {0, 0, 8, 5});
    // The copies start at columns 0, 3 and 6 and rows 0, 2 and 4; the last ones overrun the 8 x 5
    // surface and are cut off at its edge.
    for (int32_t y = 0; y < 5; y += 2) {
        for (int32_t x = 0; x < 8; x += 3)
            copies.DrawImage(tile, tile.GetBounds(), x, y);
    }
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(brush.GetPixel(x, y), copies.GetPixel(x, y)) << x << ", " << y;
    }
}

TEST(SurfaceTest, AnImageBetweenPixelsLandsWholeOnTheGrid) {
    const std::unique_ptr<Image> owned = MakeTile();
    const Image& tile = *owned;
    for (const double offset : {2.5, 2.25, 2.75, -0.5}) {
        Surface surface(10, 6);
        surface.DrawImage(tile, tile.GetBounds(), offset, offset);
        // Positions go to the nearest pixel and halves go down: 2.5 and 2.25 give 2, 2.75 gives 3
        // and -0.5 gives -1.
        const int32_t first = offset == 2.75 ? 3 : offset == -0.5 ? -1 : 2;
        for (int32_t i = 0; i < 6; ++i) {
            uint32_t expected = 0;
            tile.GetPixel(i % 3, i / 3, expected);
            // With first = -1 the image's first row and column fall outside the surface, where
            // GetPixel gives 0.
            EXPECT_EQ(surface.GetPixel(first + i % 3, first + i / 3),
                      first + i % 3 < 0 || first + i / 3 < 0 ? 0 : expected)
                << offset << ": pixel " << i;
        }
    }
}

TEST(SurfaceTest, StretchingSamplesTheNearestPixel) {
    const std::unique_ptr<Image> owned = MakeTile();
    const Image& tile = *owned;
    Surface surface(6, 4);
    // Each of the 2 x 2 source pixels becomes a block 3 wide and 2 high. Columns 2 and 3 lie on
    // either side of the border between two blocks and must show the pure colours, with no blend.
    surface.DrawImageScaled(tile, {1, 0, 2, 2}, {0, 0, 6, 4});
    uint32_t left = 0, right = 0;
    tile.GetPixel(1, 1, left);
    tile.GetPixel(2, 1, right);
    EXPECT_EQ(surface.GetPixel(2, 3), left);
    EXPECT_EQ(surface.GetPixel(3, 3), right);
}

// Opaque areas are drawn from the image's own memory, others from a premultiplied copy: both show the image's
// pixels, a translucent one read back straight, through the translation and the clip.
TEST(SurfaceTest, OpaqueAndTranslucentAreasDrawTheirPixels) {
    std::unique_ptr<Image> tile = MakeTile();
    auto translucent = std::make_unique<Image>(3, 2);
    // Pixel 1 is translucent, the other odd ones are opaque, and the even ones are multiplied by 0
    // and so transparent.
    for (int32_t i = 0; i < 6; ++i)
        translucent->SetPixel(i % 3, i / 3,
                              i == 1 ? 0x80FF8000u : 0xFF102030u * static_cast<uint32_t>(i % 2));
    for (const Image* image : {tile.get(), translucent.get()}) {
        Surface drawn(6, 4), opaque(6, 4);
        for (Surface* surface : {&drawn, &opaque}) {
            // Translation first, so the clip lands on columns 2 to 3 of rows 1 to 2.
            surface->SetTranslation(2, 1);
            surface->SetClip(0, 0, 2, 2);
        }
        drawn.DrawImage(*image, {0, 0, 3, 2}, 0, 1);
        // DrawOpaqueImage is called only for an area that IsOpaque accepts, so the translucent
        // image is left out here and in the comparison below.
        if (image->IsOpaque(image->GetBounds()))
            opaque.DrawOpaqueImage(*image, {0, 0, 3, 2}, 0, 1);
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 6; ++x) {
                uint32_t expected = 0;
                // Drawn at (0, 1), the image's corner lands on surface pixel (2, 2), in the last
                // row of the clip. Only its first two pixels show; the third column and the second
                // row are cut off.
                if (x >= 2 && x < 4 && y == 2)
                    image->GetPixel(x - 2, y - 2, expected);
                EXPECT_EQ(drawn.GetPixel(x, y), expected) << x << ", " << y;
                if (image == tile.get()) {
                    EXPECT_EQ(opaque.GetPixel(x, y), expected) << x << ", " << y;
                }
            }
        }
    }
}

// Set pixels replace what was there, transparent ones too, whatever the clip and translation; the parts
// outside the image or the surface are left out.
TEST(SurfaceTest, ImagePixelsReplaceWhatWasThereAndStopAtTheEdges) {
    auto image = std::make_unique<Image>(3, 2);
    image->SetPixel(0, 0, 0x80FF8000);
    image->SetPixel(2, 1, kBlue);
    Surface surface(4, 3);
    surface.FillRect({0, 0, 4, 3}, kRed);
    surface.SetTranslation(1, 1);
    surface.SetClip(0, 0, 1, 1);
    // Source column -1 falls on surface column 0, which stays red because the image has nothing
    // there. Image columns 0 to 2 go to columns 1 to 3, so pixel (2, 1) ends at (3, 2).
    surface.SetImagePixels(*image, {-1, 0, 4, 2}, 0, 1);
    EXPECT_EQ(Rows(surface, kRed), (std::vector<std::string>{"####", "#...", "#..."}));
    EXPECT_EQ(surface.GetPixel(1, 1), 0x80FF8000u);
    EXPECT_EQ(surface.GetPixel(3, 2), kBlue);
    // Only the image's pixel (0, 1) meets the surface, at (3, 0). It is transparent and still
    // replaces the red.
    surface.SetImagePixels(*image, image->GetBounds(), 3, -1);
    EXPECT_EQ(Rows(surface, kRed), (std::vector<std::string>{"###.", "#...", "#..."}));
}

// The same size keeps the surface's memory, and still gives a fresh one: transparent, without clip or
// translation.
TEST(SurfaceTest, AResizeToTheSameSizeStartsAfresh) {
    Surface surface(3, 2);
    surface.FillRect({0, 0, 3, 2}, kRed);
    surface.SetTranslation(1, 1);
    surface.SetClip(0, 0, 1, 1);
    surface.Resize(3, 2);
    EXPECT_EQ(Rows(surface, kNone), (std::vector<std::string>{"###", "###"}));
    // Would be shifted by the old translation and cut by the old clip if either had survived the
    // resize.
    surface.FillRect({0, 0, 2, 1}, kBlue);
    EXPECT_EQ(Rows(surface, kBlue), (std::vector<std::string>{"##.", "..."}));
}

TEST(SurfaceTest, PixelWritesIgnoreClipAndTranslationAndStopAtTheEdge) {
    Surface surface(4, 3);
    surface.FillRect({0, 0, 4, 3}, kRed);
    surface.SetTranslation(1, 1);
    surface.SetClip(0, 0, 1, 1);
    // Rows -5 to 0 and columns 2 to 11 leave only the last two pixels of row 0. The next area
    // reaches from column -100000 to column 0 and leaves one pixel of row 2.
    surface.SetPixels({2, -5, 10, 6}, 0x00000000);
    surface.SetPixels({-100000, 2, 100001, 100000}, 0x80FFFFFF);
    EXPECT_EQ(Rows(surface, kRed), (std::vector<std::string>{"##..", "####", ".###"}));
    EXPECT_EQ(surface.GetPixel(2, 0), kNone);
    EXPECT_EQ(surface.GetPixel(0, 2), 0x80FFFFFFu);
}

TEST(SurfaceTest, HalfTransparentColorsReadBackStraight) {
    Surface surface(1, 1);
    surface.SetPixels({0, 0, 1, 1}, 0x80FF8000);
    // A premultiplied value would read 0x80804000 here.
    EXPECT_EQ(surface.GetPixel(0, 0), 0x80FF8000u);
}

TEST(MemoryPresenterTest, PresentingReplacesOnlyTheGivenAreas) {
    MemoryPresenter window(4, 2);
    Surface first(4, 2), second(4, 2);
    first.FillRect({0, 0, 4, 2}, kRed);
    window.Present(first, std::vector<Rect>{{0, 0, 4, 2}});
    second.FillRect({0, 0, 4, 2}, 0x400000FF);
    // Column 1 of both rows, and an area reaching past the window of which only pixel (3, 1) is
    // inside.
    const Rect areas[] = {{1, 0, 1, 2}, {3, 1, 5, 5}};
    window.Present(second, areas);
    EXPECT_EQ(Rows(window.GetWindow(), kRed), (std::vector<std::string>{"#.##", "#.#."}));
    // The translucent blue is taken over as it is; blended onto the red, it would have become
    // opaque.
    EXPECT_EQ(window.GetWindow().GetPixel(1, 0), 0x400000FFu);
    // Counts the calls of Present, not the three areas they were given.
    EXPECT_EQ(window.GetPresentCount(), 2);
}

} // namespace
} // namespace Platform::Graphics
