#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/WindowOSServices.h"
#include "OVFramework/Notification/NotificationDistributor.h"
#include "OVFramework/Notification/NotificationQueue.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/System/GlobalHotKeyManager.h"
#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/RectRegion.h"
#include "OVFramework/Utilities/Graphics/RectT.h"

#include <atomic>
#include <cstdint>

namespace OV {

class LKeyParam;

// A root control that closes as a dialog: with a result, which its listeners may refuse.
class IDialog {
public:
    virtual void Close(int32_t result) = 0;

protected:
    ~IDialog() = default;
};

// The root of one tree of controls in one OS window, which it sees only through its services. Its clients
// receive what its own queue delivers at idle time: posted notifications, the commands of its hot keys, then
// "NID_IDLE". UI thread only; other threads only post to its queue.
class LRootWindow : public LNotificationDistributor, public LNotificationQueue {
public:
    // A root window whose queue delivers to itself; the services stay with the caller, which detaches them
    // before they go.
    static RCPtr<LRootWindow> Create(const RCPtr<LRenderer>& renderer, IWindowOSServices* services);

    // Called by the OS window before it goes: later calls take their ways without services.
    void DetachServices() { m_services = nullptr; }
    IWindowOSServices* GetServices() const { return m_services; }
    const RCPtr<LRenderer>& GetRenderer() const { return m_renderer; }

    // Geometry and painting.
    RectT<int32_t> GetScreenRect();
    PointT<int32_t> GetSize();
    // The rectangle (client coordinates) moved into the client area, each axis on its own: back from the far
    // edge as far as it reaches past it, then never before the near edge. Pop-ups stay inside the window so.
    RectT<double> KeepInsideClientArea(const RectT<double>& rect);
    void SetScreenRect(const RectT<int32_t>& rect);
    // The screen as a top-level control's frame 0: the work area's size, placed so that the client origin
    // is at (0, 0).
    RectT<double> GetScreenFrame();
    // Limits a size the user proposes to the root control's rules: 1 when it changed it, 0 when not,
    // E_FAIL without a root control.
    OVRESULT ConstrainSize(int32_t& width, int32_t& height);
    // Painting (RootWindowPaint.cpp). Adds the rectangle (client coordinates), cut to the client area, to
    // the dirty region and asks the OS window to repaint it.
    void InvalidateRect(const RectT<int32_t>& rect);
    // Repaints the whole client area now: the services' answer, E_FAIL without services.
    OVRESULT RedrawNow();
    // Hands the dirty region over, normalized, and empties it; with the full-invalidate flag set, the whole
    // client area first.
    void CollectDirtyRegion(RectRegion& region);
    // The next CollectDirtyRegion takes the whole client area: the OS window sets it when its size changed.
    void SetFullInvalidate(bool fullInvalidate) { m_fullInvalidate = fullInvalidate; }
    // Draws the tree into the region (client coordinates) with the renderer's current context, the controls
    // that do not clip to their parents above the rest. A paint while another is under way draws nothing
    // and asks the OS window to repaint everything.
    void PaintRegion(const RectRegion& region);

    // Input from the OS window.
    void OnMouseButton(int32_t kind, int32_t button, int32_t modifiers, const PointT<int32_t>& point);
    void OnMouseMove(const PointT<int32_t>& point, int32_t modifiers);
    void OnMouseWheel(const PointT<int32_t>& point, int32_t modifiers, int32_t code);
    void DispatchKey(const RCPtr<LKeyParam>& key);
    void RestoreFocus();
    void LoseFocus();
    void NotifyCaptureLost();
    // The client area has the new size: the root control is laid out again.
    void OnWindowSize(int32_t width, int32_t height);
    // The system's close command: a dialog closes with 2, any other root control asks to close with 0.
    void CloseFromSystem();

