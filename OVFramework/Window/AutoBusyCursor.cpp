/*
 * Swaps in the wait cursor and status text on construction and restores the cursor and resets the
 * text on destruction. The window reference is kept, so the cursor returns where it was taken,
 * whichever window is active by then.
 */
#include "OVFramework/Window/AutoBusyCursor.h"

#include "OVFramework/ControlBase/ApplicationServices.h"

namespace OV {

CAutoBusyCursor::CAutoBusyCursor(IWindowApplication& application, const WString& statusText)
    : m_application(application) {
    LRootWindow* window = application.GetActiveRootWindow();
    m_rootWindow = RCPtr<LRootWindow>(window ? window : application.GetRootWindow(0));
    if (m_rootWindow)
        m_previousCursor = m_rootWindow->SetCursor(LoadCursorByName(kCursorWait));
    application.SetStatusText(statusText, true);
    application.ProcessNotifications(true);
}

CAutoBusyCursor::~CAutoBusyCursor() {
    if (m_rootWindow)
        m_rootWindow->SetCursor(m_previousCursor);
    m_application.ResetStatusText(true);
}

} // namespace OV
