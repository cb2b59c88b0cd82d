/*
 * Keeps content that may be larger than its control reachable through two optional scroll bars.
 * UpdateScrollBars is the centre: it measures the extent, decides which bars are needed, gives
 * them room or takes it away, and then sets their ranges, steps and thumbs. Movement runs both
 * ways: a bar's value change is turned into a scroll offset, and ScrollContent writes an offset
 * back into the bars with their value handler switched off. Three flags, for updating, scrolling
 * and a saved client rectangle, keep changes of the children caused by this work from starting it
 * again. The bars work with a value from 0 to 1, the content with pixels or whole items.
 */
#include "OVFramework/Controls/ScrollView.h"

#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Controls/ScrollBar.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Utilities/Graphics/RectT.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace OV {

namespace {

// Extent changes this small are no change.
constexpr double kExtentTolerance = 2.220446049250313e-15;
// The largest extent, and the range of an axis whose extent is unknown.
constexpr double kLargestExtent = 4503599627370496.0; // 2^52

// A control without a layout counts as not docked, the same reading AutoSizeExtent uses when it
// picks the children to measure.
bool IsDockedOnBothAxes(const LControl& control) {
    const LLayoutDescriptor* layout = control.GetLayout().Get();
    return layout && layout->xDocked && layout->yDocked;
}

} // namespace

OVRESULT LScrollView::Initialize() {
    const OVRESULT result = LControl::Initialize();
    if (Failed(result))
        return result;
    // The handler has to exist before AttachScrollBars, which registers the bars' value changes
    // through it.
    m_viewHandler = LNotificationHandler<LScrollView>::Create(this);
    m_corner = FindChildByName(u"corner");
    // A part named "hBar" that is not an LScrollbar leaves the pointer null and is treated like a
    // missing bar; the same holds for "vBar".
    m_horizontalBar = DynamicRCPtrCast<LScrollbar>(FindChildByName(u"hBar"));
    m_verticalBar = DynamicRCPtrCast<LScrollbar>(FindChildByName(u"vBar"));
    AttachScrollBars();
    return S_OK;
}

// Runs from Initialize and again after each later descriptor, so both thicknesses start from 0 and
// are read anew.
OVRESULT LScrollView::AttachScrollBars() {
    m_verticalBarWidth = 0;
    m_horizontalBarHeight = 0;
    if (m_corner && m_corner->GetDescriptor() && m_corner->GetDescriptor()->GetLayout()) {
        const LLayoutDescriptor& layout = *m_corner->GetDescriptor()->GetLayout();
        // The descriptor is asked, not the corner's present rectangle, because ShowScrollBar sets
        // the size across a hidden bar to 0.
        m_verticalBarWidth = layout.xSize.absolute;
        m_horizontalBarHeight = layout.ySize.absolute;
    }
    for (const RCPtr<LScrollbar>& bar : {m_horizontalBar, m_verticalBar}) {
        if (!bar)
            continue;
        // A new skin keeps the registration of the first.
        if (!IsDescriptorApplied() && m_viewHandler)
            m_viewHandler->RegisterHandler(&LScrollView::OnScrollBarValueChange, bar, NID_VALUE_CHANGE);
        // Only a thickness the corner did not supply is taken from the bar itself.
        if (bar == m_horizontalBar && m_horizontalBarHeight == 0)
            m_horizontalBarHeight = bar->GetRect().height;
        if (bar == m_verticalBar && m_verticalBarWidth == 0)
            m_verticalBarWidth = bar->GetRect().width;
    }
    return UpdateScrollBars();
}

// The extent is stored before OnExtentChanged and the notification, so both already see the new
// size. Called from within UpdateScrollBars, the nested update answers 1 at once, while the
// notification is still sent.
OVRESULT LScrollView::SetClientExtent(double width, double height) {
    if (std::fabs(width - m_extent.x) <= kExtentTolerance &&
        std::fabs(height - m_extent.y) <= kExtentTolerance)
        return 1;
    m_extent = {width, height};
    OnExtentChanged();
    SendNotification(NID_CLIENT_EXTENT_CHANGE);
    return S_OK;
}

