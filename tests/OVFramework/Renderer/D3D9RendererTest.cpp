/*
 * Runs the stand-by back end through a whole drawing sequence and checks that calls report success
 * while the context keeps its initial state. One context is created, passed to RenderStart, drawn
 * to inside a clip scope, inspected and finished.
 */
#include "OVFramework/Renderer/D3D9Renderer.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

// The stand-by back end makes no context current, so nothing it is asked to do changes a context.
TEST(D3D9Renderer, DrawsNothingAndKeepsNoContext) {
    const RCPtr<LRenderer> renderer(new LD3D9Renderer);
    EXPECT_EQ(renderer->GetRendererType(), 2);
    RCPtr<LRenderContextInfo> context;
    ASSERT_EQ(renderer->InitRenderContextInfo({0, 0, 30, 20}, nullptr, 1, context), S_OK);
    ASSERT_TRUE(context);
    EXPECT_TRUE(context->IsOffscreen());
    // Starting at -1 shows that the call really writes both zeros.
    int32_t width = -1, height = -1;
    context->GetMaxSurfaceSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    EXPECT_EQ(renderer->RenderStart(context), S_OK);
    EXPECT_EQ(renderer->RenderStart(nullptr), S_OK);
    EXPECT_EQ(renderer->GetCurrentRenderContext(), nullptr);
    {
        // The inner block ends the clip scope before the checks, so the saved state count covers
        // its constructor and its destructor.
        CAutoClip scope(*renderer, {5, 5, 10, 10}, {5, 5, 10, 10}, LStencil::Create(2, 2));
        renderer->Translate({3, 3});
        renderer->SetClipRect({0, 0, 1, 1});
        renderer->SetViewport({0, 0, 1, 1});
        renderer->FillAndDrawRect({0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, 1);
    }
    EXPECT_EQ(context->GetSavedStateCount(), 0u);
    EXPECT_EQ(context->GetCurrentState().translation, (PointT<double>{0, 0}));
    EXPECT_EQ(context->GetCurrentState().clipRect, RenderState().clipRect);
    EXPECT_EQ(context->GetRect(), (RectT<int32_t>{0, 0, 30, 20}));
    EXPECT_EQ(renderer->RenderFinish(context), S_OK);

    // Success is reported but the values stay as they were: 7 + 8 + 9 = 24.
    int32_t lineHeight = 7, ascent = 8, descent = 9;
    EXPECT_EQ(renderer->GetFontMetrics(nullptr, lineHeight, ascent, descent), S_OK);
    EXPECT_EQ(lineHeight + ascent + descent, 24);
    EXPECT_EQ(renderer->MeasureText(u"text", nullptr), (RectT<float>{}));
    // Unlike the calls above, copying and scrolling a context report that they are not
    // implemented.
    EXPECT_EQ(renderer->DrawRenderContext(context, {0, 0}, {0, 0, 1, 1}), E_NOTIMPL);
    EXPECT_EQ(renderer->ScrollRenderContext(context, {1, 1}), E_NOTIMPL);
}

} // namespace
} // namespace OV
