#pragma once

#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/ControlBase/WindowOSServices.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/Window/WindowApplication.h"
#include "OVFramework/Window/WindowInput.h"
#include "OVFramework/Window/WindowPlacement.h"
#include "Platform/Window/MessageLoop.h"

#include <memory>

namespace OV {

// A top-level window of the window system holding one root window: it turns the window's messages into calls
// on the root window, paints it through its renderer and offers it the window's services. Made with new; it
// deletes itself when the window closes (WM_CLOSE, or the end of a window that runs no modal loop) or when
// its modal loop ends; otherwise its maker deletes it. UI thread only.
class OSWindow final : public IWindowOSServices,
                       private Platform::Window::MessageHandler,
                       private WindowInput::Target {
public:
    OSWindow(IWindowApplication& application, Platform::Window::MessageLoop& loop);
    // The root window lets go of the services first, so that a root window held past this one is safe; then
    // it leaves the application's list, and a window still there is destroyed.
    ~OSWindow();
    OSWindow(const OSWindow&) = delete;
    OSWindow& operator=(const OSWindow&) = delete;

    // Makes the (unmapped) window; false when the window system cannot.
    bool Create(const Platform::Window::WindowDescription& description);
    // Keeps the renderer, makes the render context for the client area and the root window, which joins the
    // application's list; 0.
    OVRESULT AttachRenderer(const RCPtr<LRenderer>& renderer);
    // A renderer of the type, the 33 ms timer 1 that brings the idle periods, then AttachRenderer.
    OVRESULT CreateRenderer(int32_t type);
    // Starts or stops that timer (a window made without it gets it); nothing once the window is gone. Its
    // first beat comes a period after the loop's last idle pass, or at once when that is longer ago.
    void SetIdleTimerRunning(bool running);
    // Gives the window the program's icon resource in the sizes the program carries ("ICON" resources
    // "<icon>_16" and "<icon>_32", PNG); none where it carries none.
    void SetIcon(uintptr_t icon);
    // Shows the window normally or hides it.
    void ShowWindow(bool show);
    // Keeps the placement when this is the application's first root window and has no owner, then destroys
    // the window once; later calls do nothing.
    void DestroyWindow();
    // A later start of the program handed its command line over: the window is restored, raised and
    // activated, or an open dialog is raised above it and activated instead, and the application gets the
    // text while the window is enabled.
    void TakeHandOver(const UTF8String& commandLine);

    // The window with its frame, in root coordinates; setting it moves the client area with it.
    RectT<int32_t> GetWindowRect();
    void SetWindowRect(const RectT<int32_t>& rect);
    bool IsMinimized() const;

    const RCPtr<LRootWindow>& GetRootWindow() const { return m_rootWindow; }
    Platform::Window::WindowId GetWindowId() const { return m_window; }

    OVRESULT SetTitle(const WString& text) override;
    void InvalidateAll() override;
    OVRESULT InvalidateRect(const RectT<int32_t>& rect) override;
    void GetClientRect(RectT<int32_t>& rect) override;
    PointT<int32_t> ScreenToClient(const PointT<int32_t>& point) override;
    PointT<int32_t> ClientToScreen(const PointT<int32_t>& point) override;
    OVRESULT SetClientRect(const RectT<int32_t>& rect) override;
    bool Show(int32_t showCommand) override;
    OVRESULT RedrawNow() override;
    OVRESULT BringToTop() override;
    OVRESULT SetTopMost(bool topMost) override;
    OVRESULT EndModal(int32_t result) override;
    int32_t RunModalLoop() override;
    bool IsModal() override { return m_modal; }
    bool IsActive() override;
    bool HasFocus() override;
    OVRESULT SetFocus() override;
    // One current cursor for the whole process, shown over this window; answers the one before.
    uintptr_t SetCursor(uintptr_t cursor) override;
    // As of the input message being handled (WindowInput).
    PointT<int32_t> GetCursorPos() override;
    int32_t GetMouseButtons() override;
    uintptr_t GetHWND() override { return static_cast<uintptr_t>(m_window); }
    void SetTextInputFocus(bool) override {}

private:
    void OnMessage(const Platform::Window::Message& message) override;
    void OnMouseButton(int32_t kind, int32_t button, int32_t modifiers,
                       const PointT<int32_t>& point) override;
    void OnMouseMove(const PointT<int32_t>& point, int32_t modifiers) override;
    void OnMouseWheel(const PointT<int32_t>& point, int32_t modifiers, int32_t code) override;
    void DispatchKey(const Platform::Window::FoldedKey& key) override;
    void NotifyCaptureLost() override;
    bool HasFocusControl() override;
    void TakeFocus() override;
    void Paint();
    // A resizable window's limits follow its root control's layout (ConstrainSize), which every change of
    // the layout or the skin repaints.
    void RenewSizeLimits();
    void OnSize(int32_t width, int32_t height);
    void OnMove();
    void OnSystemClose();
    bool IsFirstRootWindow();
    // The idle pass of a modal loop: at most three per idle period.
    bool KickIdle(int count);
    Platform::Window::WindowSystem& System() { return m_loop.GetSystem(); }

    IWindowApplication& m_application;
    Platform::Window::MessageLoop& m_loop;
    Platform::Window::WindowId m_window = 0;
    Platform::Window::WindowId m_owner = 0;
    // What the render context presents to; none where the window system draws nowhere.
    std::unique_ptr<Platform::Graphics::Presenter> m_presenter;
    WindowInput m_input;
    RCPtr<LRootWindow> m_rootWindow;
    RCPtr<LRenderer> m_renderer;
    RCPtr<LRenderContextInfo> m_renderContext;
    bool m_modal = false;
    bool m_idleTimerRunning = false;
    bool m_offWorkArea = false;
    bool m_resizable = false;
    // The limits the window system was told last.
    Platform::Window::SizeLimits m_sizeLimits;
};

} // namespace OV