OVRESULT LScrollView::OnExtentChanged() {
    return UpdateScrollBars();
}

OVRESULT LScrollView::SetAutoSize(int32_t mode, int32_t horizontalMargin, int32_t verticalMargin) {
    m_autoSizeMode = mode;
    m_horizontalMargin = horizontalMargin;
    m_verticalMargin = verticalMargin;
    // The answer is dropped on purpose of the interface: an unchanged extent, or auto-size off,
    // still gives S_OK here.
    AutoSizeExtent();
    return S_OK;
}

OVRESULT LScrollView::AutoSizeExtent() {
    if (m_autoSizeMode == kAutoSizeOff)
        return 1;
    // Both edges start at 0, so children lying wholly at negative places cannot pull the extent
    // below the margins. A child at x 150 with width 80 and a margin of 10 gives a width of 240.
    double right = 0;
    double bottom = 0;
    const ChildControlList& children = GetChildren();
    for (uint32_t index = 0; index < children.GetCount(); ++index) {
        const LControl& child = *children.GetAt(index, kInsertionOrder);
        const LLayoutDescriptor* layout = child.GetLayout().Get();
        const RectT<int32_t> rect = child.GetRect().GetRounded();
        // Each axis is filtered by itself: a child docked only in x is left out of the width but
        // still counts for the height.
        if (!layout || !layout->xDocked)
            right = std::max(right, static_cast<double>(rect.x) + rect.width);
        if (!layout || !layout->yDocked)
            bottom = std::max(bottom, static_cast<double>(rect.y) + rect.height);
    }
    const double width = std::clamp(right + m_horizontalMargin, -kLargestExtent, kLargestExtent);
    const double height = std::clamp(bottom + m_verticalMargin, -kLargestExtent, kLargestExtent);
    // In the modes for one axis the other keeps its stored extent, so a size given through
    // SetClientExtent survives there.
    switch (m_autoSizeMode) {
    case kAutoSizeWidth:
        return SetClientExtent(width, m_extent.y);
    case kAutoSizeHeight:
        return SetClientExtent(m_extent.x, height);
    case kAutoSizeBoth:
        return SetClientExtent(width, height);
    default:
        return S_OK;
    }
}

void LScrollView::SetItemStepMode(bool itemSteps, int32_t step) {
    m_itemSteps = itemSteps;
    m_itemStep = step;
}

// UpdateScrollBars reads these sizes as the bars' state: x above 0 means a vertical bar, y above 0
// a horizontal one.
PointT<double> LScrollView::GetScrollBarSizes() const {
    if (m_corner)
        return {m_corner->GetRect().width, m_corner->GetRect().height};
    return {m_verticalBar ? m_verticalBar->GetRect().width : 0,
            m_horizontalBar ? m_horizontalBar->GetRect().height : 0};
}

// ShowScrollBar hides a bar by taking its thickness away and leaves the visible flag alone, so the
// area has to be tested as well.
bool LScrollView::IsScrollBarShown(int32_t axis) const {
    const RCPtr<LScrollbar>& bar = GetScrollBar(axis);
    return bar && bar->GetLayout() && bar->GetLayout()->visible && bar->GetRect().width > 0 &&
           bar->GetRect().height > 0;
}

