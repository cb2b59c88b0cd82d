#include "OVFramework/Application/FrameworkApp.h"

#include "OVFramework/Notification/Notification.h"
#include "OVFramework/System/ApplicationStringTables.h"
#include "OVFramework/System/ProgramFolder.h"

namespace OV {

LFrameworkApp::LFrameworkApp(const RCPtr<LStringTable>& frameworkStrings)
    : m_centerManager(LNotificationCenterManager::GetInstance()) {
    m_centerManager->GetCenter(u"application");
    SetApplicationStringTables(frameworkStrings, nullptr);
}

LFrameworkApp::~LFrameworkApp() {
    UnsubscribeAll();
    m_centerManager = nullptr;
    LNotificationCenterManager::ReleaseInstance();
    LNotification::SetPoolingEnabled(false);
    SetApplicationStringTables(nullptr, nullptr);
}

OVRESULT LFrameworkApp::RunApplicationStartup() {
    LNotification::SetPoolingEnabled(true);
    return S_OK;
}

bool LFrameworkApp::IsQuietExitResult(OVRESULT result) {
    switch (static_cast<uint32_t>(result)) {
    case 0x8000A000u:
    case 0x8000A001u:
    case 0x8000A002u:
    case 0x8000A003u:
    case 0x8000A010u:
    case 0x8000A020u:
        return true;
    default:
        return false;
    }
}

WString LFrameworkApp::GetApplicationFolder() {
    return GetProgramFolder();
}

} // namespace OV
