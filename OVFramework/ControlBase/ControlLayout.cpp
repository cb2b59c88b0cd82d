/*
 * Keeps a control's looks, font, rectangle and scroll offset consistent with its layout rules and
 * relatives. Rule changes, text, fonts and relatives lead to ApplyLayout, which computes a
 * rectangle, fits it to the minimum and then the maximum, and hands it to SetRect. SetRect stores
 * it and passes the change to looks, children, later siblings and the parent, which may call
 * ApplyLayout in turn. That circle ends because SetRect answers S_FALSE for an unchanged
 * rectangle. Flags for suppressed relayout, saved client rectangle and running scroll damp the
 * repeated work in between.
 */
#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/LayoutEngine.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationNames.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace OV {

namespace {

// At this size a double still tells neighbouring whole pixels apart.
constexpr double kUnbounded = 4503599627370496.0; // 2^52
// Size changes below this are rounding noise: the children are not laid out again.
constexpr double kSizeKeptTolerance = 2.220446049250313e-15;
constexpr double kEmptyExtent = 2.220446049250313e-16;
// Stands for the area around the children in a limit rule, unless a child bears this name.
constexpr char16_t kChildrenReference[] = u"Children";

double Coordinate(const RectT<double>& rect, int axis) {
    return axis == 0 ? rect.x : rect.y;
}

double Extent(const RectT<double>& rect, int axis) {
    return axis == 0 ? rect.width : rect.height;
}

// Docking on one axis is enough.
bool IsDocked(const LControl& control) {
    const LLayoutDescriptor* layout = control.GetLayout().Get();
    return layout && (layout->xDocked || layout->yDocked);
}

} // namespace

// Looks.

void LControl::CreateLooks(const RCPtr<LControlDescriptor>& descriptor) {
    // Looks and weights are parallel lists and are emptied together. The layout must be set before
    // a skin with looks is applied, since the wrap setting is read from it.
    m_looks.SetCount(0);
    m_lookWeights.clear();
    const RCPtr<LSkinDescriptor>& skin = descriptor->GetSkin();
    const LookList* looks = skin ? skin->lookList.Get() : nullptr;
    if (!looks)
        return;
    const bool wrap = m_layout->textOverflowX == LLayoutDescriptor::kWrap;
    for (uint32_t index = 0; index < looks->GetCount(); ++index) {
        const RCPtr<LLookDescriptor>& look = *looks->GetItem(index);
        // A null descriptor still takes a slot, so look indexes match the skin's list.
        AddLook(look ? LLook::Create(look, wrap) : RCPtr<LLook>());
    }
}

// An index in range returns its slot, even a null one. Any other index, by habit -1, picks the
// look in use: the first with a weight above 0, or else the first that exists. Weights of 0, 1, 0
// give look 1; all zero gives look 0. The result refers to the list's own slot, so copy it before
// changing the list.
const RCPtr<LLook>& LControl::GetLook(int32_t index) const {
    const uint32_t count = m_looks.GetCount();
    if (index >= 0 && static_cast<uint32_t>(index) < count)
        return *m_looks.GetItem(static_cast<uint32_t>(index));
    const RCPtr<LLook>* first = nullptr;
    for (uint32_t candidate = 0; candidate < count; ++candidate) {
        const RCPtr<LLook>& look = *m_looks.GetItem(candidate);
        if (!look)
            continue;
        if (GetLookWeight(candidate) > 0)
            return look;
        if (!first)
            first = &look;
    }
    return first ? *first : RCPtr<LLook>::Null();
}

// Unlike GetLook(-1), this does not fall back on a look without weight: -1 means that none is
// shown.
int32_t LControl::GetActiveLookIndex() const {
    for (uint32_t index = 0; index < m_looks.GetCount(); ++index) {
        if (*m_looks.GetItem(index) && GetLookWeight(index) > 0)
            return static_cast<int32_t>(index);
    }
    return -1;
}

// A new look starts with weight 0 and stays unshown by weight until SetLookWeight raises it.
int32_t LControl::AddLook(const RCPtr<LLook>& look) {
    m_looks.Add(look);
    if (m_lookWeights.size() < m_looks.GetCount())
        m_lookWeights.push_back(0);
    return static_cast<int32_t>(m_looks.GetCount()) - 1;
}

// Redraws only if some weight changed. A weight outside 0 to 1 is not stored, but an exclusive
// call still sets the other weights to 0.
OVRESULT LControl::SetLookWeight(int32_t index, float weight, bool exclusive) {
    if (index < 0 || static_cast<size_t>(index) >= m_lookWeights.size())
        return E_INVALIDARG;
    bool changed = false;
    if (weight >= 0 && weight <= 1 && m_lookWeights[static_cast<size_t>(index)] != weight) {
        m_lookWeights[static_cast<size_t>(index)] = weight;
        changed = true;
    }
    for (size_t other = 0; exclusive && other < m_lookWeights.size(); ++other) {
        if (other != static_cast<size_t>(index) && m_lookWeights[other] != 0) {
            m_lookWeights[other] = 0;
            changed = true;
        }
    }
    if (changed)
        InvalidateWhole();
    return S_OK;
}