// Decides and sets up both bars in one pass. Between setting and clearing m_updating there must be
// no early return, or later calls would answer 1 and the bars would stay as they are.
OVRESULT LScrollView::UpdateScrollBars() {
    if (m_updating)
        return 1;
    // Holds the control until the end, since the notifications and virtual calls below may release
    // the last other reference.
    const RCPtr<LControl> self(this);
    m_updating = true;
    const PointT<double> barSizes = GetScrollBarSizes();
    const bool verticalBefore = barSizes.x > 0;
    const bool horizontalBefore = barSizes.y > 0;
    const RectT<double> visibleBefore = GetVisibleArea();
    // The room there would be with neither bar: a visible width of 283 beside a vertical bar of 17
    // gives 300. Deciding from this size keeps the result independent of which bars are shown now.
    const double fullWidth = visibleBefore.width + (verticalBefore ? m_verticalBarWidth : 0);
    const double fullHeight = visibleBefore.height + (horizontalBefore ? m_horizontalBarHeight : 0);
    // Measured first so that the decision uses the present children; m_updating keeps a changed
    // extent from coming back in here.
    AutoSizeExtent();

    bool needVertical = m_extent.y > fullHeight;
    // A vertical bar narrows the room for the width. With 300 by 200 of room, bars of 17 and an
    // extent of 290 by 210, the height needs a bar, and 290 against the remaining 283 then needs
    // the other too.
    const bool needHorizontal = m_extent.x > fullWidth - (needVertical ? m_verticalBarWidth : 0);
    // The reverse case: an extent of 310 by 190 fits in height at first, but the horizontal bar
    // leaves only 183. No third test is needed, as a vertical bar only makes the width tighter.
    if (needHorizontal && !needVertical)
        needVertical = m_extent.y > fullHeight - m_horizontalBarHeight;
    ShowScrollBar(kVertical, needVertical);
    ShowScrollBar(kHorizontal, needHorizontal);
    // Comes after both bars have their final thickness, because ranges and proportions are worked
    // out from the visible area that is left.
    ConfigureScrollBars();

    const PointT<double> barSizesAfter = GetScrollBarSizes();
    if ((barSizesAfter.x > 0) != verticalBefore)
        OnScrollBarShown(kVertical);
    if ((barSizesAfter.y > 0) != horizontalBefore)
        OnScrollBarShown(kHorizontal);
    if (GetVisibleArea() != visibleBefore)
        OnVisibleAreaChanged();
    // Measures once more, as showing a bar or the calls above may have moved children. The flag is
    // still set, so a new extent is stored and announced without deciding the bars again.
    AutoSizeExtent();
    m_updating = false;
    return S_OK;
}

OVRESULT LScrollView::ShowScrollBar(int32_t axis, bool show) {
    if (!GetScrollBar(axis) || IsScrollBarShown(axis) == show)
        return S_OK;
    // With a corner its size is changed and the bar itself is left alone, though the test above
    // asks the bar.
    LControl& target = m_corner ? *m_corner : *GetScrollBar(axis);
    // The vertical bar's thickness is a width, the horizontal bar's a height.
    const int32_t across = axis == kVertical ? 0 : 1;
    LLayoutDescriptor::PositionRule position;
    LLayoutDescriptor::SizeRule size;
    bool docked = false;
    // Reads the present rules first, so that only the size across the bar changes and the position
    // and docking are written back as they were.
    if (!target.GetLayout() || Failed(target.GetLayout()->GetAxisSpecs(across, position, size, docked)))
        return E_FAIL;
    size.reference = LLayoutDescriptor::kSizeFixed;
    // The fraction is cut off, so a thickness of 17.6 takes 17 pixels.
    size.absolute = show ? std::trunc(BarThickness(axis)) : 0;
    target.SetAxisLayoutRules(across, position, size, docked);
    return S_OK;
}

// A bar without a parent is passed over. Item steps concern the vertical bar alone; the horizontal
// one is always set up in pixels.
OVRESULT LScrollView::ConfigureScrollBars() {
    if (m_horizontalBar && m_horizontalBar->GetParent())
        ConfigureInPixels(*m_horizontalBar, kHorizontal);
    if (m_verticalBar && m_verticalBar->GetParent()) {
        if (ItemSteps())
            ConfigureInItems(*m_verticalBar);
        else
            ConfigureInPixels(*m_verticalBar, kVertical);
    }
    return S_OK;
}

