#include "OVFramework/Window/WindowInput.h"

#include "Platform/Shell/KeyState.h"
#include "Platform/Window/VirtualKeys.h"

namespace OV {

namespace {

using namespace Platform::Window;

constexpr int32_t kModifierCtrl = 0x01;
constexpr int32_t kModifierShift = 0x08;
constexpr int32_t kModifierAlt = 0x40;

// The button messages: kind 0 press, 1 release, 2 double click; button 1 left, 2 middle, 4 right.
struct ButtonMessage {
    uint32_t id;
    int32_t kind;
    int32_t button;
};
constexpr ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, 0, 1}, {WM_LBUTTONUP, 1, 1}, {WM_LBUTTONDBLCLK, 2, 1},
    {WM_MBUTTONDOWN, 0, 2}, {WM_MBUTTONUP, 1, 2}, {WM_MBUTTONDBLCLK, 2, 2},
    {WM_RBUTTONDOWN, 0, 4}, {WM_RBUTTONUP, 1, 4}, {WM_RBUTTONDBLCLK, 2, 4},
};

bool IsDown(uint8_t virtualKey) {
    return Platform::Shell::GetKeyState(virtualKey).down;
}

// The modifiers of a mouse message: Ctrl and Shift from its flags, Alt from the key states.
int32_t MouseModifiers(const Message& message) {
    return ((message.wParam & MK_CONTROL) ? kModifierCtrl : 0) |
           ((message.wParam & MK_SHIFT) ? kModifierShift : 0) | (IsDown(VK_MENU) ? kModifierAlt : 0);
}

PointT<int32_t> PointOf(const Message& message) {
    return {LowWord(message.lParam), HighWord(message.lParam)};
}

} // namespace

bool WindowInput::Handle(const Message& message) {
    for (const ButtonMessage& row : kButtonMessages) {
        if (row.id == message.id) {
            OnButton(row.kind, row.button, message);
            return true;
        }
    }
    switch (message.id) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
        OnKey(message);
        return true;
    case WM_MOUSEMOVE:
        OnMove(message);
        return true;
    case WM_MOUSEWHEEL:
        OnWheel(message, m_vertical);
        return true;
    case WM_MOUSEHWHEEL:
        OnWheel(message, m_horizontal);
        return true;
    case WM_CAPTURECHANGED:
        OnCaptureChanged(message);
        return true;
    default:
        return false;
    }
}

void WindowInput::ReleaseCapture() {
    if (HasCapture())
        m_loop.ReleaseCapture();
}

int32_t WindowInput::GetMouseButtons() const {
    if (HasCapture())
        return m_heldButtons;
    return (IsDown(VK_LBUTTON) ? 1 : 0) | (IsDown(VK_MBUTTON) ? 2 : 0) | (IsDown(VK_RBUTTON) ? 4 : 0);
}

bool WindowInput::IsOverClient(const PointT<int32_t>& point) const {
    const Rect client = m_loop.GetSystem().GetClientArea(m_window);
    return point.x >= 0 && point.y >= 0 && point.x < client.width && point.y < client.height;
}

void WindowInput::OnButton(int32_t kind, int32_t button, const Message& message) {
    const PointT<int32_t> point = PointOf(message);
    m_lastPoint = point;
    const int32_t modifiers = MouseModifiers(message);
    if (kind != 1) {
        if (!m_target.HasFocusControl())
            m_target.TakeFocus();
        m_heldButtons |= button;
        if (m_pressCount++ == 0 && !HasCapture())
            m_loop.SetCapture(m_window);
        m_target.OnMouseButton(kind, button, modifiers, point);
        return;
    }
    m_heldButtons &= ~button;
    // The last button let go outside the window ends the press there: the release still reaches the root
    // window, then the capture goes.
    const bool buttonsDown = (message.wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) != 0;
    if (!IsOverClient(point) && !buttonsDown && m_pressCount != 0) {
        m_pressCount = 0;
        m_target.OnMouseButton(1, button, modifiers, point);
        ReleaseCapture();
        return;
    }
    m_target.OnMouseButton(1, button, modifiers, point);
}

void WindowInput::OnMove(const Message& message) {
    const PointT<int32_t> point = PointOf(message);
    const bool buttonsDown = (message.wParam & (MK_LBUTTON | MK_MBUTTON | MK_RBUTTON)) != 0;
    if (HasCapture()) {
        if (!buttonsDown && !IsOverClient(point))
            ReleaseCapture();
    } else if (IsOverClient(point) && m_loop.GetSystem().HasFocus(m_window)) {
        // An active window holds the capture while the pointer hovers over it.
        m_loop.SetCapture(m_window);
    }
    m_lastPoint = point;
    m_target.OnMouseMove(point, MouseModifiers(message));
}

void WindowInput::OnWheel(const Message& message, WheelAccumulator& wheel) {
    const std::optional<WheelCode> code = wheel.Add(HighWord(static_cast<int64_t>(message.wParam)));
    if (!code)
        return;
    const Rect client = m_loop.GetSystem().GetClientArea(m_window);
    const PointT<int32_t> screen = PointOf(message);
    m_lastPoint = {screen.x - client.x, screen.y - client.y};
    m_target.OnMouseWheel(m_lastPoint, MouseModifiers(message), static_cast<int32_t>(*code));
}

void WindowInput::OnKey(const Message& message) {
    if (const std::optional<FoldedKey> key = FoldKeyMessage(message, &IsDown))
        m_target.DispatchKey(*key);
}

void WindowInput::OnCaptureChanged(const Message& message) {
    if (static_cast<WindowId>(message.lParam) == m_window)
        return;
    m_pressCount = 0;
    m_target.NotifyCaptureLost();
}

} // namespace OV