OVRESULT LControl::SelectLook(int32_t index) {
    return SetLookWeight(index, 1.0f, true);
}

bool LControl::IsLabelTextTooWide() const {
    const RCPtr<LLook>& look = GetLook(-1);
    if (!look || !look->GetLabel())
        return false;
    LFontText& label = *look->GetLabel();
    // Judges by the first line alone; a label without lines counts as width 0.
    const float lineWidth = label.Layout() > 0 ? label.GetLineRect(0).width : 0;
    return lineWidth > look->GetTextBoxWidth(m_rect.width);
}

// Text and font.

bool LControl::SetText(const WString& text, bool relayout) {
    // The early return saves the layout and redraw for equal text. Callers that need to know
    // whether anything happened get it from the result.
    if (text == m_text)
        return false;
    // A control that holds the root window itself also names the window.
    if (IWindowOSServices* services = m_rootWindow ? m_rootWindow->GetServices() : nullptr)
        services->SetTitle(text);
    m_text = text;
    for (uint32_t index = m_looks.GetCount(); index-- > 0;) {
        if (const RCPtr<LLook>& look = *m_looks.GetItem(index))
            look->SetText(text);
    }
    if (relayout && m_layout &&
        ((!m_layout->xMinimum.named && m_layout->textOverflowX != LLayoutDescriptor::kClip) ||
         (!m_layout->yMinimum.named && m_layout->textOverflowY != LLayoutDescriptor::kClip)))
        ApplyLayout();
    InvalidateWhole();
    return true;
}

OVRESULT LControl::SetFont(const RCPtr<LFont>& font) {
    if (!font)
        return E_INVALIDARG;
    // The looks get the font even if it equals the current one, since looks added later may not
    // have it yet.
    for (uint32_t index = m_looks.GetCount(); index-- > 0;) {
        if (const RCPtr<LLook>& look = *m_looks.GetItem(index))
            look->SetFont(font);
    }
    if (font == m_font || (m_font && m_font->GetName() == font->GetName() &&
                           m_font->GetSize() == font->GetSize() && m_font->GetStyle() == font->GetStyle()))
        return S_FALSE;
    const RCPtr<LControl> self(this);
    m_font = font;
    // A font set directly is inherited in no part. SetFontSpec raises the flags again once this
    // call has succeeded.
    m_fontNameInherited = m_fontSizeInherited = m_fontStyleInherited = false;
    OnFontChanged();
    // m_font must already be the new one here, because each child reads it from its parent. A
    // child whose font changes passes it on to its own children in the same way.
    for (uint32_t index = 0; index < m_children.GetCount(); ++index) {
        const RCPtr<LControl> child = m_children.GetAt(index, kInsertionOrder);
        child->InheritParentFont();
    }
    ApplyLayout();
    InvalidateWhole();
    return S_OK;
}

OVRESULT LControl::SetFontSpec(const WString& name, float size, int32_t style, bool sizeIsRelative) {
    // Fills the parts left open from the parent's font or the application's default. An empty
    // name, a size of 0 or less and a style of -1 each mean "take it from there".
    const RCPtr<LFont> base =
        m_fontInheritsFromParent && m_parent ? m_parent->m_font : GetApplicationServices().GetDefaultFont();
    const bool nameInherited = name.IsEmpty();
    const bool sizeInherited = size <= 0 || m_fontSizeIsRelative;
    const bool styleInherited = style == -1;
    // Nothing to inherit from: no font can be made.
    if (!base && (nameInherited || sizeInherited || styleInherited))
        return E_FAIL;
    const float factor = sizeInherited && sizeIsRelative && size > 0 ? size : 1.0f;
    const WString fontName = nameInherited ? base->GetName() : name;
    const float fontSize = sizeInherited ? base->GetSize() * factor : size;
    const int32_t fontStyle = styleInherited ? base->GetStyle() : style;
    // An equal font is shared rather than created again.
    const RCPtr<LFont> font =
        base && fontName == base->GetName() && fontSize == base->GetSize() && fontStyle == base->GetStyle()
            ? base
            : LFont::Create(fontName, fontSize, fontStyle);
    if (!font)
        return E_FAIL;
    // SetFont clears the inheritance flags, so they are recorded after it. S_FALSE is not
    // negative, so they are recorded for an unchanged font as well.
    const OVRESULT result = SetFont(font);
    if (result >= 0) {
        m_fontNameInherited = nameInherited;
        m_fontSizeInherited = sizeInherited;
        m_fontStyleInherited = styleInherited;
        m_fontSizeIsRelative = sizeIsRelative;
        m_fontSizeFactor = factor;
    }
    return result;
}