double LScrollView::VisibleSize(int32_t axis) const {
    const RectT<double> visible = GetVisibleArea();
    return axis == kVertical ? visible.height : visible.width;
}

// Steps are shares of the hidden part, the thumb a share of the whole. An extent of 1000 with 200
// visible gives a thumb of 0.2, a page of 200 / 800 = 0.25 and a line of 0.025, which is 20
// pixels.
void LScrollView::ConfigureInPixels(LScrollbar& bar, int32_t axis) {
    const RCPtr<LScrollbar> hold(&bar);
    const double visible = VisibleSize(axis);
    const double extent = ExtentSize(axis);
    float proportion = 1;
    float page = 1;
    // When everything fits, both shares stay 1, which also avoids a division by 0. The limit on
    // the page matters when less than a page is hidden: 200 visible of 300 would give 2.
    if (extent > visible) {
        proportion = static_cast<float>(visible / extent);
        page = std::clamp(static_cast<float>(visible / (extent - visible)), 0.0f, 1.0f);
    }
    bar.SetValueRange(0, extent - visible, 0);
    bar.SetThumbProportion(proportion);
    bar.SetPageStep(page);
    bar.SetLineStep(page / 10);
    // The bar's value is read after the new range is set, and the content goes where it points:
    // 0.5 of 800 hidden pixels is an offset of 400. The offset is only set when it differs from
    // the current one.
    const double offset = std::max(0.0, RoundHalfAwayFromZero((extent - visible) * bar.GetValue()));
    const PointT<double> current = GetScrollOffset();
    if (offset != (axis == kVertical ? current.y : current.x))
        SetScrollOffset(axis == kVertical ? PointT<double>{current.x, offset}
                                          : PointT<double>{offset, current.y});
}

// Needs an item step above 0, which ItemSteps checks for the caller. Cut-off items do not count:
// an extent of 205 with a step of 20 holds 10 items, and a view of 90 shows 4, so 6 are hidden, a
// line is 1 / 6 and a page 4 / 6.
void LScrollView::ConfigureInItems(LScrollbar& bar) {
    const RCPtr<LScrollbar> hold(&bar);
    const double items = std::trunc(m_extent.y / m_itemStep);
    const double visibleItems = std::trunc(VisibleSize(kVertical) / m_itemStep);
    const double line = items > visibleItems ? 1 / (items - visibleItems) : 1;
    bar.SetLineStep(line);
    bar.SetPageStep(std::min(1.0, visibleItems * line));
    bar.SetThumbProportion(items > visibleItems ? visibleItems / items : 1);
    // Has to be read before SetValueRange, while the old range still gives the value its meaning
    // in items. Item 8 is then limited to 6 when only 6 items stay hidden.
    const double scaled = bar.NormalizedToValue(bar.GetValue());
    const double hidden = std::max(0.0, items - visibleItems);
    bar.SetValueRange(0, hidden, 0);
    bar.SetValue(bar.ValueToNormalized(std::min(scaled, hidden)));
}

// Turns the moved bar's value into an offset on its own axis and keeps the other axis as it is.
int LScrollView::OnScrollBarValueChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification>) {
    const PointT<double> current = GetScrollOffset();
    if (sender.Get() == m_horizontalBar.Get()) {
        const double scaled = m_horizontalBar->NormalizedToValue(m_horizontalBar->GetValue());
        SetScrollOffset({RoundHalfAwayFromZero(scaled), current.y});
    } else if (sender.Get() == m_verticalBar.Get()) {
        const double scaled = m_verticalBar->NormalizedToValue(m_verticalBar->GetValue());
        // Item mode stops at whole items only: a scaled value of 3.7 with a step of 20 gives an
        // offset of 60, not 74.
        const double offset = ItemSteps() ? std::trunc(scaled) * m_itemStep : RoundHalfAwayFromZero(scaled);
        SetScrollOffset({current.x, offset});
    }
    return 1;
}

