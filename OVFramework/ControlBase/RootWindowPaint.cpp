/*
 * Gathers the changed parts of a root window, draws the control tree inside them and finds the
 * control under a point. InvalidateRect adds to m_dirtyRegion, CollectDirtyRegion hands that
 * region to its caller and empties it, and PaintRegion takes a region and starts DrawControls at
 * the root control. Controls that a Draw call puts aside in its list are drawn after it, by
 * recursion, so they end up above the control that listed them.
 */
#include "OVFramework/ControlBase/RootWindow.h"

#include <algorithm>
#include <climits>

namespace OV {

void LRootWindow::InvalidateRect(const RectT<int32_t>& rect) {
    const PointT<int32_t> size = GetSize();
    RectT<int32_t> area;
    if (!RectT<int32_t>::Intersect(area, rect, {0, 0, size.x, size.y}))
        return;
    // The region takes edges while area holds a size: x 10 with width 30 becomes left 10, right
    // 40.
    m_dirtyRegion.AddRect(area.x, area.y, area.x + area.width, area.y + area.height);
    if (m_services)
        m_services->InvalidateRect(area);
}

OVRESULT LRootWindow::RedrawNow() {
    const PointT<int32_t> size = GetSize();
    InvalidateRect({0, 0, size.x, size.y});
    return m_services ? m_services->RedrawNow() : E_FAIL;
}

void LRootWindow::CollectDirtyRegion(RectRegion& region) {
    // A full repaint goes through InvalidateRect so that the services hear of it too. It must come
    // before the region is copied out below.
    if (m_fullInvalidate) {
        const PointT<int32_t> size = GetSize();
        InvalidateRect({0, 0, size.x, size.y});
        m_fullInvalidate = false;
    }
    m_dirtyRegion.Normalize();
    region.AppendRegion(m_dirtyRegion);
    m_dirtyRegion.Clear();
}

void LRootWindow::PaintRegion(const RectRegion& region) {
    const RCPtr<LControl> root = m_rootControl;
    RectRegion::Rect bounds;
    const bool hasBounds = region.GetBounds(bounds);
    if (!root || region.GetCount() == 0 || !m_renderer)
        return;
    // A saved state on the context means that an outer drawing has not unwound yet. Nothing is
    // drawn into it; the services are asked for a new paint instead.
    if (const LRenderContextInfo* context = m_renderer->GetCurrentRenderContext();
        context && context->GetSavedStateCount() > 0) {
        if (m_services)
            m_services->InvalidateAll();
        return;
    }
    RectT<double> clip = root->GetRect();
    if (hasBounds)
        RectT<double>::Intersect(
            clip, clip,
            RectT<int32_t>{bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top}
                .ToDouble());
    const PointT<int32_t> size = GetSize();
    CAutoClip::Parameters scope;
    scope.flavor = CAutoClip::kPushClip;
    scope.frame = {0, 0, static_cast<double>(size.x), static_cast<double>(size.y)};
    scope.clip = clip;
    const CAutoClip window(*m_renderer, scope);
    DrawControls(root, region, false);
}

void LRootWindow::DrawControls(const RCPtr<LControl>& control, const RectRegion& region, bool deferred) {
    // Each pass has its own list: the nested passes of the controls drawn on top fill theirs meanwhile.
    UnclippedControlList list;
    control->Draw(*m_renderer, region, list, deferred);
    // The sort is stable, so controls with equal zOrder keep the order in which Draw listed them.
    std::stable_sort(list.begin(), list.end(), [](const RCPtr<LControl>& a, const RCPtr<LControl>& b) {
        return a->GetLayout()->zOrder < b->GetLayout()->zOrder;
    });
    for (const RCPtr<LControl>& top : list) {
        PointT<double> origin;
        if (const RCPtr<LControl>& parent = top->GetParent()) {
            // The frame of a listed control starts at its parent's client area, moved back by the
            // scroll offset: a parent at y 50 with client y 20, scrolled by 30, gives 40.
            const PointT<int32_t> position = parent->GetPositionInRoot().GetRounded();
            const RectT<double> client = parent->GetClientRect(-1);
            origin = {position.x + client.x - parent->GetScrollOffset().x,
                      position.y + client.y - parent->GetScrollOffset().y};
        }
        CAutoClip::Parameters scope;
        scope.flavor = CAutoClip::kPushClip;
        scope.frame = {origin.x, origin.y, 0, 0};
        scope.clip = top->GetRect();
        const CAutoClip frame(*m_renderer, scope);
        if (LRenderContextInfo* context = m_renderer->GetCurrentRenderContext()) {
            // The control is drawn outside its parent's own Draw call, so it starts fully opaque
            // and with no stencil counted as applied.
            context->GetCurrentState().opacity = 1.0f;
            context->GetCurrentState().stencilApplied = 0;
        }
        DrawControls(top, region, true);
    }
}

RCPtr<LControl> LRootWindow::HitTest(const PointT<int32_t>& point, PointT<int32_t>& local, bool updateHover) {
    local = {0, 0};
    const RCPtr<LControl> root = m_rootControl;
    if (!root)
        return RCPtr<LControl>();
    const RectT<int32_t> position = root->GetRect().GetRounded();
    int32_t layer = INT_MIN;
    const RCPtr<LControl> found =
        root->HitTest({point.x - position.x, point.y - position.y}, true, local, layer);
    if (updateHover)
        SetHoverControl(found);
    return found;
}

} // namespace OV