OVRESULT LControl::InheritParentFont() {
    // A font with no inherited part does not follow the parent.
    if (!m_fontInheritsFromParent || !m_font ||
        !(m_fontNameInherited || m_fontSizeInherited || m_fontStyleInherited))
        return S_OK;
    // A relative size passes its factor again: the font's own size would multiply the parent's twice.
    const float size = !m_fontSizeInherited ? m_font->GetSize() : m_fontSizeIsRelative ? m_fontSizeFactor : 0;
    // With a factor of 1.5, a parent going from size 10 to 12 takes this control from 15 to 18.
    SetFontSpec(m_fontNameInherited ? WString() : m_font->GetName(), size,
                m_fontStyleInherited ? -1 : m_font->GetStyle(), m_fontSizeInherited && m_fontSizeIsRelative);
    return S_OK;
}

// Geometry.

RectT<double> LControl::GetClientRect(int32_t index) const {
    // A control without looks has no border: its client area is its whole size, starting at 0.
    const RCPtr<LLook>& look = GetLook(index);
    if (!look)
        return {0, 0, std::clamp(m_rect.width, -kUnbounded, kUnbounded),
                std::clamp(m_rect.height, -kUnbounded, kUnbounded)};
    return look->GetClientRect().ToDouble();
}

RectT<double> LControl::GetVisibleArea() const {
    const RectT<double> client = GetClientRect(-1);
    return {0, 0, client.width, client.height};
}

// The client area in content coordinates: it has the same size as GetVisibleArea but starts at the
// scroll offset.
RectT<double> LControl::GetContentViewRect() const {
    const RectT<double> client = GetClientRect(-1);
    return {m_scrollOffset.x, m_scrollOffset.y, client.width, client.height};
}

RectT<double> LControl::GetScrollRange() const {
    return {0, 0, kUnbounded, kUnbounded};
}

// Each ancestor adds its own position and client origin and takes off its scroll offset. A child
// at x 10, in a parent at 100 with client origin 2 and scrolled by 30, lies at 10 + 100 - 30 + 2 =
// 82.
PointT<double> LControl::GetPositionInRoot() const {
    PointT<double> position{m_rect.x, m_rect.y};
    for (const LControl* parent = m_parent.Get(); parent; parent = parent->m_parent.Get()) {
        const RectT<double> client = parent->GetClientRect(-1);
        position.x += parent->m_rect.x - parent->m_scrollOffset.x + client.x;
        position.y += parent->m_rect.y - parent->m_scrollOffset.y + client.y;
    }
    return position;
}

PointT<double> LControl::GetRootToControlOffset() const {
    const PointT<double> position = GetPositionInRoot();
    return {-position.x, -position.y};
}

// Both positions are rounded before they are subtracted, so the shift is whole pixels and a whole
// point stays whole.
PointT<double> LControl::MapPointToControl(const LControl& other, const PointT<double>& point) const {
    const PointT<int32_t> from = other.GetPositionInRoot().GetRounded();
    const PointT<int32_t> to = GetPositionInRoot().GetRounded();
    return {point.x + from.x - to.x, point.y + from.y - to.y};
}

// The parent's outer rectangle as seen from this control. With the child at x 10, client origin 2
// and scroll 30, the parent starts at -(10 - 30 + 2) = 18. A top-level control gets its window,
// and one without a window gets its own bounds.
RectT<double> LControl::GetParentBoundsInSelf() {
    if (m_parent) {
        const RectT<double> client = m_parent->GetClientRect(-1);
        return {-(m_rect.x - m_parent->m_scrollOffset.x + client.x),
                -(m_rect.y - m_parent->m_scrollOffset.y + client.y), m_parent->m_rect.width,
                m_parent->m_rect.height};
    }
    if (m_rootWindow) {
        const PointT<int32_t> size = m_rootWindow->GetSize();
        return {-m_rect.x, -m_rect.y, static_cast<double>(size.x), static_cast<double>(size.y)};
    }
    return {0, 0, m_rect.width, m_rect.height};
}

bool LControl::ContainsPoint(const PointT<int32_t>& point) const {
    const double x = point.x + static_cast<double>(RoundToLong(m_rect.x));
    const double y = point.y + static_cast<double>(RoundToLong(m_rect.y));
    return m_rect.x <= x && x < m_rect.x + m_rect.width && m_rect.y <= y && y < m_rect.y + m_rect.height;
}

