/*
 * Tests the OpenGL renderer from construction to presentation: failures and their messages, nested
 * frames, clipping, fills, polygons, bitmaps, and the caches for display lists and textures. Most
 * tests draw through the fixture's paint function and look at single pixels chosen to lie just
 * inside or outside a shape. Others ask OpenGL itself whether a list or texture still exists,
 * which needs a current context and so happens inside a paint. Several check that no context stays
 * current once a frame is over or a renderer is gone.
 */
#include "OVFramework/Renderer/OpenGL/GLFunctions.h"
#include "Platform/Graphics/MemoryPresenter.h"
#include "tests/OVFramework/Renderer/OpenGL/GLRendererFixture.h"

#include <stdexcept>

// After the test framework (through the fixture): Xlib's macros would break its headers.
#include "tests/Support/XClient.h"

namespace OV {
namespace {

const ColorT<float> kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

using GLRendererTest = GLRendererFixture;

TEST_F(GLRendererTest, EachFailingConstructionStepShowsItsBoxAndRaisesItsLine) {
    const std::string update = "Please update the graphics driver.";
    // Takes a pointer to one of the switches and returns a set with that switch turned on and the
    // others at their defaults.
    const auto fault = [](bool Platform::GL::Faults::*step) {
        Platform::GL::Faults faults;
        faults.*step = true;
        return faults;
    };
    // Steps that fail alike share a line and a box: no GLX and no configuration, no context and
    // one that can't be made current. A window that can't be made raises without showing a box.
    const struct {
        Platform::GL::Faults faults;
        int line;
        std::string box;
    } cases[] = {
        {fault(&Platform::GL::Faults::noGlx), 144, "No suitable OpenGL pixel format was found. "},
        {fault(&Platform::GL::Faults::noConfig), 144, "No suitable OpenGL pixel format was found. "},
        {fault(&Platform::GL::Faults::noWindow), 150, ""},
        {fault(&Platform::GL::Faults::noVisual), 161, "The OpenGL pixel format could not be set. "},
        {fault(&Platform::GL::Faults::noContext), 171, "The OpenGL rendering context could not be created. "},
        {fault(&Platform::GL::Faults::notCurrent), 171,
         "The OpenGL rendering context could not be created. "},
    };
    for (const auto& test : cases) {
        // Boxes pile up over the whole test, so each case starts with an empty list.
        boxes.clear();
        try {
            Make(test.faults);
            ADD_FAILURE() << "line " << test.line << " made a renderer";
        } catch (const std::runtime_error& error) {
            // The right side is a std::string, so the texts are compared and not the pointers.
            EXPECT_EQ(error.what(),
                      "Runtime Error : OV::LGLRenderer::LGLRenderer : Renderer\\OpenGL\\GLRenderer : Line " +
                          std::to_string(test.line));
        }
        // An empty text in the table means that no box is shown, not that an empty one is.
        if (test.box.empty())
            EXPECT_TRUE(boxes.empty()) << test.line;
        else
            EXPECT_EQ(boxes, std::vector<std::string>{"OpenGL Error | " + test.box + update}) << test.line;
        // A constructor that throws has to undo what it made current; the next case would
        // otherwise start with a leftover context.
        EXPECT_FALSE(Platform::GL::Context::IsAnyCurrent());
    }
}

TEST_F(GLRendererTest, NoDisplayIsNoPixelFormat) {
    LGLRenderer::Environment environment = MakeEnvironment();
    // A missing display ends in the same message as missing GLX, instead of a crash on the null
    // pointer.
    environment.display = nullptr;
    EXPECT_THROW(RCPtr<LGLRenderer>(new LGLRenderer(nullptr, nullptr, std::move(environment))),
                 std::runtime_error);
    // Stops the test if there is no box, because the next line reads the first one.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("No suitable OpenGL pixel format"), std::string::npos);
}

TEST_F(GLRendererTest, TakesASwapCopyFormatAndWindowsOfOtherKindsAreRefused) {
    EXPECT_TRUE(renderer->GetFormat().swapCopy);
    EXPECT_TRUE(renderer->GetFormat().doubleBuffered);
    EXPECT_EQ(renderer->GetRendererType(), 0);

    // A valid presenter, but not a GL window, so the renderer can't draw into it.
    Platform::Graphics::MemoryPresenter memory(10, 10);
    RCPtr<LRenderContextInfo> context;
    try {
        renderer->InitRenderContextInfo({0, 0, 10, 10}, &memory, 0, context);
        ADD_FAILURE() << "a memory presenter got a context";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Runtime Error : OV::LGLRenderer::InitRenderContextInfo : "
                                   "Renderer\\OpenGL\\GLRenderer : Line 334");
    }
    // Compared before the next construction attempt, which could add boxes of its own.
    EXPECT_EQ(boxes,
              std::vector<std::string>{"OpenGL Error | The OpenGL pixel format could not be set. Please "
                                       "update the graphics driver."});
    EXPECT_THROW(Make({}, &memory), std::runtime_error); // a given window that is no GL window: line 247
    // With 1 in place of the usual 0 the call reports failure by its result instead of raising,
    // and leaves the context null.
    EXPECT_EQ(renderer->InitRenderContextInfo({0, 0, 10, 10}, &MakeWindow(10, 10), 1, context), E_FAIL);
    EXPECT_FALSE(context);
}

TEST_F(GLRendererTest, ReportsTheDriversViewportLimitAndLeavesNothingCurrent) {
    const RCPtr<LRenderContextInfo> context = Context(20, 20);
    int32_t width = 0, height = 0;
    context->GetMaxSurfaceSize(width, height);
    // The limit depends on the driver, so a lower bound is tested and not an exact size.
    EXPECT_GE(width, 4096);
    EXPECT_GE(height, 4096);
    // Making the context and asking for its limits must not leave it current; that is the state
    // each paint starts from.
    EXPECT_FALSE(Platform::GL::Context::IsAnyCurrent());
    const auto picture = Paint(context, [&] {
        EXPECT_TRUE(Platform::GL::Context::IsAnyCurrent());
        renderer->FillRect({0, 0, 20, 20}, kRed, true);
    });
    EXPECT_EQ(Rgb(*picture, 10, 10), 0xFF0000u);
    EXPECT_FALSE(Platform::GL::Context::IsAnyCurrent());
}

TEST_F(GLRendererTest, NestedContextsBothDraw) {
    const RCPtr<LRenderContextInfo> outer = Context(20, 20), inner = Context(10, 10);
    std::unique_ptr<Platform::Graphics::Image> innerPicture;
    const auto outerPicture = Paint(outer, [&] {
        // Set before the inner paint and in force until the lambda ends, so the inner frame runs
        // while the outer one has a clip.
        CAutoClip clip(*renderer, {5, 5, 10, 10}, {5, 5, 10, 10}, nullptr);
        // A whole frame of another context inside this one. Its finish has to make the outer
        // context current again, or the green fill below would miss the outer window.
        innerPicture = Paint(inner, [&] { renderer->FillRect({0, 0, 10, 10}, kBlue, true); });
        // The fill asks for 100 x 100, but the clip lets through 5 to 14 in each direction, so (6,
        // 6) turns green and (2, 2) stays untouched.
        renderer->FillRect({0, 0, 100, 100}, kGreen, true);
    });
    EXPECT_EQ(Rgb(*innerPicture, 0, 0), 0x0000FFu);
    EXPECT_EQ(Rgb(*outerPicture, 6, 6), 0x00FF00u);
    EXPECT_EQ(Rgb(*outerPicture, 2, 2), 0u); // the outer paint's clip still holds
    EXPECT_FALSE(Platform::GL::Context::IsAnyCurrent());
}

TEST_F(GLRendererTest, OpaqueFillsSetTheirColourAtTheTranslationPastTheClip) {
    const auto picture = Paint(Context(40, 30), [&] {
        renderer->FillRect({0, 0, 40, 30}, kGreen, true);
        // Moves the origin to (10, 10) and limits drawing to a square of 10 x 10 there. The
        // unblended fills follow the move but not the limit.
        CAutoClip clip(*renderer, {10, 10, 10, 10}, {10, 10, 10, 10}, nullptr);
        renderer->FillRect({2, 2, 6, 6}, kRed, false);      // at (12, 12), inside the clip
        renderer->FillRect({-10, 10, 6, 6}, kBlue, false);  // at (0, 20), outside it
        renderer->FillRect({0, 0, 100, 100}, kWhite, true); // the clip holds again
    });
    EXPECT_EQ(Rgb(*picture, 14, 14), 0xFFFFFFu); // drawn over by the clipped fill
    // The blue square lands at -10 + 10 = 0 and 10 + 10 = 20, so it covers x 0 to 5 and y 20 to
    // 25. The white fill can't reach it because the clip ends at 19.
    EXPECT_EQ(Rgb(*picture, 2, 22), 0x0000FFu);
    // Outside the clip and both squares, so the first fill is still there.
    EXPECT_EQ(Rgb(*picture, 30, 5), 0x00FF00u);
    const auto opaque = Paint(Context(10, 10), [&] { renderer->FillRect({0, 0, 10, 10}, kRed, false); });
    EXPECT_EQ(Rgb(*opaque, 5, 5), 0xFF0000u); // not transparent black
}

TEST_F(GLRendererTest, TilesStopAtTheDestinationAndPolygonOutlinesClose) {
    PolylineT<float> triangle;
    // The last point isn't joined to the first here; the outline has to close itself.
    for (const PointT<float>& point : {PointT<float>{2, 30}, {38, 30}, {20, 10}})
        triangle.points.Add(point);
    const auto picture = Paint(Context(40, 40), [&] {
        renderer->DrawBitmap(brick, {0, 0, 15, 5}, 1);
        renderer->DrawPolygon(triangle, kRed, {0, 0}, {1, 1}, true);
    });
    // Inside the second copy of the tile, which starts at 10 and is cut off at 15.
    EXPECT_NE(Rgb(*picture, 12, 2), 0u);
    EXPECT_EQ(Rgb(*picture, 17, 2), 0u); // the second copy reached 20 before
    // Below the destination, which is 5 high.
    EXPECT_EQ(Rgb(*picture, 2, 7), 0u);
    // The closing edge runs from (20, 10) to (2, 30), and its middle is (11, 20). Drivers may
    // place a line one pixel to the side, so it is enough that one of three neighbouring pixels is
    // set.
    EXPECT_NE(Rgb(*picture, 11, 20) | Rgb(*picture, 11, 19) | Rgb(*picture, 10, 20), 0u); // the closing edge
}

TEST_F(GLRendererTest, SelfIntersectingOutlinesFill) {
    PolylineT<float> star;
    // Each point is two tips on from the one before, so the five edges cross and go round the
    // middle twice.
    for (const PointT<float>& point : {PointT<float>{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}})
        star.points.Add(point);
    const auto picture = Paint(Context(40, 40), [&] {
        renderer->FillPolygon(star, kRed, {0, 0}, {1, 1}, true);
    });
    EXPECT_EQ(Rgb(*picture, 20, 6), 0xFF0000u); // a point
    // Crossing areas cancel out: an area enclosed once is filled, and one enclosed twice stays
    // empty.
    EXPECT_EQ(Rgb(*picture, 20, 22), 0u);       // the middle, crossed twice
}

TEST_F(GLRendererTest, DisplayListsReplayUntilTheirPolylineChanges) {
    const RCPtr<LRenderContextInfo> context = Context(20, 20);
    PolylineT<float> square;
    for (const PointT<float>& point : {PointT<float>{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        square.points.Add(point);
    // Fills and outlines have separate caches, both looked up by the polyline's handle, so one
    // polyline can have a list in each.
    LGLRenderer::DisplayListCache& fills = renderer->GetPathCache(LGLRenderer::PathCache::kFilledPolygons);
    LGLRenderer::DisplayListCache& outlines =
        renderer->GetPathCache(LGLRenderer::PathCache::kPolygonOutlines);
    uint32_t first = 0;
    Paint(context, [&] {
        renderer->FillPolygon(square, kRed, {0, 0}, {1, 1}, true);
        // Kept to tell later whether the list was replayed or recorded again.
        first = fills.Lookup(square.GetHandle(), false)->GetFirstName();
    });
    // Drawing has to leave the mark cleared, or each later paint would record the list again.
    EXPECT_EQ(square.changed, 0);
    // Unchanged: the same list, and its picture even after the points moved.
    square.points.GetItem(1)->x = 20;
    const auto replayed = Paint(context, [&] {
        renderer->FillPolygon(square, kRed, {0, 0}, {1, 1}, true);
        EXPECT_EQ(fills.Lookup(square.GetHandle(), false)->GetFirstName(), first);
    });
    // With its corner moved to x = 20 the shape would reach x = 18 at this height and cover the
    // pixel. It stays black because the old list, which ends at 10, is replayed.
    EXPECT_EQ(Rgb(*replayed, 15, 2), 0u);
    // Changed: drawn by the outline first, the fill still records afresh.
    square.changed = 1;
    const auto rebuilt = Paint(context, [&] {
        // The back buffer keeps what earlier paints left, so it is painted black first.
        renderer->FillRect({0, 0, 20, 20}, {0, 0, 0, 1}, true);
        // Both caches depend on the same mark. If drawing the outline used it up for both, the
        // fill after it would replay its old list.
        renderer->DrawPolygon(square, kBlue, {0, 0}, {1, 1}, true);
        renderer->FillPolygon(square, kRed, {0, 0}, {1, 1}, true);
    });
    // At y = 3 the new shape reaches x = 17 and the old one 10, so red here proves a new
    // recording.
    EXPECT_EQ(Rgb(*rebuilt, 13, 3), 0xFF0000u);
    // Without keep, the pair drops each other's lists.
    Paint(context, [&] { renderer->DrawPolygon(square, kBlue, {0, 0}, {1, 1}, false); });
    EXPECT_FALSE(fills.Lookup(square.GetHandle(), false));
    EXPECT_FALSE(outlines.Lookup(square.GetHandle(), false));
}

// A mapped window shows each frame, whichever way it reaches the front buffer, and a later paint clipped to a
// square changes only that square: the rest of the back buffer is kept.
TEST_F(GLRendererTest, MappedWindowsShowTheFrameByEachWayOfPresenting) {
    struct Way {
        const char* name;
        Platform::GL::Faults faults;
        bool swapCopy;
    };
    // Each entry takes away one more way of presenting, so the renderer has to fall back on the
    // next: swapping with copy, then copying part of the buffer, then copying pixels.
    const Way ways[] = {{"swap copy", {}, true},
                        {"copy sub-buffer", {.noSwapCopy = true}, false},
                        {"copy pixels", {.noSwapCopy = true, .noCopySubBuffer = true}, false}};
    int32_t left = 0;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // The format is chosen when the renderer is made, so each way needs a renderer of its own,
        // and a window made from that renderer's format.
        renderer = Make(way.faults);
        EXPECT_EQ(renderer->GetFormat().swapCopy, way.swapCopy);
        // Side by side: a window never drawn would show what the screen had there.
        windows.push_back(std::make_unique<Platform::GL::Window>(
            Platform::GL::Glx(display, way.faults), renderer->GetFormat(),
            Platform::Graphics::Rect{left, 0, 60, 40}, true));
        // Windows are 60 wide and start at 0, 70 and 140, which leaves a gap of 10 between them.
        left += 70;
        Platform::GL::Window& window = *windows.back();
        RCPtr<LRenderContextInfo> context;
        ASSERT_EQ(renderer->InitRenderContextInfo({0, 0, 60, 40}, &window, 0, context), S_OK);
        const auto shown = [&] {
            // Waits until the X server has handled what was sent; the picture could otherwise be
            // taken before the frame arrives.
            XSync(display, False);
            return TestSupport::WindowPicture(display, window.GetDrawable(), 0, 0, 60, 40);
        };
        renderer->RenderStart(context);
        renderer->FillRect({0, 0, 60, 40}, kGreen, true);
        renderer->RenderFinish(context);
        const auto first = shown();
        ASSERT_TRUE(first);
        // Opposite corners show that the whole frame arrived and not just a part.
        EXPECT_EQ(Rgb(*first, 0, 0), 0x00FF00u);
        EXPECT_EQ(Rgb(*first, 59, 39), 0x00FF00u);
        renderer->RenderStart(context);
        {
            // The inner block ends the clip before the frame is finished.
            CAutoClip clip(*renderer, {30, 10, 20, 20}, {30, 10, 20, 20}, nullptr);
            renderer->FillRect({0, 0, 60, 40}, kRed, true);
        }
        renderer->RenderFinish(context);
        const auto second = shown();
        ASSERT_TRUE(second);
        // Wrong pixels are counted, so a bad frame gives one failure and not up to 2400. The red
        // square covers x 30 to 49 and y 10 to 29; everything around it has to be green from the
        // first frame.
        int32_t wrong = 0;
        for (int32_t y = 0; y < 40; ++y)
            for (int32_t x = 0; x < 60; ++x)
                wrong +=
                    Rgb(*second, x, y) != (x >= 30 && x < 50 && y >= 10 && y < 30 ? 0xFF0000u : 0x00FF00u);
        EXPECT_EQ(wrong, 0);
    }
}

// Every context numbers its lists from the same start: a renderer released while another paints deletes its
// own, and leaves the other's and its context current.
TEST_F(GLRendererTest, ARendererReleasedDuringAnothersPaintDeletesOnlyItsOwnLists) {
    PolylineT<float> square;
    for (const PointT<float>& point : {PointT<float>{0, 0}, {10, 0}, {10, 10}, {0, 10}})
        square.points.Add(point);
    const RCPtr<LRenderContextInfo> context = Context(20, 20);
    uint32_t name = 0;
    Paint(context, [&] {
        renderer->FillPolygon(square, kRed, {0, 0}, {1, 1}, true);
        // The list's number, which the other renderer's lists may share, as its context counts
        // from the same start.
        name = renderer->GetPathCache(LGLRenderer::PathCache::kFilledPolygons)
                   .Lookup(square.GetHandle(), false)
                   ->GetFirstName();
    });
    // Another renderer with lists and a texture of its own.
    const auto painted = [&] {
        // The second renderer is returned with its lists and texture still in place. Its context
        // reference ends with this function, while its window stays with the fixture until
        // TearDown.
        RCPtr<LGLRenderer> other = Make();
        RCPtr<LRenderContextInfo> otherContext;
        EXPECT_EQ(other->InitRenderContextInfo({0, 0, 20, 20}, &MakeWindow(20, 20), 0, otherContext), S_OK);
        other->RenderStart(otherContext);
        other->FillPolygon(square, kBlue, {0, 0}, {1, 1}, true);
        other->DrawPolygon(square, kBlue, {0, 0}, {1, 1}, true);
        other->DrawBitmap(framed, {0, 0, 10, 10}, 0);
        other->RenderFinish(otherContext);
        return other;
    };
    // Made before the paint starts, so that only its release falls inside the paint.
    RCPtr<LGLRenderer> other = painted();
    const auto picture = Paint(context, [&] {
        // Releasing a renderer in the middle of another's frame: its clean-up needs its own
        // context, and afterwards the painting one has to be current again.
        other = nullptr;
        EXPECT_TRUE(Platform::GL::Context::IsAnyCurrent());
        // Asks the current context. Had the clean-up deleted its numbers while this context was
        // current, this list would be gone.
        EXPECT_TRUE(glIsList(name));
        renderer->FillPolygon(square, kRed, {0, 0}, {1, 1}, true);
    });
    EXPECT_EQ(Rgb(*picture, 5, 5), 0xFF0000u);
    // The result isn't kept, so this renderer is released outside any paint, and then no context
    // may be left current.
    painted();
    EXPECT_FALSE(Platform::GL::Context::IsAnyCurrent());
}

TEST_F(GLRendererTest, OneTexturePerSheetAndPurgedTexturesAreDeleted) {
    const RCPtr<LRenderContextInfo> context = Context(40, 20);
    uint32_t name = 0;
    Paint(context, [&] {
        // Both sprites are parts of one sheet, so they share the single texture that is looked up
        // by the sheet's handle.
        renderer->DrawBitmap(framed, {0, 0, 10, 10}, 0);
        renderer->DrawBitmap(brick, {10, 0, 10, 10}, 0);
        name = renderer->GetTextureCache().Lookup(LBitmap::GetHandle(sheet), false)->GetName();
        EXPECT_TRUE(glIsTexture(name));
    });
    // Unused for more than the purge interval: deleted while the context is current.
    for (int purge = 0; purge < 2; ++purge) {
        // The test's clock doesn't move by itself, so this step alone makes the texture old
        // enough.
        now += LGLRenderer::kPurgeInterval + 1;
        // Draws nothing, so the texture isn't used again, but the frame still makes the context
        // current, which deleting a texture requires.
        Paint(context, [&] {});
    }
    // The question is put inside a paint because OpenGL can answer it only with a current context.
    Paint(context, [&] { EXPECT_FALSE(glIsTexture(name)); });
}

TEST_F(GLRendererTest, EmptyBitmapsAndUnknownResizeTypesRaise) {
    const RCPtr<LRenderContextInfo> context = Context(20, 20);
    // Start and finish are called directly so that one frame stays open while several draw calls
    // raise and are caught.
    renderer->RenderStart(context);
    // Tiling an empty bitmap would never end.
    for (const RCPtr<LBitmap>& empty : {RCPtr<LBitmap>(), sheet->CreateSubBitmap(100, 100, 5, 5)->Clone()}) {
        // A null pointer and a bitmap without pixels have to end in the same error.
        try {
            renderer->DrawBitmap(empty, {0, 0, 5, 5}, 1);
            ADD_FAILURE() << "an empty bitmap drew";
        } catch (const std::exception& error) {
            // Looks for the place within the message, so other text around it doesn't matter.
            EXPECT_NE(std::string(error.what())
                          .find("OV::LGLRenderer::DrawBitmap : Renderer\\OpenGL\\GLRenderer : Line 1102"),
                      std::string::npos)
                << error.what();
        }
    }
    try {
        // The tests use 0, 1 and 2 as resize types; 3 lies just beyond them and raises a logic
        // error, since the caller is at fault.
        renderer->DrawBitmap(framed, {0, 0, 5, 5}, 3);
        ADD_FAILURE() << "type 3 drew";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(),
                     "Logic Error : Invalid ResizeType passed to DrawBitmap! : OV::LGLRenderer::DrawBitmap "
                     ": Renderer\\OpenGL\\GLRenderer : Line 1152");
    }
    // The frame can still be finished normally after the errors.
    renderer->RenderFinish(context);
}

TEST_F(GLRendererTest, TheFactoryMakesTheOpenGLBackEndForType0) {
    Platform::GL::Window& window = MakeWindow(10, 10);
    // Goes through the factory, so this renderer doesn't get the test's clock, texts or message
    // boxes.
    const RCPtr<LRenderer> made = LRenderer::Create(0, {0, 0, 10, 10}, &window);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetRendererType(), 0);
    int32_t lineHeight = 0, ascent = 0, descent = 0;
    // Without a font the metrics report failure and the measured box is empty; neither call
    // raises.
    EXPECT_EQ(made->GetFontMetrics(nullptr, lineHeight, ascent, descent), E_FAIL);
    EXPECT_EQ(made->MeasureText(u"text", nullptr), (RectT<float>{}));
    // Text through FreeType, from the system's fonts: Arial is Liberation Sans.
    ASSERT_EQ(made->GetFontMetrics(LFont::Create(u"Arial", 8.25f, 0), lineHeight, ascent, descent), S_OK);
    // The ascent is negative because it lies above the baseline, and the line height spans both: 3
    // - (-10) = 13.
    EXPECT_EQ(std::vector<int32_t>({lineHeight, ascent, descent}), std::vector<int32_t>({13, -10, 3}));
}

} // namespace
} // namespace OV
