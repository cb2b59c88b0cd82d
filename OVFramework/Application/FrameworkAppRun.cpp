/*
 * Carries the application from its first repaint through the message loop to its end. Start runs
 * the first notification pass, the loop and the last pass each under a guard; an error there is
 * shown and turned into an exit request posted to the "application" centre. Receive acts on such a
 * request by recording the exit and closing the further windows, after which the idle functions
 * decline more work.
 */
#include "OVFramework/Application/FrameworkApp.h"

#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationCenter.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/System/DebugOutput.h"
#include "Platform/Shell/MessageBox.h"

#include <algorithm>

namespace OV {

bool LFrameworkApp::OnIdle(int32_t count) {
    if (IsExitRequested())
        return false;
    // The pass stands left of the test, so it runs for any count. With work always remaining,
    // counts 0 and 1 answer true, and count 2 still does its pass but answers false.
    return ProcessNotifications(count == 0) && count < 2;
}

bool LFrameworkApp::NeedsIdlePasses() {
    if (IsExitRequested())
        return false;
    return m_centerManager->HasQueued() ||
           std::any_of(m_rootWindows.begin(), m_rootWindows.end(),
                       [](const RCPtr<LRootWindow>& window) { return window->NeedsIdlePasses(); });
}

void LFrameworkApp::Receive(const RCPtr<LNotificationDistributor>&,
                            const RCPtr<LNotification>& notification) {
    if (!notification || notification->GetID() != static_cast<NotificationID>(NID_APP_EXIT_REQ))
        return;
    m_exitRequested = true;
    // The main window's root window (index 0) closes with its window.
    for (int32_t index = GetRootWindowCount() - 1; index >= 1; --index) {
        // Counting down keeps the indices still to come valid if a close removes its window at
        // once; GetRootWindow answers null for an index that has gone.
        if (LRootWindow* window = GetRootWindow(index))
            window->RequestClose(0);
    }
}

OVRESULT LFrameworkApp::Start() {
    if (LRootWindow* first = GetRootWindow(0))
        first->RedrawNow();
    BeforeMessageLoop();
    // What start-up queued, among it the engine's first device state, may fail as the loop's work may.
    RunGuarded([this] { ProcessNotifications(true); });
    // Each step has its own guard, so an error in the first pass does not skip the loop: it starts
    // with the exit request already posted.
    RunGuarded([this] { RunMessageLoop(); });
    bool more = false;
    // If this pass raises, `more` keeps its false and Start answers 0.
    RunGuarded([&] { more = ProcessNotifications(true); });
    return more ? 1 : 0;
}

void LFrameworkApp::RunGuarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& error) {
        // The exit request is posted only after the box has returned. Exceptions not derived from
        // std::exception pass through this guard.
        ShowStartupError(m_frameworkStrings, error,
                         [this](const WString& text, const WString& caption, uint32_t flags) {
                             return ShowMessageBox(text, caption, flags);
                         });
        RCPtr<LNotification> request;
        m_centerManager->GetCenter(u"application")->Post(LNotification::Create(request, u"NID_APP_EXIT_REQ"));
    }
}

void LFrameworkApp::ShowStartupError(const RCPtr<LStringTable>& frameworkStrings, const std::exception& error,
                                     const MessageBoxFunction& show) {
    WString text(u"The application encountered problems during startup and will now close.");
    WString caption(u"Error");
    if (frameworkStrings) {
        frameworkStrings->GetString(u"STARTUP_ERROR", text);
        frameworkStrings->GetString(u"STARTUP_ERROR_CAPTION", caption);
    }
    show(text, caption, Platform::Shell::kMessageBoxIconError);
    DebugOutput::Narrow() << error.what() << std::endl;
}

} // namespace OV
