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

// The line that tells a silent run's caller why the keyboard was not updated.
void SayNotUpdated(const std::string& problem) {
    std::cerr << kNotUpdated << problem << '\n';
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

LApplication::~LApplication() {
    if (StopSignals* stops = StopSignals::Current(); stops && m_takesStopSignals)
        stops->SetStage(nullptr);
}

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
    // Before the update processor runs: a signal that comes while a silent update starts keeps it from going
    // out, and one that came before the program was ready for it is taken now.
    if (StopSignals* stops = StopSignals::Current()) {
        // Set first: a kept signal's stage may throw, and the stage must go with this object all the same.
        m_takesStopSignals = true;
        stops->SetStage([this](int signal) { RequestStop(signal); });
    }
    WString commandLine;
    if (Failed(ConvertUTF8ToUTF16(commandLine, GetCommandLine().GetBuffer(), GetCommandLine().GetLength()))) {
        static constexpr ErrorSite kSite{"LApplication::RunApplicationStartup", "Panel\\Application", 0};
        Raise(ErrorKind::InvalidArgument, {"the command line is not UTF-8"}, kSite);
    }
    const OVRESULT result = m_updateProcessor->Initialize(commandLine);
    // A silent update went out whole, failed or was stopped: no later signal changes that.
    if (IsQuietExitResult(result))
        EndQuietly();
    else
        m_silentRunProblem = m_updateProcessor->GetSilentRunProblem();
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
        return Decide(kExitNormal, "");
    return Decide(kExitSilentUpdateIncomplete, m_updateProcessor->GetSilentRunProblem());
}

int LApplication::Decide(int exitCode, const std::string& problem) const {
    const std::lock_guard hold(m_endLock);
    if (m_decidedExit)
        return *m_decidedExit;
    if (!problem.empty())
        SayNotUpdated(problem);
    m_decidedExit = exitCode;
    if (StopSignals* stops = StopSignals::Current())
        stops->Decide(exitCode);
    return exitCode;
}

bool LApplication::IsSilentRun(const UTF8String& commandLine) {
    // Read leniently: the option decides also when the line cannot be read whole.
    WString ignored;
    return LUpdateProcessor::GetCommandLineOption(WString(commandLine), u"-SILENT", ignored);
}

int LApplication::EndHandedOver(const UTF8String& commandLine) {
    if (IsSilentRun(commandLine))
        SayNotUpdated("the command line went to the Flashwell window that is open already");
    return kExitHandedOver;
}

int LApplication::EndFailedRun(const LApplication* application, const UTF8String& commandLine) {
    const int exitCode = IsSilentRun(commandLine) ? kExitSilentUpdateIncomplete : kExitNormal;
    if (!application)
        return exitCode;
    const bool saysWhy = exitCode == kExitSilentUpdateIncomplete && application->m_updateProcessor;
    return application->Decide(exitCode,
                               saysWhy ? application->m_updateProcessor->GetSilentRunProblem() : "");
}

int LApplication::EndDisplayLost() const {
    const RCPtr<LUpdateEngineInterface> engine = m_updateProcessor ? m_updateProcessor->GetEngine() : nullptr;
    if (!engine)
        return Decide(kExitNormal, "");
    switch (engine->GetUpdateResult(false)) {
    case LUpdateEngineInterface::UpdateFailed:
    case LUpdateEngineInterface::UpdateAborted:
    case LUpdateEngineInterface::UpdateRunning:
        // A silent run that opened the window says why, as when its window closes.
        return m_silentRunProblem.empty() ? Decide(kExitSilentUpdateIncomplete, "") : EndSilentRunInWindow();
    default:
        return EndSilentRunInWindow();
    }
}

int LApplication::EndSilentRunInWindow() const {
    // The engine of the end still holds an update that went out whole after the window stopped hearing.
    const RCPtr<LUpdateEngineInterface> engine = m_updateProcessor ? m_updateProcessor->GetEngine() : nullptr;
    if (m_silentRunProblem.empty() || m_updateSent ||
        (engine && engine->GetUpdateResult(false) == LUpdateEngineInterface::UpdateSent))
        return Decide(kExitNormal, "");
    return Decide(kExitSilentUpdateIncomplete, m_silentRunProblem);
}

OVRESULT LApplication::Shutdown() {
    if (m_updateProcessor) {
        if (const RCPtr<LUpdateEngineInterface> engine = m_updateProcessor->GetEngine())
            engine->WaitForUpdateEnd(WaitForever);
    }
    // A signal during that wait still stops the transfer; from now on the centres go, and a first signal
    // changes nothing.
    {
        const std::lock_guard hold(m_exitRequestLock);
        m_shuttingDown = true;
    }
    return LApplicationBase::Shutdown();
}

void LApplication::BeforeMessageLoop() {
    LApplicationBase::BeforeMessageLoop();
    // After the window's own subscription, so that a completion reaches this first and the exit requested
    // here comes after the window has shown it.
    Subscribe(GetApplicationNotificationCenter(), u"NID_FIRMWARE_UPDATE_COMPLETED", 0);
}

void LApplication::StopBeforeStartup(int) {
    // The start-up error box would outlive the program.
    Platform::Shell::EndDialogs();
}

void LApplication::RequestStop(int signal) {
    // The desktop's dialogs (the chooser, a message box) would outlive the program.
    Platform::Shell::EndDialogs();
    if (int first = 0; !m_stopSignal.compare_exchange_strong(first, signal)) {
        // The user insists, without waiting for the transfer's worker: a run ends as it was decided to, a
        // silent one not decided yet as its first signal stopped it, any other as the signal ends a program.
        bool decided = false;
        {
            const std::lock_guard hold(m_endLock);
            decided = m_decidedExit.has_value();
        }
        if (decided || m_silentRun)
            std::_Exit(Decide(kExitSilentUpdateIncomplete, LUpdateProcessor::StopProblem(first)));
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
    if (m_updateProcessor && m_updateProcessor->RequestStop(signal))
        return;
    const std::lock_guard hold(m_exitRequestLock);
    if (!m_shuttingDown)
        PostExitRequest();
}

void LApplication::Receive(const RCPtr<LNotificationDistributor>& sender,
                           const RCPtr<LNotification>& notification) {
    const NotificationID id = notification ? notification->GetID() : nullptr;
    if (id == static_cast<NotificationID>(NID_FIRMWARE_UPDATE_COMPLETED)) {
        if (const auto data =
                DynamicRCPtrCast<LFirmwareUpdateCompletedNotificationData>(notification->GetData());
            data && data->GetSuccess()) {
            m_updateSent = true;
            // A silent run that opened the window has done what it was for: no signal changes that.
            if (m_silentRun)
                Decide(kExitNormal, "");
        }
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
    return Decide(kExitSilentUpdateIncomplete,
                  LUpdateProcessor::StopProblem(m_updateProcessor->GetStopSignal()));
}
