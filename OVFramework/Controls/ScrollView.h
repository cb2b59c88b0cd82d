#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/Controls/ScrollBar.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace OV {

// A control whose content (its children) may be larger than itself. It keeps the size of the content, its
// client extent, shows the scroll bars "hBar" and "vBar" (with the "corner" where they meet, whose size is
// the bars' thickness) as the extent and the visible area need, keeps their ranges, steps and thumbs in line
// with the extent and moves the content when a bar moves. Any of the three parts may be missing. The base of
// the panel, the list boxes and the text box; not a class of the skin itself.
class LScrollView : public LControl {
public:
    // Axes of the scroll bars.
    static constexpr int32_t kHorizontal = 0;
    static constexpr int32_t kVertical = 1;
    // Automatic extent: off, width, height, both.
    enum AutoSizeMode : int32_t {
        kAutoSizeOff = 0,
        kAutoSizeWidth = 1,
        kAutoSizeHeight = 2,
        kAutoSizeBoth = 3
    };

    LScrollView(const RCPtr<LControl>& parent, const WString& name)
        : LScrollView(parent, name, kAutoSizeOff) {}

    // Finds the parts and attaches the bars. A base failure is answered at once.
    OVRESULT Initialize() override;
    // Takes the bars' thickness from the corner's layout (else from the bars), listens to the bars' values
    // while the control is being built, and shows or hides them.
    OVRESULT AttachScrollBars();

    // 1 when the extent is the stored one within 2.220446049250313e-15 on both axes; else stores it,
    // updates the bars and sends "NID_CLIENT_EXTENT_CHANGE".
    OVRESULT SetClientExtent(double width, double height);
    const PointT<double>& GetClientExtent() const { return m_extent; }
    // Stores the mode and margins and sizes the extent from the content.
    OVRESULT SetAutoSize(int32_t mode, int32_t horizontalMargin, int32_t verticalMargin);
    int32_t GetAutoSizeMode() const { return m_autoSizeMode; }
    // The extent from the right and bottom edges of the children not docked on that axis plus the margins:
    // SetClientExtent's answer, 1 with auto-size off, 0 for a mode it does not know.
    OVRESULT AutoSizeExtent();
    // The vertical axis scrolls by whole items of the step's height; a step of 0 or less scrolls by pixels.
    void SetItemStepMode(bool itemSteps, int32_t step);
    // The corner's size, else the vertical bar's width and the horizontal bar's height (0 for a missing one).
    PointT<double> GetScrollBarSizes() const;
    const RCPtr<LScrollbar>& GetScrollBar(int32_t axis) const {
        return axis == kVertical ? m_verticalBar : m_horizontalBar;
    }
    // Whether the bar of the axis exists, is visible and has an area.
    bool IsScrollBarShown(int32_t axis) const;

    // Shows and hides the bars as the extent and the visible area need; 1 when re-entered.
    OVRESULT UpdateScrollBars();
    // The bars' ranges, steps and thumbs from the extent and the visible area, and the content moved to
    // where the bars say.
    OVRESULT ConfigureScrollBars();
    // Gives the corner (else the bar) the bar's thickness across the bar, or 0.
    OVRESULT ShowScrollBar(int32_t axis, bool show);

    OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) override;
    RectT<double> SaveClientRect() override;
    OVRESULT CheckClientRectChanged() override;
    OVRESULT ScrollContent(const PointT<double>& oldOffset, const PointT<double>& newOffset) override;
    bool InvalidateChildArea(const RCPtr<LControl>& child) override;
    PointT<double> SetScrollOffset(const PointT<double>& offset) override;
    RectT<double> GetScrollRange() const override;
    RectT<double> GetVisibleArea() const override;
    RectT<double> GetContentViewRect() const override;
    void OnChildRemoved(const RCPtr<LControl>& child, int32_t index) override;
    // The wheel moves the bar shown by its line step, or its page step with Shift; with both bars the
    // vertical wheel moves the horizontal bar while Alt is held. 1 (not handled) without a bar shown.
    int32_t OnMouseWheelVertical(const RCPtr<LMouseWheelParam>& param) override;
    int32_t OnMouseWheelHorizontal(const RCPtr<LMouseWheelParam>& param) override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    // A panel starts sizing its extent from its content; a plain scroll view does not.
    LScrollView(const RCPtr<LControl>& parent, const WString& name, int32_t autoSizeMode)
        : LControl(parent, name), m_autoSizeMode(autoSizeMode) {}
    ~LScrollView() override = default;

    // Run when the extent changed: the bars follow.
    virtual OVRESULT OnExtentChanged();
    // Run by UpdateScrollBars when the visible area changed, and when a bar was shown or hidden.
    virtual OVRESULT OnVisibleAreaChanged() { return S_OK; }
    virtual OVRESULT OnScrollBarShown(int32_t /*axis*/) { return S_OK; }

private:
    int OnScrollBarValueChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    void ConfigureInPixels(LScrollbar& bar, int32_t axis);
    void ConfigureInItems(LScrollbar& bar);
    // The bar's value plus or minus its line step (page step with Shift).
    int32_t StepScrollBar(LScrollbar& bar, bool increase, int32_t modifiers);
    // The visible width or height and the extent's.
    double VisibleSize(int32_t axis) const;
    double ExtentSize(int32_t axis) const { return axis == kVertical ? m_extent.y : m_extent.x; }
    double BarThickness(int32_t axis) const {
        return axis == kVertical ? m_verticalBarWidth : m_horizontalBarHeight;
    }
    bool ItemSteps() const { return m_itemSteps && m_itemStep > 0; }

    RCPtr<LNotificationHandler<LScrollView>> m_viewHandler;
    bool m_updating = false;
    bool m_scrolling = false;
    bool m_clientRectSaved = false;
    RCPtr<LScrollbar> m_horizontalBar;
    RCPtr<LScrollbar> m_verticalBar;
    RCPtr<LControl> m_corner;
    PointT<double> m_extent;
    double m_verticalBarWidth = 0;
    double m_horizontalBarHeight = 0;
    bool m_itemSteps = false;
    int32_t m_itemStep = 0;
    int32_t m_autoSizeMode;
    int32_t m_horizontalMargin = 0;
    int32_t m_verticalMargin = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LScrollView);