    // Operations of the controls.
    virtual RCPtr<LControl> HitTest(const PointT<int32_t>& point, PointT<int32_t>& local, bool updateHover);
    void SetFocusControl(const RCPtr<LControl>& control);
    void ClearFocusControl();
    // The focus control; one that no longer belongs to the window's tree is let go first.
    const RCPtr<LControl>& GetFocusControl();
    // The control that had the focus last, as the focus left it.
    const RCPtr<LControl>& GetLastFocusControl() const { return m_lastFocusControl; }
    OVRESULT SetCaptureControl(const RCPtr<LControl>& control);
    OVRESULT ReleaseCaptureControl();
    const RCPtr<LControl>& GetCaptureControl() const { return m_captureControl; }
    // A control that left the tree: the window's last focus and hover forget it and its descendants, which
    // must not be kept alive nor have the focus restored to them. The focus control goes when asked for.
    void ForgetControl(const LControl& removed);
    void SetHoverControl(const RCPtr<LControl>& control);
    const RCPtr<LControl>& GetHoverControl() const { return m_hoverControl; }
    // The hover moves to the control now under the pointer: after what was there hid or scrolled away.
    void UpdateHover();
    void CycleFocus(const RCPtr<LKeyParam>& key);
    // Answers the previous cursor; 0 sets the default arrow. 0 and nothing done without services.
    uintptr_t SetCursor(uintptr_t cursor);
    int32_t GetMouseButtons();
    PointT<int32_t> GetCursorPosition();
    void NotifyTextInputFocus(bool hasTextInput, const RCPtr<LControl>& control);
    // E_FAIL without services; else the next idle pass ends the window with the result.
    OVRESULT RequestClose(int32_t result);

    // Closes the root control there is and shows the new one, which fills the client area; none leaves
    // the window empty.
    OVRESULT SetRootControl(const RCPtr<LControl>& control);
    // The current skin's top-level control of that name; an empty name sets none.
    OVRESULT SetRootControlByName(const WString& name);
    const RCPtr<LControl>& GetRootControl() const { return m_rootControl; }
    // The window's own key bindings ("GHK" of the root control's strings): a bound key posts its command to
    // the window's queue.
    const RCPtr<LGlobalHotKeyManager>& GetHotKeyManager() const { return m_hotKeys; }

    // Delivers the queued notifications and, when idle, "NID_IDLE"; then carries out a close request.
    // Answers whether notifications remain.
    bool ProcessIdle(bool idle);
    // Whether idle passes must keep coming for the window: a close waits for one, its queue holds a
    // notification, or a control of its tree has idle work that needs them (LControl::NeedsIdlePasses).
    bool NeedsIdlePasses() const;

    OVRESULT ReleaseInternalReferences() override;

private:
    LRootWindow(const RCPtr<LRenderer>& renderer, IWindowOSServices* services);

    // Input is taken only with services while the OS window is active.
    bool TakesInput() const;
    void HideToolTip();
    // Whether the control belongs to this window's tree.
    bool Holds(LControl& control) const;

    // Draws the control, then the controls it left for drawing above it, by Z_Order (equal ones in the
    // order they came), each in its parent's content frame.
    void DrawControls(const RCPtr<LControl>& control, const RectRegion& region, bool deferred);

    RCPtr<LRenderer> m_renderer;
    IWindowOSServices* m_services;
    RectT<int32_t> m_rect{0, 0, 1024, 768};
    RCPtr<LControl> m_rootControl;
    RectRegion m_dirtyRegion;
    bool m_fullInvalidate = false;
    int32_t m_doubleClickButtons = 0;
    RCPtr<LGlobalHotKeyManager> m_hotKeys;
    RCPtr<LControl> m_focusControl;
    RCPtr<LControl> m_lastFocusControl;
    RCPtr<LControl> m_hoverControl;
    RCPtr<LControl> m_toolTipOwner;
    RCPtr<LControl> m_captureControl;
    bool m_closeRequested = false;
    int32_t m_closeResult = 0;
    // Whether the queue's link to the window is in place, counted as an internal reference.
    std::atomic<bool> m_linkedToItself{false};
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LRootWindow);
