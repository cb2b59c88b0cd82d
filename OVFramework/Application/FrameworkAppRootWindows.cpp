/*
 * Keeps the root windows in order of creation and answers for the application by walking that
 * list. The front window supplies the renderer that measures text, so adding and removing both
 * renew that choice. The search for the active window and the idle pass run from the newest window
 * back. Pointer queries go to the active window first and to the desktop when there is none.
 */
#include "OVFramework/Application/FrameworkApp.h"

#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"

#include <algorithm>

namespace OV {

namespace {

// Text is measured by the renderer of the first root window, or by none.
void FollowFirstRootWindow(const std::vector<RCPtr<LRootWindow>>& rootWindows) {
    // An empty list sets null, so that measuring does not stay tied to the renderer of a window
    // that has left.
    SetApplicationMeasurementRenderer(
        rootWindows.empty() ? nullptr : RCPtr<LMeasurementRenderer>(rootWindows.front()->GetRenderer()));
}

} // namespace

int32_t LFrameworkApp::AddRootWindow(const RCPtr<LRootWindow>& rootWindow) {
    const auto found = std::find(m_rootWindows.begin(), m_rootWindows.end(), rootWindow);
    // A window already listed is not added again; the caller gets the index it has.
    if (found != m_rootWindows.end())
        return static_cast<int32_t>(found - m_rootWindows.begin());
    m_rootWindows.push_back(rootWindow);
    FollowFirstRootWindow(m_rootWindows);
    return static_cast<int32_t>(m_rootWindows.size() - 1);
}

int32_t LFrameworkApp::RemoveRootWindow(const RCPtr<LRootWindow>& rootWindow) {
    const auto found = std::find(m_rootWindows.begin(), m_rootWindows.end(), rootWindow);
    if (found == m_rootWindows.end())
        return -1;
    // Windows behind the removed one move down an index: with three windows, removing index 0
    // makes the old index 1 the measuring window.
    m_rootWindows.erase(found);
    FollowFirstRootWindow(m_rootWindows);
    return S_OK;
}

LRootWindow* LFrameworkApp::GetRootWindow(int32_t index) {
    if (index < 0 || index >= GetRootWindowCount())
        return nullptr;
    return m_rootWindows[static_cast<size_t>(index)].Get();
}

LRootWindow* LFrameworkApp::GetActiveRootWindow() {
    for (auto window = m_rootWindows.rbegin(); window != m_rootWindows.rend(); ++window) {
        IWindowOSServices* services = (*window)->GetServices();
        if (services && services->IsActive())
            return window->Get();
    }
    return nullptr;
}

void LFrameworkApp::GetCursorPos(PointT<int32_t>& position) {
    if (LRootWindow* active = GetActiveRootWindow()) {
        // GetServices needs no null test here, because GetActiveRootWindow answers only windows
        // that have services.
        position = active->GetServices()->ClientToScreen(active->GetCursorPosition());
        return;
    }
    GetDesktopCursorPos(position);
}

uint32_t LFrameworkApp::GetMouseButtons() {
    if (LRootWindow* active = GetActiveRootWindow())
        return static_cast<uint32_t>(active->GetMouseButtons());
    return GetDesktopMouseButtons();
}

bool LFrameworkApp::ProcessNotifications(bool firstPass) {
    bool more = m_centerManager->ProcessAll(firstPass);
    // A pass may end a window and so shorten the list: the pass walks the windows there were at its start.
    const std::vector<RCPtr<LRootWindow>> windows = m_rootWindows;
    // The copied pointers also hold references, so a window removed during the pass stays alive
    // until the walk ends.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if ((*window)->ProcessIdle(firstPass))
            more = true;
    }
    return more;
}

} // namespace OV