// Encloses the children that are not docked, in whole pixels. Without such children, all four
// values are 0.
RectT<int32_t> LControl::GetChildrenBounds() const {
    bool any = false;
    int64_t left = 0, top = 0, right = 0, bottom = 0;
    for (uint32_t index = 0; index < m_children.GetCount(); ++index) {
        const LControl& child = *m_children.GetAt(index, kInsertionOrder);
        if (IsDocked(child))
            continue;
        const RectT<int32_t> rect = child.m_rect.GetRounded();
        // The sums are made in 64 bits, since a position plus a size may exceed 32 bits.
        const int64_t childRight = int64_t{rect.x} + rect.width;
        const int64_t childBottom = int64_t{rect.y} + rect.height;
        // The first child sets the bounds outright; otherwise the starting 0 would draw them
        // towards the origin.
        left = any ? std::min<int64_t>(left, rect.x) : rect.x;
        top = any ? std::min<int64_t>(top, rect.y) : rect.y;
        right = any ? std::max(right, childRight) : childRight;
        bottom = any ? std::max(bottom, childBottom) : childBottom;
        any = true;
    }
    const auto fit = [](int64_t value) {
        return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    };
    return {fit(left), fit(top), fit(right - left), fit(bottom - top)};
}

// A named maximum depends on other controls and has no fixed number, so it is given as 0, which
// ApplyMaximumSize takes as no maximum.
PointT<double> LControl::GetFixedMaxSize() const {
    if (!m_layout)
        return {};
    return {m_layout->xMaximum.named ? 0 : m_layout->xMaximum.absolute,
            m_layout->yMaximum.named ? 0 : m_layout->yMaximum.absolute};
}

// Measures how small the rules let the control become by really laying it out with a fixed size of
// 0. The size limits then decide the extent. Both steps go through ApplyLayout, so relatives see
// the control shrink and grow back.
PointT<double> LControl::ComputeLayoutSize() {
    PointT<double> result;
    for (int32_t axis = 0; axis < 2 && m_layout; ++axis) {
        LLayoutDescriptor::PositionRule position;
        LLayoutDescriptor::SizeRule size;
        bool docked = false;
        m_layout->GetAxisSpecs(axis, position, size, docked);
        SetAxisLayoutRules(axis, position, {LLayoutDescriptor::kSizeFixed, size.referenceName, 0, 0}, docked);
        result.GetCoordinate(axis) = Extent(m_rect, axis);
        // The rule is restored before the next axis, so the height is measured at the control's
        // usual width.
        SetAxisLayoutRules(axis, position, size, docked);
    }
    return result;
}

// Layout.

OVRESULT LControl::GetTopLevelFrame(RectT<double>& outer, PointT<double>& clientSize) {
    // A control without its own window is measured against the application's first one.
    LRootWindow* window = m_rootWindow ? m_rootWindow.Get() : GetApplicationServices().GetRootWindow(0);
    if (!window)
        return E_FAIL;
    const PointT<int32_t> size = window->GetSize();
    outer = window->GetScreenFrame();
    clientSize = size.ToDouble();
    return S_OK;
}

// The central layout step. The maximum is applied after the minimum and so wins where they
// disagree. The result is SetRect's: S_FALSE for an unchanged rectangle, which LayOutLaterSiblings
// relies on.
OVRESULT LControl::ApplyLayout() {
    if (!m_layout)
        return E_FAIL;
    RectT<double> rect;
    if (m_parent) {
        ComputeLayoutRect(m_layout.Get(), m_parent.Get(), {}, {}, {}, rect);
    } else {
        RectT<double> outer;
        PointT<double> clientSize;
        // Once its descriptor is applied, a control without parent and window is not laid out;
        // before that, the application's first window may stand in.
        if ((m_descriptorApplied && !m_rootWindow) || Failed(GetTopLevelFrame(outer, clientSize)))
            return E_FAIL;
        // Frame extents are unreliable under X11: a named reference of a top-level control is the client
        // origin.
        ComputeLayoutRect(m_layout.Get(), nullptr, outer, clientSize, {}, rect);
    }
    PointT<double> position{rect.x, rect.y};
    PointT<double> size{rect.width, rect.height};
    ApplyMinimumSize(position, size);
    ApplyMaximumSize(position, size);
    rect = {position.x, position.y, size.x, size.y};
    // Snapping comes after the limits, which can leave fractions of a pixel.
    rect.SnapToPixels();
    return SetRect({rect.x, rect.y}, {rect.width, rect.height});
}