// The first descriptor goes straight to the base, since Initialize attaches the bars. For later
// ones the remaining steps run even when the base fails, and its result is answered at the end.
OVRESULT LScrollView::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    if (!IsDescriptorApplied())
        return LControl::ApplyDescriptor(descriptor);
    // A new skin: the content is laid out again before it is measured.
    const int32_t mode = m_autoSizeMode;
    // With the mode off, the updates that the base and AttachScrollBars may start leave the extent
    // alone; the mode must be put back before the measuring below.
    m_autoSizeMode = kAutoSizeOff;
    const OVRESULT result = LControl::ApplyDescriptor(descriptor);
    AttachScrollBars();
    m_autoSizeMode = mode;
    AutoSizeExtent();
    UpdateScrollBars();
    CheckClientRectChanged();
    return result;
}

// Opens a span, closed by CheckClientRectChanged, in which InvalidateChildArea does not measure
// the children.
RectT<double> LScrollView::SaveClientRect() {
    m_clientRectSaved = true;
    return LControl::SaveClientRect();
}

OVRESULT LScrollView::CheckClientRectChanged() {
    const OVRESULT result = LControl::CheckClientRectChanged();
    // Cleared after the base is done, so the children are measured once at the end and not for
    // each change in between.
    m_clientRectSaved = false;
    AutoSizeExtent();
    UpdateScrollBars();
    return result;
}

OVRESULT LScrollView::ScrollContent(const PointT<double>& oldOffset, const PointT<double>& newOffset) {
    for (const RCPtr<LScrollbar>& bar : {m_horizontalBar, m_verticalBar}) {
        if (!bar)
            continue;
        const int32_t axis = bar == m_horizontalBar ? kHorizontal : kVertical;
        // An offset of 200 in a range of 800 sets the bar to 0.25; without anything to scroll the
        // value is 0 and no division takes place.
        const double range = ExtentSize(axis) - VisibleSize(axis);
        const double offset = axis == kHorizontal ? newOffset.x : newOffset.y;
        // The bar follows without moving the content back.
        std::optional<CAutoNotificationDisabler<LScrollView>> quiet;
        // The disabler is made only where the handler is registered for this bar. It lives for one
        // turn of the loop, so the handler works again before the base moves the content.
        if (m_viewHandler && m_viewHandler->HasHandler(bar, NID_VALUE_CHANGE))
            quiet.emplace(m_viewHandler, bar, NID_VALUE_CHANGE);
        bar->SetValue(range > 0 ? offset / range : 0);
    }
    return LControl::ScrollContent(oldOffset, newOffset);
}

bool LScrollView::InvalidateChildArea(const RCPtr<LControl>& child) {
    if (child && !m_updating && !m_scrolling && !m_clientRectSaved) {
        // A child docked on both axes adds nothing to the automatic extent, so the bars are
        // updated directly. Other children count through the extent, and SetClientExtent updates
        // the bars if it changed.
        if (IsDockedOnBothAxes(*child))
            UpdateScrollBars();
        else
            AutoSizeExtent();
    }
    return LControl::InvalidateChildArea(child);
}

PointT<double> LScrollView::SetScrollOffset(const PointT<double>& offset) {
    // Children moved by scrolling are not a change of the content: the flag keeps
    // InvalidateChildArea from measuring them halfway.
    m_scrolling = true;
    const PointT<double> result = LControl::SetScrollOffset(offset);
    m_scrolling = false;
    return result;
}

// An extent of 0 or less counts as unknown and leaves the axis practically without limit. An
// extent of 1000 with 200 visible gives 800, one smaller than the view gives 0.
RectT<double> LScrollView::GetScrollRange() const {
    const RectT<double> visible = GetVisibleArea();
    const double width = m_extent.x > 0 ? std::max(0.0, m_extent.x - visible.width) : kLargestExtent;
    const double height = m_extent.y > 0 ? std::max(0.0, m_extent.y - visible.height) : kLargestExtent;
    return {0, 0, width, height};
}

