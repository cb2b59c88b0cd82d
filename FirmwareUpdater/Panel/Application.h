#pragma once

#include "FirmwareUpdater/Engine/UpdateProcessor.h"
#include "FirmwareUpdater/UI/UpdaterApplication.h"
#include "OVFramework/Application/ApplicationBase.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

// The updater's application object: its settings files, cursors and main control, and the update processor
// that takes the process command line at start-up.
class LApplication : public OV::LApplicationBase, public OV::IUpdaterApplication {
public:
    // commandLine is the process command line as the program got it (UTF-8). The factory holds the documents
    // read already.
    static OV::RCPtr<LApplication>
    Create(const OV::RCPtr<OV::LControlFactory>& factory, const OV::UTF8String& commandLine,
           LUpdateProcessor::EngineFactory createEngine = &LUpdateEngineInterface::Create,
           FontSource fontSource = SystemFontSource());

    // The exit code of a quiet exit: 1, or 2 when a silent update was wanted and the whole image did not go
    // out, which it says on standard error. Each End function answers the end decided before, if one was.
    int EndQuietly() const;
    // The exit code of a run that failed, after the shut-down (application is null when it was never made):
    // nothing was updated, so 2 for a silent run, which says why when it knows, else 1.
    static int EndFailedRun(const LApplication* application, const OV::UTF8String& commandLine);
    // The exit code of a run whose display went away, after the shut-down (which let a transfer end): 2 when
    // an update ended without the whole image sent, else 1, as a silent run would end; a silent run that
    // opened the window ends as EndWindowClosed says.
    int EndDisplayLost() const;
    // The exit code of a start whose command line went to the window of the instance already running: -1,
    // which a silent run explains on standard error, as nothing was updated here.
    static int EndHandedOver(const OV::UTF8String& commandLine);

    // The framework's start-up with the main control's class, then the update processor's Initialize with the
    // command line, whose result it answers; the stop signals are taken before it, and a quiet exit's end is
    // decided as it returns. Raises when the command line is not UTF-8 or the engine cannot be initialised.
    OV::OVRESULT RunApplicationStartup() override;

    // Empty before start-up.
    const OV::RCPtr<LUpdateProcessor>& GetUpdateProcessor() const override { return m_updateProcessor; }
    Platform::Window::MessageLoop* GetDialogLoop() override { return &GetMessageLoop(); }
    // No exit while the main control's update runs, nor while it shows that a signal stopped the update.
    bool CanExit() override;

    OV::WString GetSettingsVersion() const override { return u"1_0_0"; }
    OV::WString GetMainControlName() const override { return u"mainControl"; }
    int32_t GetRendererType() const override { return 1; }
    // The drag cursors are the program's own, the six cursors it has none for answer none; only the very
    // constants count. Every other name goes to the system cursors.
    uintptr_t LoadCursor(const char16_t* name) override;
    // 0 "AppSettings.ini" in folder 2, 1 "UserSettings.ini" in folder 3, opened on first use and kept; a
    // failed open, or a folder that cannot be found, leaves 0 and the next request tries again. 0 for other
    // kinds.
    int32_t GetIniFileHandle(int32_t kind) override;
    // Waits first for a transfer that is running, so that no end of the program cuts a keyboard's update off.
    OV::OVRESULT Shutdown() override;

    void BeforeMessageLoop() override;
    // From any thread: what a signal does from the start-up on. It stops the silent update; in the window it
    // ends the program as the close button does, a transfer under way is stopped after the block in flight
    // first, and one about to start does not start; the window shows that for a while before it closes. A
    // second signal ends the program at once: with the end decided, if one was; else a silent run with 2
    // and the first signal's line, any other as the signal ends a program.
    void RequestStop(int signal);
    // What a stop signal does before the application takes them: it ends the desktop's dialogs (the start-up
    // error box). From any thread.
    static void StopBeforeStartup(int signal);
    void Receive(const OV::RCPtr<OV::LNotificationDistributor>& sender,
                 const OV::RCPtr<OV::LNotification>& notification) override;
    // The exit code of a run whose window closed: 2 when a signal stopped a transfer before the whole image
    // went out, or kept it from starting, which it says on standard error, else 1. A silent run whose update
    // could not happen opened the window instead: unless an update went out whole there, it ends as it
    // would have without a display, with 2 and why.
    int EndWindowClosed() const;

protected:
    LApplication(const OV::RCPtr<OV::LControlFactory>& factory, const OV::UTF8String& commandLine,
                 LUpdateProcessor::EngineFactory createEngine, FontSource fontSource);
    ~LApplication() override;

private:
    // Whether the command line asks for a silent run.
    static bool IsSilentRun(const OV::UTF8String& commandLine);
    // 2 with the line of a silent run that opened the window, unless an update went out whole there; else 1.
    int EndSilentRunInWindow() const;
    // The one writer of the run's end: unless an end was decided already, decides the exit code and says why
    // nothing was updated when the problem is not empty. Answers the exit code decided. From any thread.
    int Decide(int exitCode, const std::string& problem) const;

    LUpdateProcessor::EngineFactory m_createEngine;
    OV::RCPtr<LUpdateProcessor> m_updateProcessor;
    int32_t m_applicationSettings = 0;
    int32_t m_userSettings = 0;
    // The signal that asked the window to end; 0 before one came.
    std::atomic<int> m_stopSignal{0};
    const bool m_silentRun;
    // The stage of the process's stop signals is this application's.
    bool m_takesStopSignals = false;
    mutable std::mutex m_endLock;
    mutable std::optional<int> m_decidedExit;
    // Guards the exit request of a signal against the shut-down, which releases the centres.
    std::mutex m_exitRequestLock;
    bool m_shuttingDown = false;
    // Why the silent update wanted at start-up could not happen, when the window opened instead; else empty.
    std::string m_silentRunProblem;
    // An update went out whole in the window.
    bool m_updateSent = false;
};

OV_CLASS_TYPE_NAME(LApplication);
