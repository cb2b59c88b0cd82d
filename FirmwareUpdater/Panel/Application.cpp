#include "FirmwareUpdater/Panel/Application.h"

#include "FirmwareUpdater/Engine/FirmwareUpdateCompletedNotificationData.h"
#include "FirmwareUpdater/Engine/StopSignals.h"
#include "FirmwareUpdater/UI/MainControl.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "Platform/Shell/Desktop.h"
#include "Platform/Shell/Dialog.h"

#include <pthread.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

using namespace OV;

namespace {

constexpr int kExitNormal = 1;
constexpr int kExitSilentUpdateIncomplete = 2;
constexpr int kExitHandedOver = -1;
// The start of every line that tells a silent run's caller why the keyboard was not updated.
constexpr const char* kNotUpdated = "flashwell: the firmware was not updated: ";

// The first stop signal that came before the application took the signals; 0 when none waits.
std::atomic<int> stopBeforeStartup{0};

// The user insists: a silent run ends at once with the first signal's line, without waiting for the
// transfer's worker.
[[noreturn]] void EndSilentRunAtOnce(int firstSignal) {
    std::cerr << kNotUpdated << LUpdateProcessor::StopProblem(firstSignal) << '\n';
    std::_Exit(kExitSilentUpdateIncomplete);
}

// Asks, through the "application" centre's queue, for the end that the close button asks for. From any
// thread.
void PostExitRequest() {
    RCPtr<LNotification> request;
    if (const RCPtr<LNotificationCenter> center = GetApplicationNotificationCenter();
        center && LNotification::Create(request, NID_APP_EXIT_REQ))
        center->Post(std::move(request));
}

} // namespace

RCPtr<LApplication> LApplication::Create(const RCPtr<LControlFactory>& factory, const UTF8String& commandLine,
                                         LUpdateProcessor::EngineFactory createEngine,
                                         FontSource fontSource) {
    return RCPtr<LApplication>(
        new LApplication(factory, commandLine, std::move(createEngine), std::move(fontSource)));
}

LApplication::LApplication(const RCPtr<LControlFactory>& factory, const UTF8String& commandLine,
                           LUpdateProcessor::EngineFactory createEngine, FontSource fontSource)
    : LApplicationBase(factory, factory ? factory->GetFrameworkStringTable() : nullptr, commandLine,
                       std::move(fontSource)),
      m_createEngine(std::move(createEngine)), m_silentRun(IsSilentRun(commandLine)) {}

LApplication::~LApplication() = default;

uintptr_t LApplication::LoadCursor(const char16_t* name) {
    if (name == kCursorDropMove)
        return Platform::Shell::kCursorResourceDropMove;
    if (name == kCursorDropCopy)
        return Platform::Shell::kCursorResourceDropCopy;
    for (const char16_t* none :
         {kCursorSplitV, kCursorSplitH, kCursorRotate, kCursorMag, kCursorMagPlus, kCursorMagMinus}) {
        if (name == none)
            return 0;
    }
    return LApplicationBase::LoadCursor(name);
}

int32_t LApplication::GetIniFileHandle(int32_t kind) {
    if (kind != 0 && kind != 1)
        return 0;
    int32_t& handle = kind == 0 ? m_applicationSettings : m_userSettings;
    if (handle != 0)
        return handle;
    // A folder that cannot be found must not become a file in the root folder.
    const WString folder = GetFolder(kind == 0 ? 2 : 3);
    if (folder.IsEmpty())
        return 0;
    const WString path = folder + WString(kind == 0 ? u"/AppSettings.ini" : u"/UserSettings.ini");
    int32_t opened = 0;
    if (Succeeded(GetIniFileManager()->OpenIniFile(path, GetSettingsVersion(), GetProductName(), opened)))
        handle = opened;
    return handle;
}

OVRESULT LApplication::RunApplicationStartup() {
    const OVRESULT framework = LApplicationBase::RunApplicationStartup();
    if (Failed(framework))
        return framework;
    GetControlFactory()->RegisterControlCreateFunction(u"FirmwareUpdater.MainControl", &LMainControl::Create);
    m_updateProcessor = LUpdateProcessor::Create(m_createEngine);
    m_updateProcessor->SetSecondStopAction(&EndSilentRunAtOnce);
    TakeStopBeforeStartup();
    WString commandLine;
    if (Failed(ConvertUTF8ToUTF16(commandLine, GetCommandLine().GetBuffer(), GetCommandLine().GetLength()))) {
        static constexpr ErrorSite kSite{"LApplication::RunApplicationStartup", "Panel\\Application", 0};
        Raise(ErrorKind::InvalidArgument, {"the command line is not UTF-8"}, kSite);
    }
    const OVRESULT result = m_updateProcessor->Initialize(commandLine);
    if (!IsQuietExitResult(result)) {
        m_silentRunProblem = m_updateProcessor->GetSilentRunProblem();
        // Before the window shows: a signal from then on ends it in order.
        m_stopSignals = std::make_unique<StopSignals>([this](int signal) { RequestStop(signal); });
        TakeStopBeforeStartup();
    }
    return result;
}

bool LApplication::CanExit() {
    LRootWindow* window = GetRootWindow(0);
    const auto* mainControl =
        window ? dynamic_cast<const LMainControl*>(window->GetRootControl().Get()) : nullptr;
    return !mainControl || (mainControl->IsUpdateNotRunning() && !mainControl->IsShowingStop());
}

int LApplication::EndQuietly() const {
    if (!m_updateProcessor || !m_updateProcessor->IsSilentUpdateIncomplete())
        return kExitNormal;
    std::cerr << kNotUpdated << m_updateProcessor->GetSilentRunProblem() << '\n';
    return kExitSilentUpdateIncomplete;
}

