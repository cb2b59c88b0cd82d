#include "OVFramework/Renderer/D3D9Renderer.h"
#include "OVFramework/Renderer/FontRenderer/FreetypeFontRenderer.h"
#include "OVFramework/Renderer/Gdi/GDIRenderer.h"
#include "OVFramework/Renderer/OpenGL/GLGlyphRenderer.h"
#include "OVFramework/Renderer/OpenGL/GLRenderer.h"
#include "OVFramework/Renderer/Renderer.h"

namespace OV {

// Defined apart from the interface, so that the interface library never links the back ends.
RCPtr<LRenderer> LRenderer::Create(int32_t type, const RectT<int32_t>&, LRenderContextInfo::Window window) {
    switch (type) {
    case kOpenGL: {
        // One glyph renderer draws and measures.
        const RCPtr<LGlyphProcessor> glyphs(new LGLGlyphRenderer);
        return RCPtr<LRenderer>(
            new LGLRenderer(RCPtr<LFontRenderer>(new LFreetypeFontRenderer(glyphs, glyphs)), window));
    }
    case kGDIPlus:
        return RCPtr<LRenderer>(new LGDIRenderer);
    case kDirect3D9:
        return RCPtr<LRenderer>(new LD3D9Renderer);
    default:
        Raise(ErrorKind::Domain, {}, {"OV::LRenderer::Create", "Renderer\\Renderer", 114});
    }
}

} // namespace OV
