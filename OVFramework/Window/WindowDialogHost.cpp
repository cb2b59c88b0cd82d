/*
 * Picks the owner window for a desktop dialog once, at construction, and hands the waiting to the
 * message loop's RunDialog with that owner.
 */
#include "OVFramework/Window/WindowDialogHost.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/RootWindow.h"

namespace OV {

namespace {

// Answers 0 when neither an active nor a first root window exists, or when the one found has no
// services.
Platform::Window::WindowId OwnerWindow() {
    IApplicationServices& application = GetApplicationServices();
    LRootWindow* window = application.GetActiveRootWindow();
    if (!window)
        window = application.GetRootWindow(0);
    IWindowOSServices* services = window ? window->GetServices() : nullptr;
    return services ? static_cast<Platform::Window::WindowId>(services->GetHWND()) : 0;
}

} // namespace

WindowDialogHost::WindowDialogHost(Platform::Window::MessageLoop& loop)
    : m_loop(loop), m_owner(OwnerWindow()) {}

bool WindowDialogHost::Wait(int descriptor, pid_t process, const std::function<bool()>& step) {
    return m_loop.RunDialog(m_owner, descriptor, static_cast<int>(process), step);
}

} // namespace OV
