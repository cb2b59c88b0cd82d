/*
 * Gives renderer tests an LGDIRenderer with a clock they set by hand, loaded sprites, offscreen
 * contexts and ways to read pixels back. A test makes a context, draws through Paint, which
 * brackets the drawing with RenderStart and RenderFinish, and then inspects the context's back
 * surface.
 */
#pragma once

#include "OVFramework/Renderer/Gdi/GDIRenderer.h"
#include "Platform/Graphics/Image.h"
#include "tests/Support/SpriteSheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace OV {

// A renderer on a clock the test turns, with the sprite sheet and its parts.
class GDIRendererFixture : public testing::Test, protected SpriteSheet {
protected:
    GDIRendererFixture() { LoadSprites(); }
    // The sprites are unloaded while the renderer still exists, because members are destroyed
    // after this body has run.
    ~GDIRendererFixture() override { UnloadSprites(); }

    RCPtr<LRenderContextInfo> Offscreen(int32_t width, int32_t height) {
        RCPtr<LRenderContextInfo> context;
        EXPECT_EQ(renderer->InitRenderContextInfo({0, 0, width, height}, nullptr, 1, context), S_OK);
        return context;
    }
    // One paint of the context.
    void Paint(const RCPtr<LRenderContextInfo>& context, const std::function<void()>& draw) {
        // An exception leaving draw would skip RenderFinish and keep the paint open, so expected
        // errors have to be caught inside draw.
        renderer->RenderStart(context);
        draw();
        renderer->RenderFinish(context);
    }
    // What the context's back surface shows.
    static std::unique_ptr<Platform::Graphics::Image> Picture(const RCPtr<LRenderContextInfo>& context) {
        return dynamic_cast<LGDIRenderContextInfo&>(*context).GetGraphics().ToImage();
    }
    static uint32_t PixelOf(const RCPtr<LRenderContextInfo>& context, int32_t x, int32_t y) {
        return dynamic_cast<LGDIRenderContextInfo&>(*context).GetGraphics().GetPixel(x, y);
    }
    // Reads the loaded sheet itself, in sheet coordinates, so expected colours follow the artwork
    // and need no constants.
    static uint32_t SheetPixel(int32_t x, int32_t y) {
        uint32_t pixel = 0;
        LBitmap::Load(u"::Sheet.png")->GetSourceImage()->GetPixel(x, y, pixel);
        return pixel;
    }

    uint32_t now = 1000;
    // The callback reads the member at each call, so assigning to now moves the renderer's clock
    // at once.
    RCPtr<LGDIRenderer> renderer{new LGDIRenderer(LGDIRenderer::Environment{[this] {
        return now;
    }})};
};

} // namespace OV
