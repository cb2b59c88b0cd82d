/*
 * Keeps the drawing state that the back ends build on: a stack of contexts being painted and, in
 * each context, a current state (translation, clip, opacity, stencil) with a stack of saved ones.
 * RenderStart puts a context on top and RenderFinish takes it off; between them the state methods
 * act on the top context. Pushes save the current state before changing it, and pops go through
 * RestoreState, which uses the virtual setters so that a back end can follow each change.
 * CAutoClip ties a push and its pop to a scope. With no context under way, the pushes, pops and
 * setters do nothing.
 */
#include "OVFramework/Renderer/Renderer.h"

#include "OVFramework/System/DebugOutput.h"

#include <algorithm>
#include <string>

namespace OV {

namespace {

constexpr const char* kSource = "Renderer\\Renderer";

} // namespace

RCPtr<LStencil> LStencil::Create(int32_t width, int32_t height) {
    return RCPtr<LStencil>(new LStencil(width, height));
}

ConstRCPtr<LRefCountedObject> LStencil::CreateCopy() const {
    return ConstRCPtr<LRefCountedObject>(new LStencil(*this));
}

// The pointer is borrowed: the stack holds the reference, and RenderFinish gives it up.
LRenderContextInfo* LRenderer::GetCurrentRenderContext() const {
    return m_contexts.empty() ? nullptr : m_contexts.back().Get();
}

OVRESULT LRenderer::SetViewport(const RectT<int32_t>& rect) {
    if (LRenderContextInfo* context = GetCurrentRenderContext())
        context->m_rect = rect;
    return S_OK;
}

OVRESULT LRenderer::SetStencil(const RCPtr<LStencil>& stencil) {
    if (LRenderContextInfo* context = GetCurrentRenderContext())
        context->m_currentState.stencil = stencil;
    return S_OK;
}

OVRESULT LRenderer::RenderStart(const RCPtr<LRenderContextInfo>& context) {
    if (!context)
        Raise(ErrorKind::Runtime, {"Render context is NULL"}, {"OV::LRenderer::RenderStart", kSource, 231});
    // Paints of different contexts may nest, but a context already anywhere in the stack is
    // refused, since both paints would share its one current state and saved stack.
    if (std::find(m_contexts.begin(), m_contexts.end(), context) != m_contexts.end())
        Raise(ErrorKind::Runtime, {"Render context reentered."},
              {"OV::LRenderer::RenderStart", kSource, 237});
    m_contexts.push_back(context);
    return S_OK;
}

// Scopes left open would make every later paint of the context look like one under way, and the window
// would stay blank: they are closed here, back to the state before the first of them.
OVRESULT LRenderer::RenderFinish(const RCPtr<LRenderContextInfo>& context) {
    // Paints must end in the reverse order of their start.
    if (m_contexts.empty() || m_contexts.back() != context)
        Raise(ErrorKind::Runtime, {"RenderFinish context does not match RenderStart context"},
              {"OV::LRenderer::RenderFinish", kSource, 250});
    std::deque<RenderState>& saved = context->m_savedStates;
    if (!saved.empty()) {
        DebugOutput::Narrow() << "OV::LRenderer::RenderFinish: " << saved.size()
                              << " render state(s) left saved; the first one is restored" << std::endl;
        // Copied because clearing the stack destroys the element. Restoring comes before the
        // context is popped, as RestoreState works on the top context.
        const RenderState oldest = saved.front();
        saved.clear();
        RestoreState(oldest);
    }
    m_contexts.pop_back();
    return S_OK;
}

void LRenderer::FillAndDrawRect(const RectT<int32_t>& rect, const ColorT<float>& fillColor,
                                const ColorT<float>& outlineColor, float width) {
    // The fill comes first so that the outline lies over it. A colour with zero alpha skips its
    // step.
    if (fillColor.a > 0)
        FillRect(rect, fillColor, true);
    if (outlineColor.a > 0)
        DrawRect(rect, outlineColor, width);
}

void LRenderer::PushStateAndTranslate(const PointT<double>& point) {
    LRenderContextInfo* context = GetCurrentRenderContext();
    // With nothing saved yet this does nothing at all; a matching PopState then finds the stack
    // empty too, so the pair still balances.
    if (!context || context->m_savedStates.empty())
        return;
    context->m_savedStates.push_back(context->m_currentState);
    const PointT<int32_t> rounded = point.GetRounded();
    Translate(rounded.ToDouble());
    // The clip is relative to the origin, so it moves the opposite way: after a shift by 10, a
    // clip at x 15 is at x 5 and covers the same pixels.
    context->m_currentState.clipRect.x -= rounded.x;
    context->m_currentState.clipRect.y -= rounded.y;
}

// Saves the state, then sets a new clip and moves the origin to the frame's corner. When relative,
// frame and clip are in current coordinates and the clip can only shrink; otherwise the frame's
// corner is an absolute position and the clip is taken as given, snapped to pixels.
void LRenderer::PushClip(const RectT<double>& frame, const RectT<double>& clip,
                         const RCPtr<LStencil>& stencil, bool relative) {
    LRenderContextInfo* context = GetCurrentRenderContext();
    if (!context)
        return;
    RenderState& state = context->m_currentState;
    PointT<double> origin{frame.x, frame.y};
    if (!relative) {
        // Translate adds to the translation, so an absolute corner is turned into a difference:
        // corner 30 with translation 10 gives 20, and the sum is 30 again.
        origin.x -= state.translation.x;
        origin.y -= state.translation.y;
    }
    origin.RoundInPlace();
    context->m_savedStates.push_back(state);

    RectT<double> newClip = clip;
    if (relative) {
        RectT<double>::Intersect(newClip, newClip, frame);
        RectT<double>::Intersect(newClip, newClip, state.clipRect);
        // Rectangles that miss each other leave a negative extent, which snapping would turn around into
        // an area outside both: a missed clip is empty.
        newClip.width = std::max(newClip.width, 0.0);
        newClip.height = std::max(newClip.height, 0.0);
    }
    newClip.SnapToPixels();
    SetClipRect(newClip);
    Translate(origin);
    if (relative) {
        // Brings the clip into the new origin's coordinates. A frame and clip of (10, 10, 100, 50)
        // under a current clip of (0, 0, 60, 60) meet in (10, 10, 50, 50), which becomes (0, 0,
        // 50, 50) here.
        state.clipRect.x -= origin.x;
        state.clipRect.y -= origin.y;
    }
    if (stencil) {
        // When a stencil is already applied, the new one is set as a separate copy; the first is
        // shared with the caller. Without a given stencil, the current one stays in force.
        if (state.stencilApplied) {
            SetStencil(RCPtr<LStencil>(new LStencil(*stencil)));
        } else {
            SetStencil(stencil);
            state.stencilApplied = 1;
        }
    }
}

void LRenderer::PushState() {
    if (LRenderContextInfo* context = GetCurrentRenderContext())
        context->m_savedStates.push_back(context->m_currentState);
}

void LRenderer::PopState() {
    LRenderContextInfo* context = GetCurrentRenderContext();
    if (!context || context->m_savedStates.empty())
        return;
    // Copied first, as pop_back destroys the element.
    const RenderState saved = context->m_savedStates.back();
    context->m_savedStates.pop_back();
    RestoreState(saved);
}

// Needs a current context, which both callers make sure of. The translation is restored by its
// difference, so going from 25 back to 10 translates by -15. It comes before the clip because the
// saved clip is relative to the saved origin.
void LRenderer::RestoreState(const RenderState& saved) {
    RenderState& state = GetCurrentRenderContext()->m_currentState;
    Translate({saved.translation.x - state.translation.x, saved.translation.y - state.translation.y});
    state.opacity = saved.opacity;
    SetClipRect(saved.clipRect);
    SetStencil(saved.stencil);
    state.stencilApplied = saved.stencilApplied;
}

void LRenderer::SetClipRect(const RectT<double>& rect) {
    if (LRenderContextInfo* context = GetCurrentRenderContext())
        context->m_currentState.clipRect = rect;
}

void LRenderer::Translate(const PointT<double>& delta) {
    if (LRenderContextInfo* context = GetCurrentRenderContext()) {
        context->m_currentState.translation.x += delta.x;
        context->m_currentState.translation.y += delta.y;
    }
}

// The renderer is not owned and has to outlive the guard. The same context must be on top when the
// guard ends, or the pop would hit another context's states.
CAutoClip::CAutoClip(LRenderer& renderer) : m_renderer(&renderer) {
    m_renderer->PushState();
}

CAutoClip::CAutoClip(LRenderer& renderer, const RectT<double>& frame, const RectT<double>& clip,
                     const RCPtr<LStencil>& stencil)
    : m_renderer(&renderer) {
    m_renderer->PushClip(frame, clip, stencil, true);
}

CAutoClip::CAutoClip(LRenderer& renderer, const Parameters& parameters) : m_renderer(&renderer) {
    switch (parameters.flavor) {
    case kPushState:
        m_renderer->PushState();
        break;
    case kPushClip:
        m_renderer->PushClip(parameters.frame, parameters.clip, parameters.stencil, parameters.relative != 0);
        break;
    case kPushStateAndTranslate:
        m_renderer->PushStateAndTranslate(parameters.translation);
        break;
    default:
        // Raising from the constructor means the destructor does not run, so no state is popped
        // for a push that never happened.
        Raise(ErrorKind::Runtime, {"Unknown PushClip flavor"}, {"OV::CAutoClip::CAutoClip", kSource, 404});
    }
}

CAutoClip::~CAutoClip() {
    m_renderer->PopState();
}

} // namespace OV
