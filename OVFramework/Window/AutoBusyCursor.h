#pragma once

#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Window/WindowApplication.h"

#include <cstdint>

namespace OV {

// The wait cursor and a status text while a block of UI-thread work runs: the application's active root
// window (else its first) shows "UI_CURSOR_WAIT" until the scope ends, when the cursor it had comes back.
// UI thread only.
class CAutoBusyCursor {
public:
    // One notification pass runs at once, so that the change is painted before the work blocks the thread.
    // Without a root window no cursor changes.
    CAutoBusyCursor(IWindowApplication& application, const WString& statusText);
    ~CAutoBusyCursor();
    CAutoBusyCursor(const CAutoBusyCursor&) = delete;
    CAutoBusyCursor& operator=(const CAutoBusyCursor&) = delete;

private:
    IWindowApplication& m_application;
    RCPtr<LRootWindow> m_rootWindow;
    uintptr_t m_previousCursor = 0;
};

} // namespace OV