bool LApplication::IsSilentRun(const UTF8String& commandLine) {
    // Read leniently: the option decides also when the line cannot be read whole.
    WString ignored;
    return LUpdateProcessor::GetCommandLineOption(WString(commandLine), u"-SILENT", ignored);
}

int LApplication::EndHandedOver(const UTF8String& commandLine) {
    if (IsSilentRun(commandLine))
        std::cerr << kNotUpdated << "the command line went to the Flashwell window that is open already\n";
    return kExitHandedOver;
}

int LApplication::EndFailedRun(const LApplication* application, const UTF8String& commandLine) {
    if (!IsSilentRun(commandLine))
        return kExitNormal;
    if (application && application->m_updateProcessor &&
        !application->m_updateProcessor->GetSilentRunProblem().empty())
        std::cerr << kNotUpdated << application->m_updateProcessor->GetSilentRunProblem() << '\n';
    return kExitSilentUpdateIncomplete;
}

int LApplication::EndDisplayLost() const {
    const RCPtr<LUpdateEngineInterface> engine = m_updateProcessor ? m_updateProcessor->GetEngine() : nullptr;
    if (!engine)
        return kExitNormal;
    switch (engine->GetUpdateResult(false)) {
    case LUpdateEngineInterface::UpdateFailed:
    case LUpdateEngineInterface::UpdateAborted:
    case LUpdateEngineInterface::UpdateRunning:
        // A silent run that opened the window says why, as when its window closes.
        return m_silentRunProblem.empty() ? kExitSilentUpdateIncomplete : EndSilentRunInWindow();
    default:
        return EndSilentRunInWindow();
    }
}

int LApplication::EndSilentRunInWindow() const {
    // The engine of the end still holds an update that went out whole after the window stopped hearing.
    const RCPtr<LUpdateEngineInterface> engine = m_updateProcessor ? m_updateProcessor->GetEngine() : nullptr;
    if (m_silentRunProblem.empty() || m_updateSent ||
        (engine && engine->GetUpdateResult(false) == LUpdateEngineInterface::UpdateSent))
        return kExitNormal;
    std::cerr << kNotUpdated << m_silentRunProblem << '\n';
    return kExitSilentUpdateIncomplete;
}

OVRESULT LApplication::Shutdown() {
    if (m_updateProcessor) {
        if (const RCPtr<LUpdateEngineInterface> engine = m_updateProcessor->GetEngine())
            engine->WaitForUpdateEnd(WaitForever);
    }
    // Only now: a signal during that wait still stops the transfer.
    m_stopSignals = nullptr;
    return LApplicationBase::Shutdown();
}

void LApplication::BeforeMessageLoop() {
    LApplicationBase::BeforeMessageLoop();
    // After the window's own subscription, so that a completion reaches this first and the exit requested
    // here comes after the window has shown it.
    Subscribe(GetApplicationNotificationCenter(), u"NID_FIRMWARE_UPDATE_COMPLETED", 0);
}

void LApplication::StopBeforeStartup(int signal) {
    // The start-up error box would outlive the program.
    Platform::Shell::EndDialogs();
    int none = 0;
    stopBeforeStartup.compare_exchange_strong(none, signal);
}

void LApplication::TakeStopBeforeStartup() {
    if (const int signal = stopBeforeStartup.exchange(0))
        RequestStop(signal);
}

void LApplication::RequestStop(int signal) {
    // The desktop's dialogs (the chooser, a message box) hold the window's loop until they close, and would
    // outlive the program.
    Platform::Shell::EndDialogs();
    if (int first = 0; !m_stopSignal.compare_exchange_strong(first, signal)) {
        // The user insists: a silent run ends as it says, any other as the signal ends a program.
        if (m_silentRun)
            EndSilentRunAtOnce(first);
        std::signal(signal, SIG_DFL);
        // The watcher's thread, where this runs, blocks the stop signals.
        sigset_t only;
        sigemptyset(&only);
        sigaddset(&only, signal);
        ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
        std::raise(signal);
        return;
    }
    // A stopped transfer's completion asks for the exit once the window has shown it.
    if (!m_updateProcessor || !m_updateProcessor->RequestStop(signal))
        PostExitRequest();
}

void LApplication::Receive(const RCPtr<LNotificationDistributor>& sender,
                           const RCPtr<LNotification>& notification) {
    const NotificationID id = notification ? notification->GetID() : nullptr;
    if (id == static_cast<NotificationID>(NID_FIRMWARE_UPDATE_COMPLETED)) {
        if (const auto data =
                DynamicRCPtrCast<LFirmwareUpdateCompletedNotificationData>(notification->GetData());
            data && data->GetSuccess())
            m_updateSent = true;
        // Queued behind the completion, which the window shows first.
        if (m_stopSignal.load() != 0 && !IsExitRequested())
            PostExitRequest();
        return;
    }
    if (id == static_cast<NotificationID>(NID_APP_EXIT_REQ) && m_stopSignal.load() != 0 && CanExit()) {
        if (LRootWindow* window = GetRootWindow(0))
            window->RedrawNow();
    }
    LApplicationBase::Receive(sender, notification);
}

int LApplication::EndWindowClosed() const {
    const RCPtr<LUpdateEngineInterface> engine = m_updateProcessor ? m_updateProcessor->GetEngine() : nullptr;
    if (!m_updateProcessor || !m_updateProcessor->IsUpdateStopped() ||
        (engine && engine->GetUpdateResult(false) == LUpdateEngineInterface::UpdateSent))
        return EndSilentRunInWindow();
    std::cerr << kNotUpdated << LUpdateProcessor::StopProblem(m_updateProcessor->GetStopSignal()) << '\n';
    return kExitSilentUpdateIncomplete;
}