// Stores the rectangle and spreads the change. The order matters: the old area is invalidated
// first, then the rectangle is replaced, then looks, children and relatives follow, and the new
// area is invalidated last.
OVRESULT LControl::SetRect(const PointT<double>& position, const PointT<double>& size) {
    const RectT<double> rect{position.x, position.y, size.x, size.y};
    if (rect == m_rect)
        return S_FALSE;
    const RCPtr<LControl> self(this);
    // From here to CheckClientRectChanged, InvalidateChildArea answers false for children that are
    // not docked, as this method invalidates the whole control anyway.
    SaveClientRect();
    // Compared before m_rect is overwritten. A mere move leaves the children alone, since their
    // positions count from this control.
    const bool sizeKept = std::fabs(rect.width - m_rect.width) < kSizeKeptTolerance &&
                          std::fabs(rect.height - m_rect.height) < kSizeKeptTolerance;
    InvalidateWhole();
    if (m_unclippedDescendants > 0)
        InvalidateUnclipped();

    m_rect = rect;
    const int32_t width = RoundToLong(rect.width);
    const int32_t height = RoundToLong(rect.height);
    for (uint32_t index = 0; index < m_looks.GetCount(); ++index) {
        if (const RCPtr<LLook>& look = *m_looks.GetItem(index))
            look->SetSize(width, height);
    }

    if (!sizeKept && !m_relayoutSuppressed) {
        // Each child that changes reports to OnChildRelayout. The flag keeps those reports from
        // laying this control out once per child; the single ApplyLayout after the loop does it
        // for all of them. It also stops a nested SetRect from going through the children again.
        m_relayoutSuppressed = true;
        for (uint32_t index = 0; index < m_children.GetCount(); ++index) {
            const RCPtr<LControl> child = m_children.GetAt(index, kInsertionOrder);
            child->OnRelayout(width, height);
        }
        ApplyLayout();
        m_relayoutSuppressed = false;
    }

    if (const RCPtr<LControl> parent = m_parent) {
        // Siblings come before the parent, so the parent fits itself to their new places.
        LayOutLaterSiblings();
        parent->OnChildRelayout(self);
    } else if (IWindowOSServices* services = m_rootWindow ? m_rootWindow->GetServices() : nullptr) {
        // A top-level control moves its window along. The window wants screen coordinates, while
        // the rectangle is in the client's.
        const RectT<int32_t> rounded = m_rect.GetRounded();
        const PointT<int32_t> origin = services->ClientToScreen({rounded.x, rounded.y});
        m_rootWindow->SetScreenRect({origin.x, origin.y, rounded.width, rounded.height});
    }
    // A control without area cannot keep the focus.
    if (!(rect.width > 0 && rect.height > 0) && (m_hasFocus || m_containsFocus) && m_parent)
        RCPtr<LControl>(m_parent)->SetFocus(true);

    InvalidateWhole();
    if (m_unclippedDescendants > 0)
        InvalidateUnclipped();
    CheckClientRectChanged();
    return S_OK;
}

void LControl::LayOutLaterSiblings() {
    const RCPtr<LControl> parent = m_parent;
    if (!parent)
        return;
    // A later sibling that changed has gone on with the siblings after it in its own SetRect.
    const int32_t index = parent->IndexOfChild(this, kInsertionOrder);
    // With siblings A, B, C and D, a change in A lays out B; if B stays put, C is tried; if C
    // changes, its own SetRect sees to D and this loop ends. An index below 0 skips the loop.
    for (uint32_t later = static_cast<uint32_t>(index) + 1;
         index >= 0 && later < parent->m_children.GetCount(); ++later) {
        const RCPtr<LControl> sibling = parent->m_children.GetAt(later, kInsertionOrder);
        if (sibling->ApplyLayout() != S_FALSE)
            break;
    }
}

// The room around the client area, both sides of an axis together.
PointT<double> LControl::GetNonClientBorder() const {
    const RectT<double> client = GetClientRect(-1);
    return {RoundHalfAwayFromZero(m_rect.width - client.width),
            RoundHalfAwayFromZero(m_rect.height - client.height)};
}

// Finds the rectangle that a named limit refers to and gives it in the parent's coordinates. It
// builds on the position passed in rather than on m_rect, because the limits are applied to a
// rectangle that is not stored yet.
bool LControl::GetLimitReference(const WString& name, bool clippingOnly, const PointT<double>& position,
                                 RectT<double>& reference) const {
    const RectT<double> client = GetClientRect(-1);
    const auto toParent = [&](const RectT<double>& rect) {
        return RectT<double>{rect.x - m_scrollOffset.x + client.x + position.x,
                             rect.y - m_scrollOffset.y + client.y + position.y, rect.width, rect.height};
    };
    // A child's name takes precedence over the reserved name.
    if (const RCPtr<LControl> child = FindChildByName(name)) {
        reference = toParent(child->m_rect);
        return true;
    }
    if (name != kChildrenReference || m_children.GetCount() == 0)
        return false;
    const LControl& first = *m_children.GetAt(0, kInsertionOrder);
    // For a maximum, a first child docked on both axes means that there is no reference.
    if (!clippingOnly && first.m_layout && first.m_layout->xDocked && first.m_layout->yDocked)
        return false;
    double left = first.m_rect.x;
    double top = first.m_rect.y;
    double right = first.m_rect.x + first.m_rect.width;
    double bottom = first.m_rect.y + first.m_rect.height;
    // The first child has already set the bounds, so the loop stops before index 0.
    for (uint32_t index = m_children.GetCount(); index-- > 1;) {
        const LControl& child = *m_children.GetAt(index, kInsertionOrder);
        if (clippingOnly && !(child.m_layout && child.m_layout->clipToParent))
            continue;
        left = std::min(left, child.m_rect.x);
        top = std::min(top, child.m_rect.y);
        right = std::max(right, child.m_rect.x + child.m_rect.width);
        bottom = std::max(bottom, child.m_rect.y + child.m_rect.height);
    }
    reference = toParent({left, top, right - left, bottom - top});
    return true;
}

