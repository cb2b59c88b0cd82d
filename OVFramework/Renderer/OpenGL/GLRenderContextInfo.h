#pragma once

#include "OVFramework/Renderer/Renderer.h"
#include "Platform/GL/Glx.h"

namespace OV {

// A render target of the OpenGL back end: a GL window, drawn by the renderer's context.
class LGLRenderContextInfo : public LRenderContextInfo {
public:
    LGLRenderContextInfo(const RectT<int32_t>& rect, Platform::GL::Window& window, int32_t maxWidth,
                         int32_t maxHeight)
        : LRenderContextInfo(rect, &window, 0), m_glWindow(window), m_maxWidth(maxWidth),
          m_maxHeight(maxHeight) {}

    // The largest viewport the context's driver allows.
    void GetMaxSurfaceSize(int32_t& width, int32_t& height) const override {
        width = m_maxWidth;
        height = m_maxHeight;
    }

    Platform::GL::Window& GetGLWindow() const { return m_glWindow; }

private:
    Platform::GL::Window& m_glWindow;
    int32_t m_maxWidth;
    int32_t m_maxHeight;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LGLRenderContextInfo);
