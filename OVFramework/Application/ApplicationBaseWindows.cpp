#include "OVFramework/Application/ApplicationBase.h"

#include "OVFramework/Application/ApplicationName.h"
#include "OVFramework/Application/WindowRules.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Notification/NotificationWake.h"
#include "OVFramework/System/DebugOutput.h"
#include "OVFramework/Window/OSWindow.h"
#include "Platform/Window/WindowStyle.h"
#include "Platform/Window/X11Clipboard.h"
#include "Platform/Window/X11WindowSystem.h"

#include <cmath>
#include <limits>

namespace OV {

namespace {

// A skin's coordinate as whole pixels, cut toward zero; what lies outside the coordinates (or is no number)
// gives the nearest that does (or 0).
int32_t Truncate(double value) {
    if (std::isnan(value))
        return 0;
    const double limit = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::trunc(std::clamp(value, -limit, limit)));
}

// Whether the renderer finds a font file it can read for the font: without one every text would be blank.
bool IsReadable(LRenderer& renderer, const RCPtr<LFont>& font) {
    int32_t lineHeight = 0;
    int32_t ascent = 0;
    int32_t descent = 0;
    return Succeeded(renderer.GetFontMetrics(font, lineHeight, ascent, descent)) && lineHeight > 0;
}

} // namespace

LApplicationBase::~LApplicationBase() {
    DeleteFurtherWindows();
    delete m_mainWindow;
    RemoveMessageLoop();
    RemoveSystemClipboard();
}

Platform::Window::MessageLoop& LApplicationBase::GetMessageLoop() {
    if (!m_messageLoop) {
        if (!m_windowSystem) {
            auto system = std::make_unique<Platform::Window::X11WindowSystem>();
            // The clipboard shares the window system's connection and its owner windows.
            m_systemClipboard = std::make_unique<Platform::Window::X11Clipboard>(*system);
            Platform::Window::SetSystemClipboard(m_systemClipboard.get());
            m_windowSystem = std::move(system);
        }
        m_messageLoop = std::make_unique<Platform::Window::MessageLoop>(*m_windowSystem);
        m_messageLoop->SetWaitHandler([this] { BeforeWait(); });
        NotificationWake::SetWakeUp(this, [loop = m_messageLoop.get()] { loop->Wake(); });
    }
    return *m_messageLoop;
}

void LApplicationBase::UseWindowSystem(std::unique_ptr<Platform::Window::WindowSystem> system) {
    RemoveMessageLoop();
    RemoveSystemClipboard();
    m_windowSystem = std::move(system);
}

void LApplicationBase::RemoveMessageLoop() {
    if (!m_messageLoop)
        return;
    NotificationWake::RemoveWakeUp(this);
    m_messageLoop = nullptr;
}

void LApplicationBase::BeforeWait() {
    // Armed before the look at what is queued: a post made meanwhile wakes the loop at once.
    NotificationWake::Arm();
    const bool needed = NeedsIdlePasses();
    if (!m_mainWindow)
        return;
    // While passes come with the timer, a post waits for the next one, as before.
    if (needed)
        NotificationWake::Disarm();
    m_mainWindow->SetIdleTimerRunning(needed);
}

void LApplicationBase::RemoveSystemClipboard() {
    if (!m_systemClipboard)
        return;
    if (&Platform::Window::GetSystemClipboard() == m_systemClipboard.get())
        Platform::Window::SetSystemClipboard(nullptr);
    m_systemClipboard = nullptr;
}

void LApplicationBase::StoreWindowPlacement(const std::vector<uint8_t>& record) {
    WriteProfileBinary(GetApplicationName().ToUTF8().GetBuffer(), "WP", record);
}

void LApplicationBase::OnWindowDeleted(OSWindow& window) {
    if (&window == m_mainWindow)
        m_mainWindow = nullptr;
}