// Raises a minimum until the label fits, for an axis whose text overflow is set to expand.
// Otherwise the limit comes back unchanged. The caller must have checked m_layout.
double LControl::TextMinimum(int axis, double limit, const PointT<double>& size) {
    const int32_t overflow = axis == 0 ? m_layout->textOverflowX : m_layout->textOverflowY;
    if (overflow != LLayoutDescriptor::kExpand)
        return limit;
    const RCPtr<LLook>& look = GetLook(-1);
    if (!look || !look->GetLabel() || !TextNeedsRoom())
        return limit;
    LFontText& label = *look->GetLabel();
    const TextProperties& text = look->GetDescriptor()->text;
    // Growing the control widens the text box only by the box's relative part; without one the text
    // cannot be made to fit.
    const double spread = axis == 0 ? text.rightRel - text.leftRel : text.bottomRel - text.topRel;
    if (axis == 0) {
        // Wrapping must be off here, or the widest line would be that of text already broken to
        // fit.
        label.SetWrap(false);
        const double extra = std::ceil(label.GetMaxLineWidth() - look->GetTextBoxWidth(size.x));
        // If the text box takes half of the control's width and 20 pixels are missing at width
        // 100, the control needs 20 / 0.5 = 40 more, so 140.
        if (extra > 0 && spread > 0)
            limit = std::max(limit, std::ceil(extra / spread) + size.x);
        const LLayoutDescriptor::SizeLimitRule& maximum = m_layout->xMaximum;
        // Where the fixed maximum does not allow that width, the text wraps instead. The height is
        // worked out afterwards and makes room for the extra lines.
        if (!maximum.named && maximum.absolute > 0 && maximum.absolute < limit) {
            limit = maximum.absolute;
            label.SetWrap(true);
        }
        return limit;
    }
    // The width here has already been through the first axis, so the text is measured at the width
    // it will get.
    const int32_t lineWidth = RoundToLong(look->GetTextBoxWidth(size.x));
    const double extra = std::ceil(label.GetHeightForWidth(lineWidth) - look->GetTextBoxHeight(size.y));
    if (extra > 0 && spread > 0)
        limit = std::max(limit, std::ceil(extra / spread) + size.y);
    return limit;
}

// Grows position and size to meet the minimum on each axis. The anchor is the share of the growth
// that goes before the position: 0 keeps the near edge, 1 the far edge. Returns E_FAIL if an
// anchor rules out a needed growth, else 1 for a change and 0 for none.
OVRESULT LControl::ApplyMinimumSize(PointT<double>& position, PointT<double>& size) {
    if (!m_layout)
        return S_OK;
    bool changed = false;
    bool failed = false;
    for (int axis = 0; axis < 2; ++axis) {
        const LLayoutDescriptor::SizeLimitRule& rule = axis == 0 ? m_layout->xMinimum : m_layout->yMinimum;
        const double anchor = axis == 0 ? m_layout->xPosition.anchor : m_layout->yPosition.anchor;
        double& pos = position.GetCoordinate(axis);
        double& extent = size.GetCoordinate(axis);
        if (!rule.named) {
            const double limit = TextMinimum(axis, rule.absolute, size);
            if (extent < limit) {
                // With anchor 0.5, a size of 40 and a limit of 60, the position moves back by 10
                // and the centre stays.
                pos -= RoundHalfAwayFromZero(anchor * (limit - extent));
                extent = limit;
                changed = true;
            }
            continue;
        }
        RectT<double> reference;
        // No children, an unknown name or an empty reference leaves the axis as it is.
        if (m_children.GetCount() == 0 || !GetLimitReference(rule.referenceName, true, position, reference) ||
            !(Extent(reference, axis) > 0))
            continue;
        // For a named rule the limit is a coordinate that the control must reach, not a size. A
        // child at 20 with width 80, relative part 1 and absolute part 5 gives 20 + 80 + 5 = 105.
        const double limit =
            rule.relative * Extent(reference, axis) + Coordinate(reference, axis) + rule.absolute;
        bool applied = false;
        if (pos <= limit && pos + extent < limit) {
            // The far edge receives only the share 1 - anchor of the growth, hence the division;
            // with anchor 1 it cannot move. From 0 to 100 with limit 120 and anchor 0.5, the
            // position becomes -20 and the size 140.
            applied = anchor >= 0 && anchor < 1;
            if (applied) {
                pos -= RoundHalfAwayFromZero(anchor * (limit - (pos + extent)) / (1 - anchor));
                extent = RoundHalfAwayFromZero(limit) - pos;
            }
        } else if (limit < pos) {
            // The near edge must reach back to the limit, and it moves by the anchor's share, so
            // anchor 0 cannot do it. At position 50 with size 100, limit 40 and anchor 0.5, the
            // position becomes 40 and the size 120.
            applied = anchor > 0 && anchor <= 1;
            if (applied) {
                const double distance = pos - limit;
                pos = limit;
                extent += RoundHalfAwayFromZero(distance / anchor);
            }
        } else {
            // The limit already lies within the control.
            continue;
        }
        failed = failed || !applied;
        // The children decided the client size; the border comes around it.
        if (applied && rule.referenceName == kChildrenReference)
            extent += GetNonClientBorder().GetCoordinate(axis);
        changed = changed || applied;
    }
    return failed ? E_FAIL : changed ? 1 : 0;
}

