#include "OVFramework/Application/FrameworkApp.h"

#include "OVFramework/Application/ApplicationStringTables.h"
#include "OVFramework/Notification/Notification.h"
#include "Platform/Shell/ProgramPath.h"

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
    const std::string folder = Platform::Shell::ProgramFolder();
    WString converted;
    if (Failed(ConvertUTF8ToUTF16(converted, folder.c_str(), static_cast<int32_t>(folder.size())))) {
        static constexpr ErrorSite kSite{"OV::LFrameworkApp::GetApplicationFolder",
                                         "Application\\FrameworkApp", 0};
        Raise(ErrorKind::Runtime, {"the program's folder is not named in UTF-8", folder}, kSite);
    }
    return converted;
}

} // namespace OV
