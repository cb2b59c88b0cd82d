/*
 * Keeps one tree of controls in step with its OS window: SetRootControl swaps the tree, the
 * geometry methods translate between window and screen, and ProcessIdle delivers the queue and
 * ends the window. The OS window is reached only through m_services, which may be null at any
 * time, so methods either test it or fall back on the last known state. A close is a request
 * first: RequestClose records it, NeedsIdlePasses keeps the passes coming, and ProcessIdle carries
 * it out. Links that lead back to the window are counted as internal references, added and removed
 * in pairs.
 */
#include "OVFramework/ControlBase/RootWindow.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/LayoutEngine.h"
#include "OVFramework/Notification/NotificationNames.h"

#include <algorithm>

namespace OV {

// The window becomes its own queue's distributor, a link that points back to it. Counting it as
// internal keeps it from holding the window alive for good; the flag records that there is one to
// take back.
RCPtr<LRootWindow> LRootWindow::Create(const RCPtr<LRenderer>& renderer, IWindowOSServices* services) {
    RCPtr<LRootWindow> window(new LRootWindow(renderer, services));
    if (window->SetDistributor(window) == S_OK) {
        window->AddInternalReference();
        window->m_linkedToItself.store(true);
    }
    return window;
}

// The queue base is constructed before the members, so its posting receiver can already be handed
// to the hot keys here.
LRootWindow::LRootWindow(const RCPtr<LRenderer>& renderer, IWindowOSServices* services)
    : m_renderer(renderer), m_services(services),
      m_hotKeys(LGlobalHotKeyManager::Create(GetPostingReceiver())) {}

OVRESULT LRootWindow::ReleaseInternalReferences() {
    // Cleared first, so that nothing the closing controls call reaches the OS window any more.
    m_services = nullptr;
    SetRootControlByName(WString());
    Shutdown();
    UnregisterAllClients();
    // The exchange gives the reference back once, even when this runs again.
    if (m_linkedToItself.exchange(false))
        RemoveInternalReference();
    return LRefCountedObject::ReleaseInternalReferences();
}

// Only the size is taken from the client rectangle; the origin comes from mapping client (0, 0) to
// the screen. The result is stored in m_rect, which is what callers get once the services are
// gone.
RectT<int32_t> LRootWindow::GetScreenRect() {
    if (m_services) {
        RectT<int32_t> client = m_rect;
        m_services->GetClientRect(client);
        const PointT<int32_t> origin = m_services->ClientToScreen(PointT<int32_t>{0, 0});
        m_rect = {origin.x, origin.y, client.width, client.height};
    }
    return m_rect;
}

PointT<int32_t> LRootWindow::GetSize() {
    const RectT<int32_t> rect = GetScreenRect();
    return {rect.width, rect.height};
}

RectT<double> LRootWindow::KeepInsideClientArea(const RectT<double>& rect) {
    const PointT<int32_t> size = GetSize();
    RectT<double> inside = rect;
    // In a client area 800 wide, a rectangle 300 wide at x 700 moves to 500. One 1000 wide would
    // get -200, which the outer max raises to 0, so its near edge stays visible.
    inside.x = std::max(std::min(rect.x, size.x - rect.width), 0.0);
    inside.y = std::max(std::min(rect.y, size.y - rect.height), 0.0);
    return inside;
}

void LRootWindow::SetScreenRect(const RectT<int32_t>& rect) {
    if (!m_services || rect == GetScreenRect())
        return;
    m_services->SetClientRect(rect);
    if (m_rootControl) {
        const RectT<double>& area = m_rootControl->GetRect();
        m_rootControl->InvalidateRect(RectT<double>{0, 0, area.width, area.height},
                                      m_rootControl->GetLayout() && m_rootControl->GetLayout()->clipToParent);
    }
}

RectT<double> LRootWindow::GetScreenFrame() {
    RectT<int32_t> workArea;
    GetApplicationServices().GetWorkArea(workArea);
    const RectT<int32_t> screen = GetScreenRect();
    // With the client origin at screen (100, 50), the frame starts at (-100, -50).
    return {-static_cast<double>(screen.x), -static_cast<double>(screen.y),
            static_cast<double>(workArea.width), static_cast<double>(workArea.height)};
}

OVRESULT LRootWindow::ConstrainSize(int32_t& width, int32_t& height) {
    if (!m_rootControl)
        return E_FAIL;
    width = std::max(width, 1);
    height = std::max(height, 1);
    PointT<int32_t> cursor;
    GetApplicationServices().GetCursorPos(cursor);
    RectT<double> rect;
    if (Failed(ComputeLayoutRect(m_rootControl->GetLayout().Get(), nullptr, GetScreenFrame(),
                                 PointT<int32_t>{width, height}.ToDouble(), cursor.ToDouble(), rect)))
        return E_FAIL;
    PointT<double> position{rect.x, rect.y};
    PointT<double> size{rect.width, rect.height};
    // The minimum is applied after the maximum, so it works on the already limited size.
    m_rootControl->ApplyMaximumSize(position, size);
    m_rootControl->ApplyMinimumSize(position, size);
    rect = {position.x, position.y, size.x, size.y};
    rect.RoundToPixels();
    const int32_t constrainedWidth = RoundToLong(rect.width);
    const int32_t constrainedHeight = RoundToLong(rect.height);
    const bool changed = constrainedWidth != width || constrainedHeight != height;
    width = constrainedWidth;
    height = constrainedHeight;
    return changed ? 1 : 0;
}

void LRootWindow::OnWindowSize(int32_t width, int32_t height) {
    if (const RCPtr<LControl> control = m_rootControl)
        control->OnRelayout(width, height);
}

void LRootWindow::CloseFromSystem() {
    if (auto* dialog = dynamic_cast<IDialog*>(m_rootControl.Get()))
        dialog->Close(2);
    else if (m_services)
        RequestClose(0);
}

OVRESULT LRootWindow::RequestClose(int32_t result) {
    if (!m_services)
        return E_FAIL;
    // A second request before the next idle pass replaces the result of the first.
    m_closeResult = result;
    m_closeRequested = true;
    return S_OK;
}

OVRESULT LRootWindow::SetRootControl(const RCPtr<LControl>& control) {
    // The old tree's controls are let go before it closes, so none of them stays on as focus,
    // hover or capture target.
    m_focusControl = nullptr;
    m_lastFocusControl = nullptr;
    m_hoverControl = nullptr;
    m_captureControl = nullptr;
    if (const RCPtr<LControl> old = m_rootControl) {
        // The root control's reference to this window counts as internal while it is the root control.
        RemoveInternalReference();
        old->Close();
        m_hotKeys->RemoveAll();
    }
    m_rootControl = control;
    if (!control)
        return S_OK;
    if (const RCPtr<LStringTable> strings = control->GetStringTable())
        m_hotKeys->LoadBindings(strings, u"GHK");
    if (!control->GetRootWindow())
        control->SetRootWindow(RCPtr<LRootWindow>(this));
    if (control->GetLayout())
        control->FillClientArea();
    // Skipped when the steps above already placed the focus. Without OS focus the window asks for
    // that first; since the last focus control was cleared, RestoreFocus would then choose the
    // root control.
    if (!m_focusControl && m_services) {
        if (m_services->HasFocus())
            control->SetFocus(true);
        else
            m_services->SetFocus();
    }
    // Taken back by the RemoveInternalReference above when this control is replaced.
    AddInternalReference();
    const RectT<int32_t> area = GetScreenRect();
    InvalidateRect(RectT<int32_t>{0, 0, area.width, area.height});
    return S_OK;
}

OVRESULT LRootWindow::SetRootControlByName(const WString& name) {
    RCPtr<LControl> control;
    if (!name.IsEmpty()) {
        if (const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory())
            factory->CreateControlByName(control, name, RCPtr<LRootWindow>(this));
    }
    // With an empty name or no factory the control is still null here, and the call closes the
    // current root control and leaves the window empty.
    return SetRootControl(control);
}

bool LRootWindow::NeedsIdlePasses() const {
    if (m_closeRequested || GetQueuedCount() > 0)
        return true;
    // There may be no pool for idle clients; the loop's condition covers that.
    const LNotificationClientPool* idleClients = FindPool(NID_IDLE);
    for (uint32_t index = 0; idleClients && index < idleClients->GetClientCount(); ++index) {
        const auto* control =
            dynamic_cast<const LControl*>(idleClients->GetClientInfo(index).GetClient().Get());
        // A client that is no control cannot say: it gets its passes.
        if (!control || control->NeedsIdlePasses())
            return true;
    }
    return false;
}

bool LRootWindow::ProcessIdle(bool idle) {
    // Ending the window may destroy the OS window, which lets go of this one.
    const RCPtr<LRootWindow> self(this);
    const bool remaining = Process(idle);
    if (m_closeRequested) {
        // Cleared before EndModal, so that a pass run during or after that call does not end the
        // window a second time.
        m_closeRequested = false;
        if (m_services)
            m_services->EndModal(m_closeResult);
    }
    return remaining;
}

} // namespace OV
