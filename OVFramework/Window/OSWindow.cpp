/*
 * Ties one window of the window system to one root window, in both directions. Messages from the
 * loop go first to the input helper, then through the switch in OnMessage, while the root window's
 * requests come back as calls on the window system. Create has to succeed before a renderer is
 * attached, and until the root window exists messages are dropped. A window id of 0 marks a window
 * that is gone, which many calls test first. WM_CLOSE, RunModalLoop and EndModal outside a modal
 * loop finish with delete this, so nothing may use the object afterwards.
 */
#include "OVFramework/Window/OSWindow.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Notification/NotificationCenter.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "Platform/Graphics/Png.h"
#include "Platform/Graphics/WindowPresenter.h"
#include "Platform/Shell/Resource.h"
#include "Platform/Window/CurrentCursor.h"
#include "Platform/Window/WindowStyle.h"

#include <string>

namespace OV {

namespace {

using namespace Platform::Window;

constexpr uint32_t kIdleTimer = 1;
// In milliseconds, so about 30 beats a second.
constexpr uint32_t kIdlePeriod = 33;

Rect ToPlatform(const RectT<int32_t>& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// Shared edges count as inside. The sums are made in 64 bits because a position plus a size can
// exceed int32_t, which would be undefined behaviour.
bool Contains(const RectT<int32_t>& outer, const RectT<int32_t>& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           int64_t{inner.x} + inner.width <= int64_t{outer.x} + outer.width &&
           int64_t{inner.y} + inner.height <= int64_t{outer.y} + outer.height;
}

} // namespace

OSWindow::OSWindow(IWindowApplication& application, MessageLoop& loop)
    : m_application(application), m_loop(loop), m_input(loop, *this) {}

// Deleting the object without DestroyWindow stores no placement. The context goes before the
// presenter, whose raw pointer it was given, and both go before the window they draw on. After
// DestroyWindow the id is already 0, so the window is not destroyed a second time.
OSWindow::~OSWindow() {
    if (m_rootWindow) {
        m_rootWindow->DetachServices();
        m_application.RemoveRootWindow(m_rootWindow);
    }
    m_application.OnWindowDeleted(*this);
    m_renderContext = nullptr;
    m_presenter = nullptr;
    if (m_window != 0)
        m_loop.DestroyWindow(m_window);
    m_renderer = nullptr;
    m_rootWindow = nullptr;
}

// On failure the id stays 0 and the object still belongs to the caller. The input helper learns
// the id before AddWindow registers this object as the handler, so it is ready for the first
// message.
bool OSWindow::Create(const WindowDescription& description) {
    m_window = System().CreateWindow(description);
    if (m_window == 0)
        return false;
    m_owner = description.owner;
    m_resizable = IsResizable(description.style);
    m_input.SetWindow(m_window);
    m_loop.AddWindow(m_window, *this);
    return true;
}

OVRESULT OSWindow::AttachRenderer(const RCPtr<LRenderer>& renderer) {
    m_renderer = renderer;
    // Starts as zeros because GetClientRect leaves its argument untouched when the window is gone.
    RectT<int32_t> client{};
    GetClientRect(client);
    const DrawingTarget target = System().GetDrawingTarget(m_window);
    if (target.display)
        m_presenter = std::make_unique<Platform::Graphics::WindowPresenter>(target.display, target.drawable,
                                                                            target.visual);
    m_renderer->InitRenderContextInfo(client, m_presenter.get(), 0, m_renderContext);
    // Set only after the render context is made. From here on OnMessage stops dropping messages,
    // and the root window can call back through this object.
    m_rootWindow = LRootWindow::Create(renderer, this);
    m_application.AddRootWindow(m_rootWindow);
    return S_OK;
}

OVRESULT OSWindow::CreateRenderer(int32_t type) {
    RectT<int32_t> client{};
    GetClientRect(client);
    const RCPtr<LRenderer> renderer = LRenderer::Create(type, client, nullptr);
    SetIdleTimerRunning(true);
    return AttachRenderer(renderer);
}

void OSWindow::SetIdleTimerRunning(bool running) {
    // Asking for the state already in force returns here, so a running timer keeps its rhythm
    // instead of being started anew.
    if (m_window == 0 || running == m_idleTimerRunning)
        return;
    m_idleTimerRunning = running;
    if (!running) {
        m_loop.KillTimer(m_window, kIdleTimer);
        return;
    }
    // The first beat keeps a period's distance to the last pass: work that comes in a burst, a post from
    // another thread each, gets one pass a period. Work that comes long after the last pass gets one at once.
    const uint32_t since = m_loop.TimeSinceIdle();
    // With a last pass 10 ms ago the first beat comes after 23 ms; with one 50 ms ago the delay is
    // 0. The comparison also keeps the unsigned subtraction from wrapping.
    m_loop.SetTimer(m_window, kIdleTimer, kIdlePeriod, since < kIdlePeriod ? kIdlePeriod - since : 0);
}

void OSWindow::SetIcon(uintptr_t icon) {
    std::vector<std::unique_ptr<Platform::Graphics::Image>> images;
    for (const char* size : {"_16", "_32"}) {
        const auto bytes = Platform::Shell::FindResource("ICON", std::to_string(icon) + size);
        if (bytes)
            if (std::unique_ptr<Platform::Graphics::Image> image = Platform::Graphics::DecodePng(*bytes))
                images.push_back(std::move(image));
    }
    // A size that is missing or does not decode is skipped. With none left the window system is
    // not called, so the icon stays as it was.
    if (images.empty())
        return;
    // These pointers borrow from images, which has to live until SetIcons returns.
    std::vector<const Platform::Graphics::Image*> icons;
    for (const auto& image : images)
        icons.push_back(image.get());
    System().SetIcons(m_window, icons);
}

void OSWindow::ShowWindow(bool show) {
    Show(show ? SW_SHOWNORMAL : SW_HIDE);
}

void OSWindow::DestroyWindow() {
    if (m_window == 0)
        return;
    // Without a display, or with a window the window system no longer knows (no area), there is no true
    // placement left to keep: an empty one would open the next run's window at no size.
    if (m_owner == 0 && IsFirstRootWindow() && !System().IsGone() &&
        System().GetClientArea(m_window).width > 0) {
        WindowPlacement placement;
        placement.showCommand = IsMinimized() ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
        placement.normal = GetWindowRect();
        m_application.StoreWindowPlacement(placement.ToBytes());
    }
    // What drew on the window goes before it: nothing is painted on a window that is gone.
    m_renderContext = nullptr;
    m_presenter = nullptr;
    const WindowId window = m_window;
    // Cleared before the loop destroys the window, so that a nested call to this method, or the
    // destructor later, finds 0 and does not destroy it again.
    m_window = 0;
    m_loop.DestroyWindow(window);
}

void OSWindow::TakeHandOver(const UTF8String& commandLine) {
    if (m_window == 0)
        return;
    if (IsMinimized())
        Show(SW_RESTORE);
    BringToTop();
    // An open dialog keeps the window disabled: it goes above the window, as the one to answer first.
    if (!m_loop.BringDialogsToTop())
        SetFocus();
    WString text;
    // While a dialog keeps the window disabled the text is dropped, not queued, and so is text
    // that fails to convert. The window has been raised in either case.
    if (m_loop.IsEnabled(m_window) &&
        Succeeded(ConvertUTF8ToUTF16(text, commandLine.GetBuffer(), commandLine.GetLength())))
        m_application.OnCopyData(text);
}

// A client area at 105,130 of 800 x 600 with a frame of 5 left, 5 right, 30 top and 5 bottom gives
// 100,100 and 810 x 635. SetWindowRect does the reverse with the frame as it is at that moment.
RectT<int32_t> OSWindow::GetWindowRect() {
    const Rect client = System().GetClientArea(m_window);
    const FrameExtents frame = System().GetFrameExtents(m_window);
    return {client.x - frame.left, client.y - frame.top, client.width + frame.left + frame.right,
            client.height + frame.top + frame.bottom};
}

void OSWindow::SetWindowRect(const RectT<int32_t>& rect) {
    const FrameExtents frame = System().GetFrameExtents(m_window);
    System().SetClientArea(m_window,
                           {rect.x + frame.left, rect.y + frame.top, rect.width - frame.left - frame.right,
                            rect.height - frame.top - frame.bottom});
}

bool OSWindow::IsMinimized() const {
    return m_loop.GetSystem().IsMinimized(m_window);
}

OVRESULT OSWindow::SetTitle(const WString& text) {
    if (m_window == 0)
        return E_FAIL;
    System().SetTitle(m_window, text.ToUTF8().GetBuffer());
    return S_OK;
}

void OSWindow::InvalidateAll() {
    const Rect client = System().GetClientArea(m_window);
    // Invalid areas are in client coordinates, so the origin is 0,0 and not the position of the
    // client area on the screen.
    m_loop.Invalidate(m_window, {0, 0, client.width, client.height});
}

OVRESULT OSWindow::InvalidateRect(const RectT<int32_t>& rect) {
    m_loop.Invalidate(m_window, ToPlatform(rect));
    return S_OK;
}

// Leaves the rectangle unchanged when the window or the display is gone, so callers should
// initialize it.
void OSWindow::GetClientRect(RectT<int32_t>& rect) {
    if (m_window == 0 || System().IsGone())
        return;
    const Rect client = System().GetClientArea(m_window);
    rect = {0, 0, client.width, client.height};
}

// With the client area at 105,130 the screen point 150,200 becomes 45,70; ClientToScreen adds the
// same offset back.
PointT<int32_t> OSWindow::ScreenToClient(const PointT<int32_t>& point) {
    const Rect client = System().GetClientArea(m_window);
    return {point.x - client.x, point.y - client.y};
}

PointT<int32_t> OSWindow::ClientToScreen(const PointT<int32_t>& point) {
    const Rect client = System().GetClientArea(m_window);
    return {point.x + client.x, point.y + client.y};
}

OVRESULT OSWindow::SetClientRect(const RectT<int32_t>& rect) {
    System().SetClientArea(m_window, ToPlatform(rect));
    return S_OK;
}

bool OSWindow::Show(int32_t showCommand) {
    return System().Show(m_window, showCommand);
}

OVRESULT OSWindow::RedrawNow() {
    if (m_window == 0 || System().IsGone())
        return E_FAIL;
    InvalidateAll();
    // Paints within this call, without waiting for the loop to deliver WM_PAINT.
    m_loop.PaintNow(m_window);
    return S_OK;
}

OVRESULT OSWindow::BringToTop() {
    if (m_window == 0)
        return E_FAIL;
    System().BringToTop(m_window);
    return S_OK;
}

OVRESULT OSWindow::SetTopMost(bool topMost) {
    if (m_window == 0)
        return E_FAIL;
    System().SetTopMost(m_window, topMost);
    return S_OK;
}

// In a modal loop this only ends the loop, and the object lives on until RunModalLoop destroys and
// deletes it. Outside one the object is gone when this returns, so the caller may not touch it
// again.
OVRESULT OSWindow::EndModal(int32_t result) {
    if (m_modal) {
        m_modal = false;
        m_loop.EndModal(m_window, result);
        return S_OK;
    }
    DestroyWindow();
    delete this;
    return S_OK;
}

int32_t OSWindow::RunModalLoop() {
    m_modal = true;
    if (!System().IsVisible(m_window))
        Show(SW_SHOW);
    const bool wasActive = IsActive();
    // The loop's result is held in a local because the object is deleted before it is returned.
    // The callback captures this, which is valid for as long as the loop runs.
    const int32_t result = m_loop.RunModal(m_window, m_owner, [this](int count) { return KickIdle(count); });
    m_modal = false;
    if (wasActive && m_owner != 0)
        System().SetFocus(m_owner);
    DestroyWindow();
    delete this;
    return result;
}

bool OSWindow::KickIdle(int count) {
    // Counts 0, 1 and 2 each run a pass, the first with true. The pass at count 2 answers false
    // whatever it did, which caps a period at three even if notifications keep posting new ones.
    return m_application.ProcessNotifications(count == 0) && count < 2;
}

// Without a window manager "active" is the window that has the keyboard focus.
bool OSWindow::IsActive() {
    return HasFocus();
}

bool OSWindow::HasFocus() {
    return System().HasFocus(m_window);
}

OVRESULT OSWindow::SetFocus() {
    if (m_window == 0)
        return E_FAIL;
    System().SetFocus(m_window);
    return S_OK;
}

uintptr_t OSWindow::SetCursor(uintptr_t cursor) {
    return Platform::Window::SetCurrentCursor(System(), m_window, cursor);
}

PointT<int32_t> OSWindow::GetCursorPos() {
    return m_input.GetCursorPos();
}

int32_t OSWindow::GetMouseButtons() {
    return m_input.GetMouseButtons();
}

// This and the other input callbacks use the root window without a null test, relying on OnMessage
// to pass messages to the input helper only once it exists.
void OSWindow::OnMouseButton(int32_t kind, int32_t button, int32_t modifiers, const PointT<int32_t>& point) {
    m_rootWindow->OnMouseButton(kind, button, modifiers, point);
}

void OSWindow::OnMouseMove(const PointT<int32_t>& point, int32_t modifiers) {
    m_rootWindow->OnMouseMove(point, modifiers);
}

void OSWindow::OnMouseWheel(const PointT<int32_t>& point, int32_t modifiers, int32_t code) {
    m_rootWindow->OnMouseWheel(point, modifiers, code);
}

// Every key of the window stays inside the control that handles Tab.
void OSWindow::DispatchKey(const FoldedKey& key) {
    m_rootWindow->DispatchKey(LKeyParam::Create(key.keyWord, key.sideModifiers, key.keyData, 1));
}

void OSWindow::NotifyCaptureLost() {
    m_rootWindow->NotifyCaptureLost();
}

bool OSWindow::HasFocusControl() {
    return m_rootWindow->GetFocusControl() != nullptr;
}

void OSWindow::TakeFocus() {
    SetFocus();
}

bool OSWindow::IsFirstRootWindow() {
    // False before the root window is attached. The answer decides both whether a placement is
    // stored and whether a system close becomes an exit request.
    return m_rootWindow && m_application.GetRootWindow(0) == m_rootWindow.Get();
}

void OSWindow::OnMessage(const Message& message) {
    // Before the root window exists a message gets only what the window system does by itself.
    if (!m_rootWindow || m_input.Handle(message))
        return;
    switch (message.id) {
    case WM_PAINT:
        Paint();
        break;
    case WM_SETFOCUS:
        m_rootWindow->RestoreFocus();
        break;
    case WM_KILLFOCUS:
        // A mouse capture is released before the focus leaves, while the focused control is still
        // in place.
        m_input.ReleaseCapture();
        m_rootWindow->LoseFocus();
        break;
    case WM_SIZE:
        OnSize(LowWord(message.lParam), HighWord(message.lParam));
        break;
    case WM_MOVE:
        OnMove();
        break;
    case WM_CLOSE:
        // The window goes once: a second destroy would fail on the X server.
        DestroyWindow();
        // The last access to the object; the code after the switch must stay free of member use.
        delete this;
        break;
    case WM_SYSCOMMAND:
        if (message.wParam == SC_CLOSE)
            OnSystemClose();
        break;
    case WM_DISPLAYCHANGE:
        InvalidateAll();
        break;
    case WM_DESTROYCLIPBOARD:
        // Another program took the clipboard: the content the program held is dropped.
        if (const RCPtr<LClipboard> clipboard = GetApplicationServices().GetClipboard())
            clipboard->SetContent(nullptr);
        break;
    default:
        break;
    }
}

void OSWindow::Paint() {
    const Rect update = m_loop.TakeUpdateRect(m_window);
    // A window whose display went away draws nothing more.
    if (System().IsGone() || !m_renderContext)
        return;
    RectRegion collected;
    m_rootWindow->CollectDirtyRegion(collected);
    RectRegion& region = m_renderContext->GetDirtyRegion();
    // The context's region is rebuilt for each paint from what the root window collected plus the
    // area the window system reported, so nothing of the last frame carries over.
    region.Clear();
    region.AppendRegion(collected);
    if (!update.IsEmpty())
        region.AddRect(update.x, update.y, update.x + update.width, update.y + update.height);
    m_renderer->RenderStart(m_renderContext);
    const RectT<int32_t>& whole = m_renderContext->GetRect();
    RectRegion::Rect bounds{};
    // The root window is asked to paint the reported area only when the region is one rectangle
    // covering the whole context, such as 0,0 to 800,600. For a smaller exposure it paints just
    // what it collected, while the context's region still includes the exposed part.
    const bool full = region.GetCount() == 1 && region.GetBounds(bounds) && bounds.left == 0 &&
                      bounds.top == 0 && bounds.right == whole.width && bounds.bottom == whole.height;
    m_rootWindow->PaintRegion(full ? region : collected);
    m_renderer->RenderFinish(m_renderContext);
    RenewSizeLimits();
}

void OSWindow::RenewSizeLimits() {
    if (!m_resizable)
        return;
    // The least size is what the smallest one grows to, the largest what a size beyond any screen shrinks to.
    constexpr int32_t kBeyondAnyScreen = 32767;
    int32_t minWidth = 1;
    int32_t minHeight = 1;
    int32_t maxWidth = kBeyondAnyScreen;
    int32_t maxHeight = kBeyondAnyScreen;
    // If either query fails, the limits told last stay in force.
    if (Failed(m_rootWindow->ConstrainSize(minWidth, minHeight)) ||
        Failed(m_rootWindow->ConstrainSize(maxWidth, maxHeight)))
        return;
    // A side still at 32767 was not held back by the layout and is passed as 0. If 1 x 1 grows to
    // 400 x 300 and only the width shrinks, to 900, the limits are 400, 300, 900, 0.
    const SizeLimits limits{minWidth, minHeight, maxWidth < kBeyondAnyScreen ? maxWidth : 0,
                            maxHeight < kBeyondAnyScreen ? maxHeight : 0};
    // This runs after each paint, so unchanged limits are not sent again.
    if (limits == m_sizeLimits)
        return;
    m_sizeLimits = limits;
    System().SetSizeLimits(m_window, limits);
}

void OSWindow::OnSize(int32_t width, int32_t height) {
    // A minimized window keeps its last layout; only the render context follows the message.
    if (!IsMinimized()) {
        // A size beyond the limits that came all the same (a window manager that ignores them): the window is
        // asked for the nearest size the limits allow, which the root control takes at once.
        int32_t allowedWidth = width;
        int32_t allowedHeight = height;
        // A result of 1 is taken to mean that the size was changed. If 300 x 200 arrives and the
        // least size is 400 x 300, the window is asked for 400 x 300 and the root window is laid
        // out at that, while the invalid area and the render context keep the real 300 x 200.
        if (m_resizable && m_rootWindow->ConstrainSize(allowedWidth, allowedHeight) == 1) {
            const Rect client = System().GetClientArea(m_window);
            System().SetClientArea(m_window, {client.x, client.y, allowedWidth, allowedHeight});
        }
        m_rootWindow->OnWindowSize(allowedWidth, allowedHeight);
        m_rootWindow->InvalidateRect({0, 0, width, height});
    }
    if (m_renderContext)
        m_renderContext->SetRect({0, 0, width, height});
}

void OSWindow::OnMove() {
    // The flag tells how the window stood after the previous move. If any part, frame included,
    // was outside the work area, this move repaints everything, so the move that brings the window
    // back inside is covered too.
    if (m_offWorkArea) {
        m_offWorkArea = false;
        const RectT<int32_t> size = m_rootWindow->GetScreenRect();
        m_rootWindow->InvalidateRect({0, 0, size.width, size.height});
    }
    RectT<int32_t> workArea{};
    m_application.GetWorkArea(workArea);
    m_offWorkArea = !Contains(workArea, GetWindowRect());
}

void OSWindow::OnSystemClose() {
    if (IsFirstRootWindow()) {
        // The main window closes only when the application grants the exit.
        RCPtr<LNotification> request;
        LNotification::Create(request, u"NID_APP_EXIT_REQ");
        // Only posts the request: the window stays open here, and it is a later WM_CLOSE or
        // DestroyWindow that takes it away.
        LNotificationCenterManager::GetInstance()->GetCenter(u"application")->Post(std::move(request));
    } else {
        m_rootWindow->CloseFromSystem();
    }
}

} // namespace OV
