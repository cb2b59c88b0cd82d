/*
 * Sets up and takes down the services an application object shares with the framework. The
 * constructor takes the notification centre, creates the hot keys and the clipboard and publishes
 * the string tables and the object itself; Shutdown lets go of the factory, hot keys and
 * clipboard, and the destructor withdraws what was published and releases the rest. The remaining
 * methods answer questions about the desktop or reach the status bar, which is static and so
 * shared by the whole process.
 */
#include "OVFramework/Application/FrameworkApp.h"

#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Notification/NotificationCenter.h"
#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"
#include "OVFramework/System/ApplicationStringTables.h"
#include "OVFramework/System/ProgramFolder.h"
#include "Platform/Shell/Desktop.h"
#include "Platform/Shell/KeyState.h"

#include <utility>

namespace OV {

namespace {

constexpr int32_t kVirtualKeyLeftButton = 0x01;
constexpr int32_t kVirtualKeyRightButton = 0x02;
constexpr int32_t kVirtualKeyMiddleButton = 0x04;

} // namespace

LFrameworkApp::LFrameworkApp(const RCPtr<LControlFactory>& factory,
                             const RCPtr<LStringTable>& frameworkStrings, const UTF8String& commandLine)
    : m_factory(factory), m_commandLine(commandLine), m_frameworkStrings(frameworkStrings),
      m_centerManager(LNotificationCenterManager::GetInstance()) {
    // A null factory is accepted and leaves the application's string table empty.
    if (m_factory)
        m_applicationStrings = m_factory->GetApplicationStringTable();
    const RCPtr<LNotificationCenter> center = m_centerManager->GetCenter(u"application");
    m_hotKeyManager = LGlobalHotKeyManager::Create(center->GetPostingReceiver());
    m_clipboard = LClipboard::Create();
    SetApplicationStringTables(m_frameworkStrings, m_applicationStrings);
    // Published last, when the members set up above are ready for whoever asks for them.
    SetApplicationServices(this);
}

LFrameworkApp::~LFrameworkApp() {
    // Withdrawn first, so that nothing finds this object while its members go.
    SetApplicationServices(nullptr);
    // A control dies on the UI thread, not at the process's exit.
    s_statusBar = nullptr;
    // Has to be asked before the list is cleared, since the list is the condition.
    if (!m_rootWindows.empty())
        SetApplicationMeasurementRenderer(nullptr);
    m_rootWindows.clear();
    UnsubscribeAll();
    m_hotKeyManager = nullptr;
    m_clipboard = nullptr;
    // This object's own reference goes before the shared instance is released.
    m_centerManager = nullptr;
    LNotificationCenterManager::ReleaseInstance();
    LNotification::SetPoolingEnabled(false);
    SetApplicationStringTables(nullptr, nullptr);
}

OVRESULT LFrameworkApp::Shutdown() {
    // Each pointer is cleared before its object goes, so that nothing reaches a service being released.
    std::exchange(m_factory, nullptr);
    // The old pointer comes back as a temporary and lets go of its reference at the end of the
    // statement, when the member is already null.
    std::exchange(m_hotKeyManager, nullptr);
    std::exchange(m_clipboard, nullptr);
    return S_OK;
}

bool LFrameworkApp::IsQuietExitResult(OVRESULT result) {
    // Compared as unsigned, since the values lie above the int32_t maximum. Only the listed ones
    // count: 0x8000A003 is quiet, 0x8000A004 is not.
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

void LFrameworkApp::GetDesktopCursorPos(PointT<int32_t>& position) {
    Platform::Shell::GetDesktop().GetPointer(position.x, position.y);
}

uint32_t LFrameworkApp::GetDesktopMouseButtons() {
    // The bits are 1 for left, 2 for middle and 4 for right, unlike the key codes, where right is
    // 2 and middle 4. Left and right together give 5.
    uint32_t buttons = 0;
    if (Platform::Shell::GetKeyState(kVirtualKeyLeftButton).down)
        buttons |= 1;
    if (Platform::Shell::GetKeyState(kVirtualKeyMiddleButton).down)
        buttons |= 2;
    if (Platform::Shell::GetKeyState(kVirtualKeyRightButton).down)
        buttons |= 4;
    return buttons;
}

RCPtr<LStatusBar> LFrameworkApp::s_statusBar;

void LFrameworkApp::SetStatusBar(const RCPtr<LStatusBar>& statusBar) {
    s_statusBar = statusBar;
}

const RCPtr<LStatusBar>& LFrameworkApp::GetStatusBar() {
    return s_statusBar;
}

OVRESULT LFrameworkApp::SetStatusText(const WString& text, bool now) {
    // The local reference keeps the status bar alive through the call, even if SetStatusBar
    // replaces it meanwhile.
    const RCPtr<LStatusBar> statusBar = s_statusBar;
    if (m_rootWindows.empty() || !statusBar)
        return E_FAIL;
    return now ? statusBar->SetStatusText(text) : statusBar->PostStatusText(text);
}

OVRESULT LFrameworkApp::ResetStatusText(bool now) {
    const RCPtr<LStatusBar> statusBar = s_statusBar;
    if (!statusBar)
        return E_FAIL;
    // Sets the bar's own text again. SetStatusText repeats the checks, so this also fails while
    // there is no root window.
    return SetStatusText(statusBar->GetStatusText(), now);
}

RCPtr<LMeasurementRenderer> LFrameworkApp::GetMeasurementRenderer() {
    return GetApplicationMeasurementRenderer();
}

} // namespace OV