// The counterpart of ApplyMinimumSize: it shrinks the control and cannot fail. Returns 1 if an
// axis changed.
OVRESULT LControl::ApplyMaximumSize(PointT<double>& position, PointT<double>& size) {
    if (!m_layout)
        return S_OK;
    bool changed = false;
    for (int axis = 0; axis < 2; ++axis) {
        const LLayoutDescriptor::SizeLimitRule& rule = axis == 0 ? m_layout->xMaximum : m_layout->yMaximum;
        const double anchor = axis == 0 ? m_layout->xPosition.anchor : m_layout->yPosition.anchor;
        double& pos = position.GetCoordinate(axis);
        double& extent = size.GetCoordinate(axis);
        if (!rule.named) {
            // 0 is no maximum.
            const double limit = rule.absolute;
            if (limit > 0 && limit < extent) {
                // With anchor 0.5, a size of 100 and a limit of 80, the bracket is negative and
                // the position moves forward by 10.
                pos -= RoundHalfAwayFromZero(anchor * (limit - extent));
                extent = limit;
                changed = true;
            }
            continue;
        }
        RectT<double> reference;
        if (m_children.GetCount() == 0 ||
            !GetLimitReference(rule.referenceName, false, position, reference) ||
            !(reference.width > kEmptyExtent && reference.height > kEmptyExtent))
            continue;
        const double limit =
            rule.relative * Extent(reference, axis) + Coordinate(reference, axis) + rule.absolute;
        // A named maximum acts when the limit coordinate falls strictly inside the control. From 0
        // to 100 with limit 80 and anchor 0.5, the position becomes 10 and the size 70, so the far
        // edge ends on the limit.
        if (pos < limit && limit < pos + extent) {
            pos += RoundHalfAwayFromZero(anchor * (pos + extent - limit));
            extent = RoundHalfAwayFromZero(limit) - pos;
            if (rule.referenceName == kChildrenReference)
                extent += GetNonClientBorder().GetCoordinate(axis);
            changed = true;
        }
    }
    return changed ? 1 : 0;
}

// Replaces the rules of both axes with a single layout at the end. The result tells whether the
// rules differ from before, not whether the control moved.
bool LControl::SetLayoutRules(const LLayoutDescriptor::PositionRule& xPosition,
                              const LLayoutDescriptor::SizeRule& xSize,
                              const LLayoutDescriptor::PositionRule& yPosition,
                              const LLayoutDescriptor::SizeRule& ySize, bool xDocked, bool yDocked) {
    if (!m_layout)
        return false;
    const bool changed =
        !(m_layout->xPosition == xPosition && m_layout->xSize == xSize && m_layout->yPosition == yPosition &&
          m_layout->ySize == ySize && m_layout->xDocked == xDocked && m_layout->yDocked == yDocked);
    // The parent's child list is told when docking changes, so this must be compared before the
    // new values are written.
    if ((m_layout->xDocked != xDocked || m_layout->yDocked != yDocked) && m_parent)
        m_parent->m_children.Changed();
    m_layout->SetAxisSpecs(0, xPosition, xSize, xDocked);
    m_layout->SetAxisSpecs(1, yPosition, ySize, yDocked);
    ApplyLayout();
    return changed;
}

