#include "OVFramework/Renderer/D3D9Renderer.h"
#include "OVFramework/Renderer/Gdi/GDIRenderer.h"
#include "OVFramework/Renderer/OpenGL/GLRenderer.h"
#include "OVFramework/Renderer/Renderer.h"

namespace OV {

// Defined apart from the interface, so that the interface library never links the back ends.
RCPtr<LRenderer> LRenderer::Create(int32_t type, const RectT<int32_t>&, LRenderContextInfo::Window window) {
    switch (type) {
    case kOpenGL:
        // Text comes with the glyph renderer; until then the back end draws and measures none.
        return RCPtr<LRenderer>(new LGLRenderer(nullptr, window));
    case kGDIPlus:
        return RCPtr<LRenderer>(new LGDIRenderer);
    case kDirect3D9:
        return RCPtr<LRenderer>(new LD3D9Renderer);
    default:
        Raise(ErrorKind::Domain, {}, {"OV::LRenderer::Create", "Renderer\\Renderer", 114});
    }
}

} // namespace OV
