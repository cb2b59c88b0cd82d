/*
 * Translates window messages into calls on the target, keeping the capture, the held buttons and
 * the last pointer position on the way. Handle looks for a button message first, then sorts the
 * rest to the key, move, wheel and capture handlers. The mouse handlers store the pointer position
 * before calling the target, so that GetCursorPos asked during the call gives the point of the
 * message being handled.
 */
#include "OVFramework/Window/WindowInput.h"

#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/System/KeyCode.h"

#include "Platform/Shell/KeyState.h"
#include "Platform/Window/VirtualKeys.h"

namespace OV {

namespace {

using namespace Platform::Window;

constexpr int32_t kLeft = LMouseButtonParam::kLeft;
constexpr int32_t kMiddle = LMouseButtonParam::kMiddle;
constexpr int32_t kRight = LMouseButtonParam::kRight;

// The button messages: kind 0 press, 1 release, 2 double click; the button.
struct ButtonMessage {
    uint32_t id;
    int32_t kind;
    int32_t button;
};
constexpr ButtonMessage kButtonMessages[] = {
    {WM_LBUTTONDOWN, 0, kLeft},   {WM_LBUTTONUP, 1, kLeft},   {WM_LBUTTONDBLCLK, 2, kLeft},
    {WM_MBUTTONDOWN, 0, kMiddle}, {WM_MBUTTONUP, 1, kMiddle}, {WM_MBUTTONDBLCLK, 2, kMiddle},
    {WM_RBUTTONDOWN, 0, kRight},  {WM_RBUTTONUP, 1, kRight},  {WM_RBUTTONDBLCLK, 2, kRight},
};

bool IsDown(uint8_t virtualKey) {
    return Platform::Shell::GetKeyState(virtualKey).down;
}

// The modifiers of a mouse message: Ctrl and Shift from its flags, Alt from the key states.
int32_t MouseModifiers(const Message& message) {
    // A mouse message's wParam has no flag for Alt, which is why the key state is asked.
    return static_cast<int32_t>(((message.wParam & MK_CONTROL) ? KeyCode::kCtrlFlag : 0) |
                                ((message.wParam & MK_SHIFT) ? KeyCode::kShiftFlag : 0) |
                                (IsDown(VK_MENU) ? KeyCode::kAltFlag : 0));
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
    // Under capture the buttons tallied from the window's own messages are used, so the answer
    // fits the message being handled even where the key states differ.
    if (HasCapture())
        return m_heldButtons;
    return (IsDown(VK_LBUTTON) ? kLeft : 0) | (IsDown(VK_MBUTTON) ? kMiddle : 0) |
           (IsDown(VK_RBUTTON) ? kRight : 0);
}

bool WindowInput::IsOverClient(const PointT<int32_t>& point) const {
    const Rect client = m_loop.GetSystem().GetClientArea(m_window);
    // The right and bottom edges are outside: in a client area 200 wide, x 199 is over it and 200
    // is not.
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
        // The count goes up on each press, even when a hovering pointer already gave the window
        // the capture; a press with the count above 0 asks for no capture.
        if (m_pressCount++ == 0 && !HasCapture())
            m_loop.SetCapture(m_window);
        m_target.OnMouseButton(kind, button, modifiers, point);
        return;
    }
    // With left (1) and right (4) held the value is 5; letting go of left leaves 4.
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
        // While a button is down the capture stays even outside the client area, so a drag keeps
        // reaching the target.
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
    // The accumulator may answer nothing for a message; then the target is not called and the last
    // point stays as it was.
    const std::optional<WheelCode> code = wheel.Add(HighWord(static_cast<int64_t>(message.wParam)));
    if (!code)
        return;
    const Rect client = m_loop.GetSystem().GetClientArea(m_window);
    const PointT<int32_t> screen = PointOf(message);
    // Wheel messages carry screen coordinates, unlike the other mouse messages: screen x 150 with
    // the client area at 100 becomes 50.
    m_lastPoint = {screen.x - client.x, screen.y - client.y};
    m_target.OnMouseWheel(m_lastPoint, MouseModifiers(message), static_cast<int32_t>(*code));
}

void WindowInput::OnKey(const Message& message) {
    if (const std::optional<FoldedKey> key = FoldKeyMessage(message, &IsDown))
        m_target.DispatchKey(*key);
}

void WindowInput::OnCaptureChanged(const Message& message) {
    // lParam names the window gaining the capture; when it is this one, nothing was lost.
    if (static_cast<WindowId>(message.lParam) == m_window)
        return;
    m_pressCount = 0;
    m_target.NotifyCaptureLost();
}

} // namespace OV
