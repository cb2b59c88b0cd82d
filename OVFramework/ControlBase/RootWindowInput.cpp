#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/ControlBase/RootWindow.h"

namespace OV {
namespace {

// The client point in the control's own coordinates.
PointT<int32_t> LocalPoint(const LControl& control, const PointT<int32_t>& point) {
    const PointT<int32_t> position = control.GetPositionInRoot().GetRounded();
    return {point.x - position.x, point.y - position.y};
}

// A control that still belongs to a tree: a detached one no longer hears of the pointer.
bool IsAttached(const LControl& control) {
    return control.GetParent() || control.GetRootWindow();
}

} // namespace

// Every call into a control below holds the control: a handler may clear the field it came from, or close it.

bool LRootWindow::TakesInput() const {
    return m_services && m_services->IsActive();
}

void LRootWindow::HideToolTip() {
    if (const RCPtr<LControl> owner = m_toolTipOwner)
        owner->ShowToolTip(false);
}

void LRootWindow::OnMouseButton(int32_t kind, int32_t button, int32_t modifiers,
                                const PointT<int32_t>& point) {
    if (!TakesInput())
        return;
    const RCPtr<LRootWindow> self(this);
    if (point != GetCursorPosition())
        OnMouseMove(point, modifiers);
    HideToolTip();
    if (kind == 0 || kind == 2) {
        RCPtr<LControl> target = m_captureControl;
        PointT<int32_t> local;
        if (target)
            local = LocalPoint(*target, point);
        else
            target = HitTest(point, local, true);
        if (!target)
            return;
        const RCPtr<LMouseButtonParam> param =
            LMouseButtonParam::Create(button, local, modifiers, kind == 2 ? 1 : 0, GetMouseButtons());
        if (kind == 0)
            m_doubleClickButtons &= ~button;
        else
            m_doubleClickButtons |= button;
        target->OnMouseDown(param);
    } else if (kind == 1) {
        const RCPtr<LControl> target = m_captureControl;
        if (!target)
            return;
        const int32_t doubleClick = (m_doubleClickButtons & button) != 0 ? 1 : 0;
        m_doubleClickButtons &= ~button;
        target->OnMouseUp(LMouseButtonParam::Create(button, LocalPoint(*target, point), modifiers,
                                                    doubleClick, GetMouseButtons()));
    }
}

void LRootWindow::OnMouseMove(const PointT<int32_t>& point, int32_t modifiers) {
    if (!TakesInput())
        return;
    const RCPtr<LRootWindow> self(this);
    const RCPtr<LControl> capture = m_captureControl;
    PointT<int32_t> local;
    RCPtr<LControl> target = HitTest(point, local, true);
    if (capture) {
        target = capture;
        local = LocalPoint(*capture, point);
    }
    if (target)
        target->OnMouseMove(LPointWithModifiersParam::Create(local, modifiers));
}

void LRootWindow::OnMouseWheel(const PointT<int32_t>& point, int32_t modifiers, int32_t code) {
    if (!TakesInput() || code < 0 || code > 3)
        return;
    const RCPtr<LRootWindow> self(this);
    HideToolTip();
    RCPtr<LControl> target = m_captureControl;
    if (!target) {
        PointT<int32_t> local;
        target = HitTest(point, local, true);
    }
    if (!target)
        return;
    const RCPtr<LMouseWheelParam> param = LMouseWheelParam::Create(point, modifiers, code);
    const auto deliver = [&](LControl& control) {
        return code < 2 ? control.OnMouseWheel(param) : control.OnMouseHWheel(param);
    };
    if (deliver(*target) != 1)
        return;
    if (const RCPtr<LControl> focus = GetFocusControl())
        deliver(*focus);
}

void LRootWindow::DispatchKey(const RCPtr<LKeyParam>& key) {
    if (!TakesInput() || !key)
        return;
    const RCPtr<LRootWindow> self(this);
    HideToolTip();
    if (const RCPtr<LControl> focus = GetFocusControl())
        focus->OnKeyDown(key);
}

void LRootWindow::RestoreFocus() {
    // The click that activated the window may have placed the focus before the window system tells of the
    // activation (X does so after the press): it stays where the click put it. Asked again, a menu's title
    // would close the menu the click opened.
    if (GetFocusControl())
        return;
    const RCPtr<LRootWindow> self(this);
    const RCPtr<LControl> last = m_lastFocusControl;
    if (last && Holds(*last))
        last->SetFocus(true);
    else if (const RCPtr<LControl> root = m_rootControl)
        root->SetFocus(true);
}

void LRootWindow::LoseFocus() {
    const RCPtr<LRootWindow> self(this);
    SetHoverControl(RCPtr<LControl>());
    if (const RCPtr<LControl> root = m_rootControl) {
        root->SetFocus(true);
        root->OnFocusLost();
    }
}

void LRootWindow::NotifyCaptureLost() {
    if (const RCPtr<LControl> capture = m_captureControl)
        capture->OnCaptureLost();
}

bool LRootWindow::Holds(LControl& control) const {
    return control.GetRootControl()->GetRootWindow().Get() == this;
}

const RCPtr<LControl>& LRootWindow::GetFocusControl() {
    // A focus control that left the tree (a skin change dropped it) is let go, and the controls that still
    // mark the way to it as containing the focus clear the mark: else none of them could pass the focus on.
    if (m_focusControl && !Holds(*m_focusControl)) {
        m_focusControl = nullptr;
        if (const RCPtr<LControl> root = m_rootControl)
            root->OnFocusLost();
    }
    return m_focusControl;
}

void LRootWindow::SetFocusControl(const RCPtr<LControl>& control) {
    m_focusControl = control;
}

void LRootWindow::ClearFocusControl() {
    m_lastFocusControl = m_focusControl;
    m_focusControl = nullptr;
}

OVRESULT LRootWindow::SetCaptureControl(const RCPtr<LControl>& control) {
    if (!control)
        return E_INVALIDARG;
    // A control that takes its own capture again loses nothing: told of a loss, it would drop its press.
    if (const RCPtr<LControl> previous = m_captureControl; previous && previous != control)
        previous->OnCaptureLost();
    m_captureControl = control;
    return S_OK;
}

OVRESULT LRootWindow::ReleaseCaptureControl() {
    m_captureControl = nullptr;
    return S_OK;
}

void LRootWindow::ForgetControl(const LControl& removed) {
    if (LControl::IsWithin(m_lastFocusControl.Get(), removed))
        m_lastFocusControl = nullptr;
    if (LControl::IsWithin(m_hoverControl.Get(), removed))
        m_hoverControl = nullptr;
}

void LRootWindow::SetHoverControl(const RCPtr<LControl>& control) {
    // Only the capture control can be hovered during a capture.
    const RCPtr<LControl> hover =
        !m_captureControl || control == m_captureControl ? control : RCPtr<LControl>();
    if (hover == m_hoverControl)
        return;
    const RCPtr<LRootWindow> self(this);
    const RCPtr<LControl> provider =
        hover && hover != m_captureControl ? LControl::FindToolTipProvider(hover) : RCPtr<LControl>();
    if (provider != m_toolTipOwner) {
        const RCPtr<LControl> oldOwner = m_toolTipOwner;
        m_toolTipOwner = provider;
        if (oldOwner)
            oldOwner->ShowToolTip(false);
        if (provider)
            provider->ShowToolTip(true);
    }
    const RCPtr<LControl> old = m_hoverControl;
    m_hoverControl = hover;
    if (old && IsAttached(*old))
        old->OnMouseLeave();
    // A leave handler that moved the hover elsewhere has had its way.
    if (hover && m_hoverControl == hover)
        hover->OnMouseEnter();
}

void LRootWindow::UpdateHover() {
    const RCPtr<LRootWindow> self(this);
    PointT<int32_t> local;
    HitTest(GetCursorPosition(), local, true);
}

void LRootWindow::CycleFocus(const RCPtr<LKeyParam>& key) {
    if (!key || !TakesInput() || m_services->IsModal())
        return;
    const RCPtr<LRootWindow> self(this);
    const bool backward = (key->key.keyWord & KeyCode::kShift) != 0;
    IApplicationServices& application = GetApplicationServices();
    const int32_t count = application.GetRootWindowCount();
    if (count <= 1) {
        if (const RCPtr<LControl> root = m_rootControl) {
            root->OnFocusLost();
            root->SetFocus(!backward);
        }
        return;
    }
    for (int32_t index = 0; index < count; ++index) {
        if (application.GetRootWindow(index) != this)
            continue;
        const int32_t next = (index + (backward ? count - 1 : 1)) % count;
        LRootWindow* window = application.GetRootWindow(next);
        if (window && window->m_services && !window->m_services->IsActive())
            window->m_services->SetFocus();
        return;
    }
}

uintptr_t LRootWindow::SetCursor(uintptr_t cursor) {
    if (!m_services)
        return 0;
    return m_services->SetCursor(cursor ? cursor : LoadCursorByName(kCursorDefaultArrow));
}

int32_t LRootWindow::GetMouseButtons() {
    if (!m_services)
        return 0;
    if (m_services->IsActive())
        return m_services->GetMouseButtons();
    return static_cast<int32_t>(GetApplicationServices().GetMouseButtons());
}

PointT<int32_t> LRootWindow::GetCursorPosition() {
    if (!m_services)
        return {};
    if (m_services->IsActive())
        return m_services->GetCursorPos();
    PointT<int32_t> screen;
    GetApplicationServices().GetCursorPos(screen);
    return m_services->ScreenToClient(screen);
}

void LRootWindow::NotifyTextInputFocus(bool hasTextInput, const RCPtr<LControl>&) {
    if (m_services)
        m_services->SetTextInputFocus(hasTextInput);
}

} // namespace OV
