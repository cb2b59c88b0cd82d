/*
 * Sets up an OpenGL renderer for each test, with the windows and contexts to draw in and the means
 * to read the picture back. The renderer's clock, texts and message boxes are led into the
 * fixture, so a test moves time by changing a number and reads the boxes from a list. A test
 * usually makes a context, which brings its own window, and then paints into it with a function
 * that runs between the start and the finish of a frame. Contexts and windows are held until the
 * test ends.
 */
#pragma once

#include "OVFramework/Renderer/OpenGL/GLRenderer.h"
#include "Platform/GL/Glx.h"
#include "Platform/Graphics/Image.h"
#include "tests/Support/GLDisplay.h"
#include "tests/Support/SpriteSheet.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
// After the test framework: Xlib's macros (None, Status, Bool) would break its headers.
#include <X11/Xlib.h>

namespace OV {

// The ground most scenes start from.
inline const ColorT<float> kWhite{1, 1, 1, 1};

// The OpenGL back end on the tests' X server, on a clock the test turns, with message boxes recorded and
// the sprite sheet of the 2-D back end's tests. Skips without the server or GLX.
class GLRendererFixture : public testing::Test, protected SpriteSheet {
protected:
    void SetUp() override {
        std::string reason;
        display = TestSupport::SharedGLDisplay(reason);
        if (!display)
            GTEST_SKIP() << reason;
        LoadSprites();
        // Has to exist before any window is made, because windows take their pixel format from it.
        renderer = Make();
    }
    void TearDown() override {
        // This runs after a skipped SetUp too, when no sprites were loaded and there is no
        // renderer.
        UnloadSprites();
        // The order matters: contexts were made with plain pointers to the windows, so contexts
        // and renderer go first and the windows last.
        contexts.clear();
        renderer = nullptr;
        windows.clear();
    }

    LGLRenderer::Environment MakeEnvironment(const Platform::GL::Faults& faults = {}) {
        LGLRenderer::Environment environment;
        // The callbacks hold this fixture's address, so a renderer made with them must not outlive
        // the test. The time is read anew at each call.
        environment.clock = [this] {
            return now;
        };
        environment.frameworkString = [](const char* name) {
            static const std::map<std::string, const char16_t*> texts{
                {"GL_ERROR_CAPTION", u"OpenGL Error"},
                {"GL_ERROR_MESSAGE_CHOOSE_PIXEL_FORMAT", u"No suitable OpenGL pixel format was found. "},
                {"GL_ERROR_MESSAGE_CREATE_CONTEXT", u"The OpenGL rendering context could not be created. "},
                {"GL_ERROR_MESSAGE_SET_PIXEL_FORMAT", u"The OpenGL pixel format could not be set. "},
                {"GL_ERROR_UPDATE_DRIVER", u"Please update the graphics driver."}};
            // A name that isn't in the table gives "?", which then shows in the recorded box.
            const auto found = texts.find(name);
            return WString(found == texts.end() ? u"?" : found->second);
        };
        environment.messageBox = [this](const WString& caption, const WString& text) {
            boxes.push_back(caption.ToUTF8().GetBuffer() + std::string(" | ") + text.ToUTF8().GetBuffer());
        };
        environment.display = display;
        environment.faults = faults;
        return environment;
    }
    RCPtr<LGLRenderer> Make(const Platform::GL::Faults& faults = {},
                            LRenderContextInfo::Window window = nullptr) {
        return RCPtr<LGLRenderer>(new LGLRenderer(nullptr, window, MakeEnvironment(faults)));
    }
    // A GL window of the renderer's format, hidden unless told.
    Platform::GL::Window& MakeWindow(int32_t width, int32_t height, bool mapped = false,
                                     const Platform::GL::Faults& faults = {}) {
        // Each window has its own allocation, so references handed out earlier stay valid when the
        // list grows.
        windows.push_back(
            std::make_unique<Platform::GL::Window>(Platform::GL::Glx(display, faults), renderer->GetFormat(),
                                                   Platform::Graphics::Rect{0, 0, width, height}, mapped));
        return *windows.back();
    }
    RCPtr<LRenderContextInfo> Context(int32_t width, int32_t height, bool mapped = false) {
        RCPtr<LRenderContextInfo> context;
        // A failure is recorded but doesn't stop the test, so the context returned can then be
        // null.
        EXPECT_EQ(renderer->InitRenderContextInfo({0, 0, width, height}, &MakeWindow(width, height, mapped),
                                                  0, context),
                  S_OK);
        contexts.push_back(context);
        return context;
    }
    // One paint of the context; the picture is read before the frame is shown.
    std::unique_ptr<Platform::Graphics::Image> Paint(const RCPtr<LRenderContextInfo>& context,
                                                     const std::function<void()>& draw) {
        // Calls may nest: the draw function can itself paint another context before this frame is
        // finished.
        renderer->RenderStart(context);
        draw();
        const RectT<int32_t>& rect = context->GetRect();
        // The pixels have to be read here, while the context is still current; RenderFinish
        // releases it.
        auto picture = Platform::GL::ReadPixels(0, 0, rect.width, rect.height, rect.height);
        renderer->RenderFinish(context);
        return picture;
    }

public:
    static uint32_t Rgb(const Platform::Graphics::Image& image, int32_t x, int32_t y) {
        uint32_t pixel = 0;
        // The pixel starts at 0, so a read that sets nothing counts as black. Alpha is cut off, as
        // tests compare colours alone.
        image.GetPixel(x, y, pixel);
        return pixel & 0xFFFFFF;
    }
    // The largest difference of red, green or blue.
    static int32_t Distance(uint32_t a, uint32_t b) {
        // For 0x102030 and 0x0E2035 the channels differ by 2, 0 and 5, so the result is 5.
        int32_t most = 0;
        for (const int shift : {16, 8, 0})
            most = std::max(most, std::abs(static_cast<int32_t>((a >> shift) & 255) -
                                           static_cast<int32_t>((b >> shift) & 255)));
        return most;
    }

protected:
    Display* display = nullptr;
    // Stands still unless a test adds to it, so nothing expires by chance while a test runs.
    uint32_t now = 1000;
    std::vector<std::string> boxes;
    std::vector<std::unique_ptr<Platform::GL::Window>> windows;
    std::vector<RCPtr<LRenderContextInfo>> contexts;
    RCPtr<LGLRenderer> renderer;
};

} // namespace OV