OVRESULT LApplicationBase::CreateMainWindow(int32_t rendererType) {
    static constexpr ErrorSite kSite{"OV::LApplicationBase<LApplication>::CreateMainWindow",
                                     "Application\\ApplicationBaseWin", 0};
    const RCPtr<LControlDescriptor> descriptor =
        GetControlFactory()->FindControlDescriptor(GetMainControlName());
    if (!descriptor || !descriptor->GetLayout())
        Raise(ErrorKind::Runtime, {"Null Pointer", "Invalid Control Name"}, kSite);
    const LLayoutDescriptor& layout = *descriptor->GetLayout();
    Platform::Window::WindowDescription description;
    description.className = GetApplicationName().ToUTF8().GetBuffer();
    // The root control later puts its own text in the title.
    description.title = GetCompanyName().ToUTF8().GetBuffer();
    description.client = {Truncate(layout.xPosition.absolute), Truncate(layout.yPosition.absolute),
                          std::max(Truncate(layout.xSize.absolute), 1),
                          std::max(Truncate(layout.ySize.absolute), 1)};
    description.style = MainWindowStyle(layout);
    // Nobody gives the focus where no window manager runs: the main window takes it when it is shown.
    description.focusWhenMapped = true;
    m_mainWindow = new OSWindow(*this, GetMessageLoop());
    if (!m_mainWindow->Create(description)) {
        delete m_mainWindow;
        return E_FAIL;
    }
    m_mainWindow->SetIcon(LoadIcon());
    const OVRESULT result = m_mainWindow->CreateRenderer(rendererType);
    const RCPtr<LFont> font = GetDefaultFont();
    if (Succeeded(result) && font && !IsReadable(*m_mainWindow->GetRootWindow()->GetRenderer(), font)) {
        DebugOutput::Narrow() << "No usable font: no readable font file for \""
                              << font->GetName().ToUTF8().GetBuffer()
                              << "\", so the window would show no text" << std::endl;
        return E_FAIL;
    }
    RestoreWindowPlacement();
    return result;
}

int32_t LApplicationBase::CreateRootWindow(const RCPtr<LControl>& control, bool modeless, bool systemMenu,
                                           bool minimizeBox, bool maximizeBox) {
    using namespace Platform::Window;
    const RCPtr<LControlDescriptor> descriptor = control ? control->GetDescriptor() : nullptr;
    if (!descriptor)
        Raise(ErrorKind::Runtime, {"Null Pointer", "Control descriptor is null"},
              {"OV::LApplicationBase<LApplication>::CreateRootWindow", "Application\\ApplicationBaseWin", 0});
    const int32_t index = GetRootWindowCount();
    const bool resizable = modeless && descriptor->GetLayout() && IsResizableLayout(*descriptor->GetLayout());
    uint32_t style = WS_POPUP | WS_CAPTION;
    if (systemMenu || minimizeBox || maximizeBox)
        style |= WS_SYSMENU | (maximizeBox ? WS_MAXIMIZEBOX : 0) | (minimizeBox ? WS_MINIMIZEBOX : 0);
    if (resizable)
        style |= WS_THICKFRAME;
    LRootWindow* owner = GetActiveRootWindow();
    if (!owner)
        owner = GetRootWindow(0);
    if (!owner || !owner->GetServices())
        return E_FAIL;
    // A control that was never laid out in a window has no size yet: its size rules' own values give it.
    RectT<double> rect = control->GetRect();
    if (const RCPtr<LLayoutDescriptor>& layout = descriptor->GetLayout()) {
        if (rect.width <= 0)
            rect.width = layout->xSize.absolute;
        if (rect.height <= 0)
            rect.height = layout->ySize.absolute;
    }
    const PointT<int32_t> origin = owner->GetServices()->ClientToScreen({Truncate(rect.x), Truncate(rect.y)});
    WindowDescription description;
    description.className = "OVFrameworkWindow";
    description.title = control->GetText().ToUTF8().GetBuffer();
    description.client = {origin.x, origin.y, std::max(Truncate(rect.width), 1),
                          std::max(Truncate(rect.height), 1)};
    description.style = style;
    description.modal = !modeless;
    description.owner = modeless ? 0 : static_cast<WindowId>(owner->GetServices()->GetHWND());
    description.focusWhenMapped = true;
    auto* window = new OSWindow(*this, GetMessageLoop());
    if (!window->Create(description)) {
        delete window;
        return E_FAIL;
    }
    // Inside the work area: moved right (down) past its left (top) edge, else left (up) to its right (bottom)
    // edge.
    RectT<int32_t> area;
    GetWorkArea(area);
    RectT<int32_t> placed = window->GetWindowRect();
    placed.x = std::max(placed.x, area.x);
    placed.y = std::max(placed.y, area.y);
    placed.x -= std::max(0, placed.x + placed.width - (area.x + area.width));
    placed.y -= std::max(0, placed.y + placed.height - (area.y + area.height));
    window->SetWindowRect(placed);
    window->SetIcon(LoadIcon());
    window->AttachRenderer(owner->GetRenderer());
    if (GetRootWindowCount() != index + 1) {
        delete window;
        return E_FAIL;
    }
    GetRootWindow(index)->SetRootControl(control);
    return index;
}

