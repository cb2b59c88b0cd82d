#pragma once

#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"

namespace OV {

// The framework half of the application object. It is made on the UI thread before anything starts a thread
// that posts notifications, so that the notification centres and the "application" centre exist first, and it
// makes its string tables reachable from anywhere in the process for as long as it lives.
class LFrameworkApp : public LNotificationClient {
public:
    // Start-up work before the window: switches notification recycling on. Negative results and the
    // quiet-exit results end start-up.
    virtual OVRESULT RunApplicationStartup();

    // The results with which start-up asks to end without a window (0x8000A000-0x8000A003, 0x8000A010,
    // 0x8000A020).
    static bool IsQuietExitResult(OVRESULT result);

    // The program's folder (GetProgramFolder).
    static WString GetApplicationFolder();

protected:
    // The framework string table may be empty.
    explicit LFrameworkApp(const RCPtr<LStringTable>& frameworkStrings);
    // The centres go before notification recycling is switched off, so that no queued notification is
    // recycled into a pool that is being emptied.
    ~LFrameworkApp() override;

private:
    RCPtr<LNotificationCenterManager> m_centerManager;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFrameworkApp);
