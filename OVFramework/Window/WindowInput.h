#pragma once

#include "OVFramework/Utilities/Graphics/PointT.h"
#include "Platform/Window/KeyFolding.h"
#include "Platform/Window/MessageLoop.h"
#include "Platform/Window/WheelAccumulator.h"

#include <cstdint>

namespace OV {

// The input half of an OS window: it turns the window's key, character, button, move and wheel messages into
// the root window's input calls, with Windows' capture rules: the window holds the capture from the first
// press until the last release, and also while the pointer hovers over its client area when it is active, so
// that the hovered control hears of the pointer's leaving. The pointer and buttons it answers are those of
// the message being handled. UI thread only.
class WindowInput {
public:
    // What the input reaches: the root window's input operations, and the window's focus.
    class Target {
    public:
        // kind 0 press, 1 release, 2 double click; button 1 left, 2 middle, 4 right; modifiers 0x01 Ctrl,
        // 0x08 Shift, 0x40 Alt; points in client coordinates.
        virtual void OnMouseButton(int32_t kind, int32_t button, int32_t modifiers,
                                   const PointT<int32_t>& point) = 0;
        virtual void OnMouseMove(const PointT<int32_t>& point, int32_t modifiers) = 0;
        virtual void OnMouseWheel(const PointT<int32_t>& point, int32_t modifiers, int32_t code) = 0;
        virtual void DispatchKey(const Platform::Window::FoldedKey& key) = 0;
        virtual void NotifyCaptureLost() = 0;
        // Whether a control of the root window has the focus; a press without one focuses the window.
        virtual bool HasFocusControl() = 0;
        virtual void TakeFocus() = 0;

    protected:
        ~Target() = default;
    };

    WindowInput(Platform::Window::MessageLoop& loop, Target& target) : m_loop(loop), m_target(target) {}

    // The window the input belongs to, once it exists.
    void SetWindow(Platform::Window::WindowId window) { m_window = window; }

    // Handles a key, character, mouse or capture message; false for any other.
    bool Handle(const Platform::Window::Message& message);
    // The focus went elsewhere: a capture the window holds is given up.
    void ReleaseCapture();

    // While the window holds the capture, the last pointer position and the buttons held as its input told
    // them; otherwise the last position the input told and the buttons of the key states.
    PointT<int32_t> GetCursorPos() const { return m_lastPoint; }
    int32_t GetMouseButtons() const;

private:
    bool HasCapture() const { return m_window != 0 && m_loop.GetCapture() == m_window; }
    bool IsOverClient(const PointT<int32_t>& point) const;
    void OnButton(int32_t kind, int32_t button, const Platform::Window::Message& message);
    void OnMove(const Platform::Window::Message& message);
    void OnWheel(const Platform::Window::Message& message, Platform::Window::WheelAccumulator& wheel);
    void OnKey(const Platform::Window::Message& message);
    void OnCaptureChanged(const Platform::Window::Message& message);

    Platform::Window::MessageLoop& m_loop;
    Target& m_target;
    Platform::Window::WindowId m_window = 0;
    int32_t m_pressCount = 0;
    int32_t m_heldButtons = 0;
    PointT<int32_t> m_lastPoint{};
    Platform::Window::WheelAccumulator m_vertical{false};
    Platform::Window::WheelAccumulator m_horizontal{true};
};

} // namespace OV
