/*
 * Paints a control with its children, passes areas to repaint up to the root window, and finds the
 * control at a point. A child that is not clipped to its parent may reach outside it, so Draw
 * leaves it out of the normal walk and adds it to a list for a separate pass. The count
 * m_unclippedDescendants tells the walks when a control that is out of sight or missed by the
 * point must still be searched. Drawing goes through the children from back to front and hit
 * testing from front to back, both with the same client area and scroll offset, so what is hit
 * matches what is seen.
 */
#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/System/DebugOutput.h"
#include "OVFramework/Utilities/Storage/Array.h"

#include <algorithm>
#include <cfloat>
#include <list>
#include <new>
#include <stdexcept>

namespace OV {

namespace {

// The top byte is the alpha, which IsTransparentAt tests; at 0 nothing shows.
constexpr uint32_t kTransparentWhite = 0x00FFFFFF;

// A control without a layout counts as clipped, so where this is false the layout can be used
// without a null check.
bool Clips(const LControl& control) {
    return !control.GetLayout() || control.GetLayout()->clipToParent;
}

// The result 2 sets a control apart: docked on both axes, it is neither cut to the parent's client
// area when drawn nor tested against it when hit.
int DockedAxes(const LControl& control) {
    const LLayoutDescriptor* layout = control.GetLayout().Get();
    return layout ? int{layout->xDocked} + int{layout->yDocked} : 0;
}

// Null without a render context; callers then go on with no clip and no translation.
RenderState* CurrentState(const LRenderer& renderer) {
    LRenderContextInfo* context = renderer.GetCurrentRenderContext();
    return context ? &context->GetCurrentState() : nullptr;
}

// Runs one call of a look. An error the look raises (a skin the look cannot draw, or a colour it cannot
// tell) must not end the program: the text goes to the debug output once per look description, and the
// caller takes the look as having nothing to show. False when the look raised.
template <class Call>
bool CallLook(const LLook& look, Call&& call) {
    try {
        call();
        return true;
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is a std::exception as well, so it must be caught first to be passed on
        // and not be reported as an error of the look.
        throw;
    } catch (const std::exception& error) {
        if (LLookDescriptor* descriptor = look.GetDescriptor().Get()) {
            // The mark sits on the descriptor, so looks that share one report a single error
            // between them. A look without a descriptor reports each time.
            if (descriptor->errorReported)
                return false;
            descriptor->errorReported = true;
            DebugOutput::Narrow() << "Look \"" << descriptor->name.ToUTF8().GetBuffer()
                                  << "\": " << error.what() << std::endl;
        } else {
            DebugOutput::Narrow() << "Look: " << error.what() << std::endl;
        }
        return false;
    }
}

} // namespace

// An unclipped control must not be cut to its parent's bounds, or the part that reaches outside
// would stay unpainted.
void LControl::InvalidateWhole() {
    InvalidateRect(RectT<double>{0, 0, m_rect.width, m_rect.height}, Clips(*this));
}

// Drawing.

OVRESULT LControl::Draw(LRenderer& renderer, const RectRegion& updateRegion, UnclippedControlList& unclipped,
                        bool unclippedPass) {
    // A control belongs to one pass: clipped ones are drawn by their parent, unclipped ones from
    // the list. In the wrong pass nothing is drawn.
    if (unclippedPass == Clips(*this))
        return E_INVALIDARG;
    if (!IsShowing(false))
        return S_OK;
    const RCPtr<LControl> self(this);
    RectT<double> visible = m_rect;
    bool hasArea = visible.width > DBL_EPSILON && visible.height > DBL_EPSILON;
    if (!unclippedPass) {
        // Only a clipped control is cut to the current clip. In the unclipped pass its whole rect
        // counts.
        const RenderState* state = CurrentState(renderer);
        hasArea = !state || RectT<double>::Intersect(visible, visible, state->clipRect);
    }
    if (!hasArea) {
        // The control itself does not show, but unclipped descendants may lie outside it and are
        // still listed for their pass.
        if (m_unclippedDescendants > 0)
            CollectUnclippedDescendants(unclipped, true, false);
        return S_OK;
    }

    const CAutoClip control(renderer, m_rect, visible, RCPtr<LStencil>());
    // Read inside the clip scope, where the state's translation leads from this control's
    // coordinates to those of the update region.
    const RenderState* state = CurrentState(renderer);
    const PointT<double> translation = state ? state->translation : PointT<double>{};
    if (!updateRegion.IntersectsRect(RectT<double>{0, 0, m_rect.width, m_rect.height}, translation)) {
        if (m_unclippedDescendants > 0)
            CollectUnclippedDescendants(unclipped, true, false);
        return S_OK;
    }

    // A look that raised in this paint draws nothing more in it.
    std::vector<RCPtr<LLook>> looks;
    // The looks are held in a list of their own with their indices, so the passes below go over
    // the same set even if a hook changes m_looks.
    std::vector<int32_t> lookIndices;
    for (uint32_t index = 0; index < m_looks.GetCount(); ++index) {
        if (*m_looks.GetItem(index) && GetLookWeight(index) > 0) {
            looks.push_back(*m_looks.GetItem(index));
            lookIndices.push_back(static_cast<int32_t>(index));
        }
    }
    std::vector<bool> failed(looks.size(), false);
    const auto eachLook = [&](auto&& draw) {
        for (size_t index = 0; index < looks.size(); ++index) {
            // The scope takes back the change of opacity after each look: at an opacity of 0.8, a
            // look of weight 0.5 is drawn at 0.4 and the next one starts from 0.8 again.
            const CAutoClip weighted(renderer);
            if (RenderState* current = CurrentState(renderer))
                current->opacity *= GetLookWeight(static_cast<uint32_t>(lookIndices[index]));
            draw(index, *looks[index]);
        }
    };
    const auto drawLook = [&](size_t index, LLook& look, auto&& call) {
        if (!failed[index] && !CallLook(look, call))
            failed[index] = true;
    };
    // The hook runs once for each update rectangle that shows, clipped to it, so DrawUnderChildren
    // and DrawOverChildren may be called several times in one paint, or not at all.
    const auto eachUpdateRect = [&](auto&& hook) {
        Array<RectT<int32_t>> rects;
        updateRegion.GetRects(rects);
        for (uint32_t index = 0; index < rects.GetCount(); ++index) {
            const RenderState* current = CurrentState(renderer);
            const RectT<int32_t>& device = *rects.GetItem(index);
            // From device to control coordinates: a rectangle at 130 under a translation of 100
            // starts at 30.
            RectT<double> rect{device.x - translation.x, device.y - translation.y,
                               static_cast<double>(device.width), static_cast<double>(device.height)};
            if (current && !RectT<double>::Intersect(rect, rect, current->clipRect))
                continue;
            const CAutoClip clip(renderer, {0, 0, m_rect.width, m_rect.height}, rect, RCPtr<LStencil>());
            hook();
        }
    };

    // Each layer is finished for all looks before the next begins. When two looks are blended, the
    // background of one therefore does not cover the text or children of the other.
    eachLook([&](size_t index, LLook& look) {
        drawLook(index, look, [&] { look.DrawClientPart(renderer, updateRegion); });
    });
    eachLook([&](size_t index, LLook& look) {
        drawLook(index, look, [&] { look.DrawNonClientParts(renderer, updateRegion); });
    });
    eachUpdateRect([&] { DrawUnderChildren(renderer); });
    const PointT<int32_t> shift = m_looksScrollWithContent ? m_scrollOffset.GetRounded() : PointT<int32_t>{};
    // The children are drawn once per look, in that look's client area and at its weight, even if
    // the look itself has raised. A control with no look of positive weight shows no clipped
    // children.
    eachLook([&](size_t index, LLook& look) {
        drawLook(index, look, [&] { look.DrawLabelText(renderer, updateRegion, shift); });
        if (m_children.GetCount() > 0)
            DrawChildren(renderer, updateRegion, lookIndices[index], unclipped);
    });
    eachUpdateRect([&] { DrawOverChildren(renderer); });

    // Direct children come after the descendants that DrawChildren has listed, and in z-order
    // among themselves.
    for (uint32_t index = 0; index < m_children.GetCount(); ++index) {
        const RCPtr<LControl>& child = m_children.GetAt(index, kZOrder);
        if (!Clips(*child) && child->IsShowing(false))
            unclipped.push_back(child);
    }
    return S_OK;
}

// Relies on the z-order view holding the scrolling and singly docked children first, then those
// docked on both axes, then the unclipped ones. One index runs through the list and each loop
// stops at the first child of another kind.
OVRESULT LControl::DrawChildren(LRenderer& renderer, const RectRegion& updateRegion, int32_t lookIndex,
                                UnclippedControlList& unclipped) {
    const uint32_t count = m_children.GetCount();
    uint32_t index = 0;
    const auto inRunAB = [](const LControl& child) {
        return Clips(child) && DockedAxes(child) < 2;
    };

    // Runs A and B: the children that scroll, and those docked on one axis, under the client area.
    const RectT<double> client = GetClientRect(lookIndex);
    // Child rects count from the content's origin, which scrolling shifts back: with the client at
    // 10 and a scroll of 50 it lies at -40. The width grows by the same 50, so the far edge stays
    // at that of the client area.
    const RectT<double> content{client.x - m_scrollOffset.x, client.y - m_scrollOffset.y,
                                client.width + m_scrollOffset.x, client.height + m_scrollOffset.y};
    RectT<double> visible = client;
    const RenderState* state = CurrentState(renderer);
    const bool shows = visible.width > DBL_EPSILON && visible.height > DBL_EPSILON &&
                       (!state || RectT<double>::Intersect(visible, client, state->clipRect));
    if (shows) {
        const CAutoClip clip(renderer, content, client, RCPtr<LStencil>());
        for (; index < count && inRunAB(*m_children.GetAt(index, kZOrder)); ++index) {
            // The copied pointer keeps the child alive while it draws.
            const RCPtr<LControl> child = m_children.GetAt(index, kZOrder);
            child->Draw(renderer, updateRegion, unclipped, false);
        }
    } else {
        // Nothing is drawn here, but the index must still pass these children to reach run C.
        for (; index < count && inRunAB(*m_children.GetAt(index, kZOrder)); ++index) {
            const RCPtr<LControl>& child = m_children.GetAt(index, kZOrder);
            if (child->m_unclippedDescendants > 0)
                child->CollectUnclippedDescendants(unclipped, true, false);
        }
    }

    // Run C: the children docked on both axes stay in view without the client clip.
    if (index < count && Clips(*m_children.GetAt(index, kZOrder))) {
        // Run C starts from the same content origin as the other children, so its rects are used
        // in the same way; just the cut to the client area is left out.
        CAutoClip::Parameters translate;
        translate.flavor = CAutoClip::kPushStateAndTranslate;
        translate.translation = {content.x, content.y};
        const CAutoClip scope(renderer, translate);
        for (; index < count && Clips(*m_children.GetAt(index, kZOrder)); ++index) {
            const RCPtr<LControl> child = m_children.GetAt(index, kZOrder);
            child->Draw(renderer, updateRegion, unclipped, false);
        }
    }
    return S_OK;
}

// Invalidation.

OVRESULT LControl::InvalidateRect(const RectT<double>& rect, bool clipToParent) {
    // The rect climbs in two forms: the root one stays as it is, and the local one is converted
    // and cut at each parent on the way.
    const PointT<double> position = GetPositionInRoot();
    return PropagateInvalidRect({rect.x + position.x, rect.y + position.y, rect.width, rect.height},
                                clipToParent, rect);
}

// Cuts the area to the parent's bounds level by level, up to the first control that is not
// clipped. From there on clip stays false and the root rect is used whole. S_FALSE means that a
// control on the way is hidden or nothing was left to repaint.
OVRESULT LControl::PropagateInvalidRect(const RectT<double>& rootRect, bool clip,
                                        const RectT<double>& local) {
    if (!IsShowing(false))
        return S_FALSE;
    RectT<double> area = local;
    if (clip && Clips(*this)) {
        if (!RectT<double>::Intersect(area, area, GetParentBoundsInSelf()))
            return S_FALSE;
    } else {
        clip = false;
    }
    if (const RCPtr<LControl> parent = m_parent) {
        const RectT<double> client = parent->GetClientRect(-1);
        // From this control to its parent: 5 in a control at 120, with the parent scrolled by 50
        // and its client area at 10, becomes 5 + 120 - 50 + 10 = 85.
        area.x += m_rect.x - parent->m_scrollOffset.x + client.x;
        area.y += m_rect.y - parent->m_scrollOffset.y + client.y;
        return parent->PropagateInvalidRect(rootRect, clip, area);
    }
    if (!m_rootWindow)
        return S_OK;
    RectT<double> dirty = rootRect;
    // The top-level control's own coordinates are the root's, moved by its position.
    if (clip)
        RectT<double>::Intersect(dirty, dirty,
                                 {area.x + m_rect.x, area.y + m_rect.y, area.width, area.height});
    dirty.RoundToPixels();
    m_rootWindow->InvalidateRect(dirty.GetRounded());
    return S_OK;
}

// Repaints what an invalidation of this control's own rect could miss. Without unclipped
// descendants that is at most the control itself, if it is unclipped.
void LControl::InvalidateUnclipped() {
    if (m_unclippedDescendants <= 0) {
        if (!Clips(*this))
            InvalidateWhole();
        return;
    }
    UnclippedControlList list;
    CollectUnclippedDescendants(list, true, true);
    for (auto control = list.rbegin(); control != list.rend(); ++control)
        (*control)->InvalidateWhole();
}

// Lists a control before its descendants and siblings in z-order. The result counts what this call
// added, not the whole list, which may hold entries already. With visibleOnly, a hidden control
// ends its branch.
int32_t LControl::CollectUnclippedDescendants(UnclippedControlList& list, bool visibleOnly,
                                              bool includeSelf) {
    const size_t before = list.size();
    if (!Clips(*this) && includeSelf && (!visibleOnly || IsShowing(false)))
        list.push_back(RCPtr<LControl>(this));
    if (visibleOnly && !IsShowing(false))
        return static_cast<int32_t>(list.size() - before);
    for (uint32_t index = 0; index < m_children.GetCount(); ++index)
        m_children.GetAt(index, kZOrder)->CollectUnclippedDescendants(list, visibleOnly, true);
    return static_cast<int32_t>(list.size() - before);
}

// The highest zOrder among the unclipped controls from this one up to the top, or INT_MIN if there
// is none. A clipped button in an unclipped panel of zOrder 5 is thus on layer 5 too.
int32_t LControl::GetEffectiveLayer() const {
    int32_t layer = INT_MIN;
    for (const LControl* control = this; control; control = control->m_parent.Get()) {
        if (!Clips(*control))
            layer = std::max(layer, control->m_layout->zOrder);
    }
    return layer;
}

// Hit testing.

RCPtr<LControl> LControl::HitTest(const PointT<int32_t>& point, bool withinAncestors, PointT<int32_t>& local,
                                  int32_t& layer) {
    // The point is in this control's coordinates. withinAncestors tells whether it lies inside the
    // controls above; layer brings in the layer to beat and takes back that of the hit. After a
    // miss local is zero and layer is unchanged.
    local = {0, 0};
    // An excluded control is left out with everything in it: callers exclude a control to see beneath it.
    if (m_hitTestExcluded || !IsShowing(false))
        return RCPtr<LControl>();
    const bool contains = ContainsPoint(point);
    // A point outside may still hit an unclipped descendant, so the search ends here only if there
    // is none.
    if (!contains && m_unclippedDescendants <= 0)
        return RCPtr<LControl>();

    const RCPtr<LControl> self(this);
    RCPtr<LControl> found;
    const uint32_t count = m_children.GetCount();
    if (count > 0) {
        const bool ownLayer = GetEffectiveLayer() != INT_MIN;
        for (uint32_t look = 0; look < m_looks.GetCount(); ++look) {
            if (!*m_looks.GetItem(look) || !(GetLookWeight(look) > 0))
                continue;
            const RectT<int32_t> client = GetClientRect(static_cast<int32_t>(look)).GetRounded();
            const bool inClient = point.x >= client.x && point.x < client.x + client.width &&
                                  point.y >= client.y && point.y < client.y + client.height;
            const PointT<int32_t> scroll = m_scrollOffset.GetRounded();
            // The way back from the conversion in PropagateInvalidRect: 85 + 50 - 10 = 125 in the
            // content, which for a child at 120 is its own 5.
            const PointT<int32_t> content{point.x + scroll.x - client.x, point.y + scroll.y - client.y};
            for (uint32_t index = count; index-- > 0;) {
                const RCPtr<LControl> child = m_children.GetAt(index, kZOrder);
                // Going from front to back, ordinary children are tried until one is hit.
                // Unclipped ones, or those with unclipped descendants, are tried even after that,
                // as a higher layer beats the z-order. Outside the client area an ordinary child
                // must be docked on both axes, like run C in DrawChildren, unless this control is
                // itself on a layer.
                const bool tried =
                    (!found &&
                     (ownLayer || (contains && withinAncestors && (inClient || DockedAxes(*child) == 2)))) ||
                    !Clips(*child) || child->m_unclippedDescendants > 0;
                if (!tried)
                    continue;
                const PointT<int32_t> position{RoundToLong(child->m_rect.x), RoundToLong(child->m_rect.y)};
                PointT<int32_t> childLocal;
                int32_t childLayer = layer;
                const RCPtr<LControl> hit =
                    child->HitTest({content.x - position.x, content.y - position.y},
                                   withinAncestors && contains, childLocal, childLayer);
                // Only a higher layer replaces an earlier hit; on equal layers the one further in
                // front stays.
                if (hit && (!found || found->GetEffectiveLayer() < hit->GetEffectiveLayer())) {
                    found = hit;
                    local = childLocal;
                }
            }
        }
    }
    if (found) {
        layer = found->GetEffectiveLayer();
        return found;
    }

    const int32_t ownLayer = GetEffectiveLayer();
    bool outside = false;
    // A clipped control that has scrolled partly out of its parent's client area is not drawn
    // there, so it must not be hit there either.
    if (m_parent && DockedAxes(*this) < 2 && Clips(*this)) {
        const PointT<double> inParent = m_parent->MapPointToControl(*this, point.ToDouble());
        const RectT<int32_t> client = m_parent->GetClientRect(-1).GetRounded();
        outside = !(inParent.x >= client.x && inParent.x < client.x + client.width &&
                    inParent.y >= client.y && inParent.y < client.y + client.height);
    }
    // Without a layer of its own, the control needs a point inside its ancestors. With one, it
    // must beat the layer passed in: against 3, a control on layer 5 is hit and one on layer 3 is
    // not.
    if (contains && !outside && !IsTransparentAt(point) &&
        ((ownLayer == INT_MIN && withinAncestors) || (ownLayer != INT_MIN && layer < ownLayer))) {
        local = point;
        layer = ownLayer;
        return self;
    }
    local = {0, 0};
    return RCPtr<LControl>();
}

// One look of positive weight with any alpha at the point is enough to catch it. A control with no
// looks is transparent everywhere, and the point goes to what lies beneath.
bool LControl::IsTransparentAt(const PointT<int32_t>& point) {
    for (uint32_t index = 0; index < m_looks.GetCount(); ++index) {
        if (*m_looks.GetItem(index) && GetLookWeight(index) > 0 &&
            (GetColorAtPoint(point, static_cast<int32_t>(index)) >> 24) != 0)
            return false;
    }
    return true;
}

// A missing look and one that raises both give transparent white, as the colour is set only when
// the call succeeds.
uint32_t LControl::GetColorAtPoint(const PointT<int32_t>& point, int32_t index) {
    const RCPtr<LLook> look = GetLook(index);
    if (!look)
        return kTransparentWhite;
    uint32_t color = kTransparentWhite;
    CallLook(*look, [&] { color = look->GetColorAtPoint(point); });
    return color;
}

// A clipped control that does not accept the drop passes the search to its parent. For an
// unclipped one the parent need not lie under the pointer, so the window is searched again with
// that control left out. Null means that nothing accepts.
RCPtr<LControl> LControl::FindDropTarget(const RCPtr<LControl>& dragged, const PointT<double>& rootPoint) {
    RCPtr<LControl> candidate(this);
    UnclippedControlList seen;
    UnclippedControlList excluded;
    while (candidate && !candidate->AcceptsDrop(dragged)) {
        // A candidate that comes round again would be tried for ever.
        if (std::find(seen.begin(), seen.end(), candidate) != seen.end())
            return RCPtr<LControl>();
        seen.push_back(candidate);
        if (Clips(*candidate)) {
            candidate = candidate->m_parent;
            continue;
        }
        excluded.push_back(candidate);
        const RCPtr<LRootWindow> window = GetRootWindowRef();
        if (!window)
            return RCPtr<LControl>();
        // A list builds each guard in place and does not move it; relocating one would run a
        // destructor and clear its flag too early. The guards last for one round, so all controls
        // left out so far are marked again.
        std::list<HitTestExclusionGuard> guards;
        if (dragged)
            guards.emplace_back(*dragged);
        for (const RCPtr<LControl>& control : excluded)
            guards.emplace_back(*control);
        PointT<int32_t> local;
        candidate = window->HitTest(rootPoint.GetRounded(), local, false);
    }
    return candidate;
}

// The flag is not a count: the end of one guard clears it even if another guard still holds the
// same control. Guards for one control should therefore not be nested.
LControl::HitTestExclusionGuard::HitTestExclusionGuard(LControl& control) : m_control(&control) {
    m_control->m_hitTestExcluded = true;
}

LControl::HitTestExclusionGuard::~HitTestExclusionGuard() {
    m_control->m_hitTestExcluded = false;
}

// Look regions and parts.

OVRESULT LControl::SetLookRegion(int32_t index, const RectRegion& region) {
    const RCPtr<LLook>& look = GetLook(index);
    if (!look)
        return E_INVALIDARG;
    look->GetRegion() = region;
    InvalidateWhole();
    return S_OK;
}

OVRESULT LControl::ClearLookRegion(int32_t index) {
    const RCPtr<LLook>& look = GetLook(index);
    if (!look)
        return E_INVALIDARG;
    // Unlike SetLookRegion, this asks for no repaint.
    look->GetRegion().Clear();
    return S_OK;
}

OVRESULT LControl::ClearAllLookRegions() {
    for (uint32_t index = 0; index < m_looks.GetCount(); ++index) {
        // A slot may hold no look.
        if (const RCPtr<LLook>& look = *m_looks.GetItem(index))
            look->GetRegion().Clear();
    }
    return S_OK;
}

// Look a gets the whole control less the region of look b: in a control 100 wide where b covers 0
// to 30, a covers 30 to 100. The result fits the present size and is not renewed when the control
// is resized.
OVRESULT LControl::SetLookRegionToComplement(int32_t a, int32_t b) {
    const RCPtr<LLook>& look = GetLook(a);
    const RCPtr<LLook>& other = GetLook(b);
    if (!look || !other)
        return E_INVALIDARG;
    const RectT<int32_t> whole = RectT<double>{0, 0, m_rect.width, m_rect.height}.GetRounded();
    // Built apart from both looks and stored at the end, so a and b may be the same index.
    RectRegion region;
    region.AddRect(whole.x, whole.y, whole.x + whole.width, whole.y + whole.height);
    Array<RectT<int32_t>> cut;
    other->GetRegion().GetRects(cut);
    for (uint32_t index = 0; index < cut.GetCount(); ++index) {
        const RectT<int32_t>& rect = *cut.GetItem(index);
        // The region calls take edges while the rects hold sizes, hence the sums.
        region.SubtractRect({rect.x, rect.y, rect.x + rect.width, rect.y + rect.height});
    }
    look->GetRegion() = std::move(region);
    InvalidateWhole();
    return S_OK;
}

// The look is checked first, so a missing look gives E_FAIL even when the part is null as well.
OVRESULT LControl::SetLookMainPart(const RCPtr<LVisualPart>& part, int32_t index) {
    const RCPtr<LLook>& look = GetLook(index);
    if (!look)
        return E_FAIL;
    if (!part)
        return E_INVALIDARG;
    look->SetMainPart(part);
    return S_OK;
}

OVRESULT LControl::ReplaceLookPart(const RCPtr<LVisualPartDescriptor>& part, bool replaceMainPart,
                                   int32_t index) {
    const RCPtr<LLook> look = GetLook(index);
    if (!look)
        return E_FAIL;
    // A null descriptor passes an empty part on, while a given one gets a part of its own, so
    // later changes to it do not reach other looks.
    return PutLookClientPart(*look, part ? LVisualPart::CreateUnshared(*part) : RCPtr<LVisualPart>(),
                             replaceMainPart);
}

// A null image passes an empty part to the looks. The result is S_OK if at least one look took the
// change, and S_FALSE if none did or there are no looks.
OVRESULT LControl::ShowImageInLooks(const RCPtr<LBitmap>& image) {
    // One part serves every look.
    const RCPtr<LVisualPart> part = image ? LVisualPart::CreateFromBitmap(image) : RCPtr<LVisualPart>();
    OVRESULT result = S_FALSE;
    for (int32_t index = static_cast<int32_t>(GetLookCount()) - 1; index >= 0; --index) {
        if (const RCPtr<LLook> look = GetLook(index); look && PutLookClientPart(*look, part, true) == S_OK)
            result = S_OK;
    }
    return result;
}

// S_FALSE from SetClientPart is passed on without a repaint. After a change, only the active look
// asks for one.
OVRESULT LControl::PutLookClientPart(LLook& look, const RCPtr<LVisualPart>& part, bool replaceMainPart) {
    if (look.SetClientPart(part, replaceMainPart) == S_FALSE)
        return S_FALSE;
    const int32_t active = GetActiveLookIndex();
    if (active >= 0 && GetLook(active).Get() == &look)
        InvalidateWhole();
    return S_OK;
}

} // namespace OV