OVRESULT LApplicationBase::RunModalRootWindow(const RCPtr<LControl>& control, bool systemMenu) {
    const int32_t index = CreateRootWindow(control, false, systemMenu, false, false);
    if (index < 0)
        return E_FAIL;
    return GetRootWindow(index)->GetServices()->RunModalLoop();
}

int32_t LApplicationBase::CreateModelessRootWindow(const RCPtr<LControl>& control, bool systemMenu,
                                                   bool minimizeBox, bool maximizeBox) {
    const int32_t index = CreateRootWindow(control, true, systemMenu, minimizeBox, maximizeBox);
    if (index >= 0)
        GetRootWindow(index)->GetServices()->Show(Platform::Window::SW_SHOW);
    return index;
}

void LApplicationBase::RestoreWindowPlacement() {
    if (!m_mainWindow)
        return;
    RectT<int32_t> rect = m_mainWindow->GetWindowRect();
    if (const auto bytes = GetProfileBinary(GetApplicationName().ToUTF8().GetBuffer(), "WP")) {
        // A record of another size or length is not applied: it would be read past its end. A minimized
        // window of the last run comes back restored.
        if (const std::optional<WindowPlacement> placement = WindowPlacement::FromBytes(*bytes))
            rect = placement->normal;
    }
    if (m_mainWindow->IsMinimized())
        m_mainWindow->Show(Platform::Window::SW_RESTORE);
    const Platform::Window::Rect desktop = GetMessageLoop().GetSystem().GetDesktopArea();
    m_mainWindow->SetWindowRect(KeepOnDesktop(rect, {desktop.x, desktop.y, desktop.width, desktop.height}));
}

void LApplicationBase::Receive(const RCPtr<LNotificationDistributor>& sender,
                               const RCPtr<LNotification>& notification) {
    const bool exitRequest =
        notification && notification->GetID() == static_cast<NotificationID>(NID_APP_EXIT_REQ);
    if (exitRequest && !CanExit())
        return;
    LFrameworkApp::Receive(sender, notification);
    if (!exitRequest)
        return;
    // The quit waits for the close, so that the window keeps its placement before the loop ends.
    if (m_mainWindow)
        GetMessageLoop().Post({m_mainWindow->GetWindowId(), Platform::Window::WM_CLOSE, 0, 0});
    GetMessageLoop().PostQuit(0);
}

OVRESULT LApplicationBase::Shutdown() {
    if (m_messageLoop)
        m_messageLoop->DispatchPosted();
    DeleteFurtherWindows();
    if (OSWindow* window = m_mainWindow) {
        window->DestroyWindow();
        delete window;
    }
    return LFrameworkApp::Shutdown();
}

void LApplicationBase::DeleteFurtherWindows() {
    // A window leaves the list as it is deleted, and may take others with it.
    for (int32_t index = GetRootWindowCount() - 1; index >= 0; --index) {
        LRootWindow* root = GetRootWindow(index);
        auto* window = root ? dynamic_cast<OSWindow*>(root->GetServices()) : nullptr;
        if (window && window != m_mainWindow)
            delete window;
    }
}

int32_t LApplicationBase::RunMessageLoop() {
    return GetMessageLoop().Run([this](int count) { return OnIdle(count); });
}

} // namespace OV