// Takes the shown bars off the base's area, never below 0. UpdateScrollBars adds the thickness
// back, so the two have to stay in step.
RectT<double> LScrollView::GetVisibleArea() const {
    RectT<double> area = LControl::GetVisibleArea();
    const PointT<double> barSizes = GetScrollBarSizes();
    if (IsScrollBarShown(kVertical))
        area.width = std::max(0.0, area.width - barSizes.x);
    if (IsScrollBarShown(kHorizontal))
        area.height = std::max(0.0, area.height - barSizes.y);
    return area;
}

RectT<double> LScrollView::GetContentViewRect() const {
    const RectT<double> client = GetClientRect(-1);
    const RectT<int32_t> children = GetChildrenBounds();
    const PointT<double>& offset = GetScrollOffset();
    // The size ends where the children end, but is at most the client size and at least 1:
    // children reaching to 180 in a client width of 300 give 180.
    return {std::max(0.0, offset.x), std::max(0.0, offset.y),
            std::max(1.0, std::min(client.width, static_cast<double>(children.x) + children.width)),
            std::max(1.0, std::min(client.height, static_cast<double>(children.y) + children.height))};
}

void LScrollView::OnChildRemoved(const RCPtr<LControl>& child, int32_t index) {
    LControl::OnChildRemoved(child, index);
    // Outside a window, as when the tree is being taken apart, the extent is left as it is.
    if (GetRootWindowRef())
        AutoSizeExtent();
}

// The sum may leave 0..1, so this relies on the bar's SetValue to limit it. The content follows
// through the bar's value notification, and S_OK tells the wheel's caller that it was handled.
int32_t LScrollView::StepScrollBar(LScrollbar& bar, bool increase, int32_t modifiers) {
    const double step = (modifiers & KeyCode::kShiftFlag) ? bar.GetPageStep() : bar.GetLineStep();
    bar.SetValue(bar.GetValue() + (increase ? step : -step));
    return S_OK;
}

int32_t LScrollView::OnMouseWheelVertical(const RCPtr<LMouseWheelParam>& param) {
    const bool vertical = IsScrollBarShown(kVertical);
    const bool horizontal = IsScrollBarShown(kHorizontal);
    if (!param || (!vertical && !horizontal))
        return 1;
    // A single bar shown is used whatever the modifiers are; Alt only chooses when both are there.
    const bool useHorizontal = !vertical || (horizontal && (param->modifiers & KeyCode::kAltFlag));
    const RCPtr<LScrollbar> bar = useHorizontal ? m_horizontalBar : m_verticalBar;
    return StepScrollBar(*bar, param->wheelCode == 0, param->modifiers);
}

int32_t LScrollView::OnMouseWheelHorizontal(const RCPtr<LMouseWheelParam>& param) {
    const bool vertical = IsScrollBarShown(kVertical);
    const bool horizontal = IsScrollBarShown(kHorizontal);
    if (!param || (!vertical && !horizontal))
        return 1;
    // The vertical bar stands in when no horizontal one is shown, so a sideways wheel still
    // scrolls.
    const RCPtr<LScrollbar> bar = horizontal ? m_horizontalBar : m_verticalBar;
    // To the right (code 3) moves on, as the vertical wheel toward the user does.
    return StepScrollBar(*bar, param->wheelCode == 3, param->modifiers);
}

void LScrollView::Receive(const RCPtr<LNotificationDistributor>& sender,
                          const RCPtr<LNotification>& notification) {
    // The base sees only what the class handler did not take.
    if (!OfferToClassHandler(*this, m_viewHandler, sender, notification))
        LControl::Receive(sender, notification);
}

int32_t LScrollView::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    // Drops the class handler's own entry first; the base then ends the subscription itself.
    ForgetClassHandlerEntry(m_viewHandler, sender, id);
    return LControl::Unsubscribe(sender, id);
}

} // namespace OV