// Returns 1 if the rules differ from before, 0 if not, or E_INVALIDARG without a layout or a
// usable axis. The layout runs even for equal rules.
int32_t LControl::SetAxisLayoutRules(int32_t axis, const LLayoutDescriptor::PositionRule& position,
                                     const LLayoutDescriptor::SizeRule& size, bool docked) {
    LLayoutDescriptor::PositionRule oldPosition;
    LLayoutDescriptor::SizeRule oldSize;
    bool oldDocked = false;
    if (!m_layout || Failed(m_layout->GetAxisSpecs(axis, oldPosition, oldSize, oldDocked)))
        return E_INVALIDARG;
    if (oldDocked != docked && m_parent)
        m_parent->m_children.Changed();
    m_layout->SetAxisSpecs(axis, position, size, docked);
    ApplyLayout();
    return !(oldPosition == position && oldSize == size && oldDocked == docked);
}

int32_t LControl::SetSizeLimitRules(int32_t axis, const LLayoutDescriptor::SizeLimitRule& minimum,
                                    const LLayoutDescriptor::SizeLimitRule& maximum) {
    LLayoutDescriptor::SizeLimitRule oldMinimum;
    LLayoutDescriptor::SizeLimitRule oldMaximum;
    if (!m_layout || Failed(m_layout->GetSizeLimitSpecs(axis, oldMinimum, oldMaximum)))
        return E_INVALIDARG;
    // The old limits were read out first, because the comparison below needs them.
    m_layout->SetSizeLimitSpecs(axis, minimum, maximum);
    ApplyLayout();
    return !(oldMinimum == minimum && oldMaximum == maximum);
}

// While SetRect goes through the children, the layout is left to the one call that follows its
// loop.
OVRESULT LControl::OnChildRelayout(const RCPtr<LControl>& child) {
    if (!m_relayoutSuppressed)
        ApplyLayout();
    InvalidateChildArea(child);
    return S_OK;
}

OVRESULT LControl::OnParentScrolled(const PointT<double>&, const PointT<double>&) {
    // Docked controls are placed anew after a scroll. The others keep their rectangle and shift
    // because GetPositionInRoot takes off the parent's offset.
    if (IsDocked(*this))
        ApplyLayout();
    return S_OK;
}

// The sizes passed in are not needed: ApplyLayout reads the parent directly.
int32_t LControl::OnRelayout(int32_t, int32_t) {
    ApplyLayout();
    return S_OK;
}

// Scrolling.

PointT<double> LControl::SetScrollOffset(const PointT<double>& offset) {
    // While this flag is up, InvalidateChildArea answers false for children that are not docked,
    // since the whole control is invalidated below. Both ways out of the scroll must lower it.
    m_scrollInProgress = true;
    // Offsets are whole pixels, so a scroll from 10 to 10.3 changes nothing and notifies nobody.
    // The offset is not held to GetScrollRange here.
    const PointT<double> rounded{RoundHalfAwayFromZero(offset.x), RoundHalfAwayFromZero(offset.y)};
    if (rounded == m_scrollOffset) {
        m_scrollInProgress = false;
        return m_scrollOffset;
    }
    const RCPtr<LControl> self(this);
    // Descendants reaching outside the control must be invalidated while their old places still
    // follow from the old offset.
    InvalidateUnclipped();
    const PointT<double> old = m_scrollOffset;
    // Stored before the children are told, because docked ones lay themselves out against it.
    m_scrollOffset = rounded;
    for (uint32_t index = 0; index < m_children.GetCount(); ++index) {
        const RCPtr<LControl> child = m_children.GetAt(index, kInsertionOrder);
        child->OnParentScrolled(old, rounded);
    }
    InvalidateWhole();
    ScrollContent(old, rounded);
    SendNotification(NID_SCROLL_OFFSET_CHANGE);
    m_scrollInProgress = false;
    // Other content lies under a pointer resting on the control now.
    if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef(); rootWindow && IsShowing(true)) {
        const PointT<double> position = GetPositionInRoot();
        const PointT<int32_t> pointer = rootWindow->GetCursorPosition();
        if (pointer.x >= position.x && pointer.y >= position.y && pointer.x < position.x + m_rect.width &&
            pointer.y < position.y + m_rect.height)
            rootWindow->UpdateHover();
    }
    return m_scrollOffset;
}

// Opens the span that CheckClientRectChanged closes; SetRect calls the two as a pair around its
// changes.
RectT<double> LControl::SaveClientRect() {
    m_savedClientRect = GetClientRect(-1);
    m_clientRectSaved = true;
    return m_savedClientRect;
}

OVRESULT LControl::CheckClientRectChanged() {
    // From here on, children that are not docked count again in InvalidateChildArea.
    m_clientRectSaved = false;
    return S_OK;
}

// A docked child gets true even during a scroll or SetRect; any other child gets it only outside
// both.
bool LControl::InvalidateChildArea(const RCPtr<LControl>& child) {
    return (child && IsDocked(*child)) || (!m_scrollInProgress && !m_clientRectSaved);
}

} // namespace OV
