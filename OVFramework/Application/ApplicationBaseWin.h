#pragma once

#include "OVFramework/Application/ApplicationBase.h"
#include "OVFramework/Window/SplashScreen.h"
#include "Platform/Shell/SingleInstance.h"

#include <exception>
#include <functional>
#include <memory>

namespace OV {

// The process around the application object: it loads the program's documents, keeps one instance per user,
// reads the debug options, creates and runs the application and answers the exit code. Everything here runs
// on the main thread, the program's UI thread. MFCFrameworkApp below binds it to one application class.
class MFCFrameworkAppCore {
public:
    virtual ~MFCFrameworkAppCore();
    MFCFrameworkAppCore(const MFCFrameworkAppCore&) = delete;
    MFCFrameworkAppCore& operator=(const MFCFrameworkAppCore&) = delete;

    // The whole run with the user's language for -1: load, single instance, debug options, Run. Answers the
    // exit code: -1 when loading failed or the command line went to the first instance, else that of Run or
    // ExitInstance.
    int StartupCore(int32_t language);

    // Loads the documents (language of StartupCore) and applies the single-instance rule; false ends the
    // process with -1. A load failure shows the start-up error box first.
    bool InitApplication();
    // Applies the debug options of the command line.
    bool InitInstance();
    // Creates the application in the language of StartupCore and runs it: a quiet exit without a window, else
    // the main window with the skin's main control until the loop ends. Any error shows the start-up error
    // box and ends with the application's exit code for a failed run; a run whose display went away ends with
    // its own. The application is shut down on every path.
    int Run();
    // The idle hook: the running application's (LFrameworkApp::OnIdle); false while none runs.
    bool OnIdle(int32_t count);
    int ExitInstance() { return 1; }

    // The splash image of the folder, "<folder>/Splash.png" where that is a file, else empty. The program's
    // folder is "::", its embedded documents, which hold no file: no splash is shown.
    static WString SplashImageName(const WString& folder);
    // With an image, the splash shows it and runs its bar from 0 to 100 over 8 seconds until StopSplash,
    // which fills the bar and ends it.
    void StartSplash();
    void StopSplash();

    int32_t GetLanguageId() const { return m_languageId; }
    const RCPtr<LControlFactory>& GetControlFactory() const { return m_factory; }
    // The single-instance rule, for the main window's hand-over service; null before InitApplication.
    Platform::Shell::SingleInstance* GetSingleInstance() const { return m_instance.get(); }

    // A control factory holding the program's embedded string tables (in the language) and skins; raises when
    // they cannot be read.
    static RCPtr<LControlFactory> LoadDocuments(int32_t language);

    // The start-up error box on the desktop (LFrameworkApp::ShowStartupError), also before any application
    // exists.
    static void ShowStartupError(const RCPtr<LStringTable>& frameworkStrings, const std::exception& error);

protected:
    // commandLine is the process command line (UTF-8).
    explicit MFCFrameworkAppCore(const UTF8String& commandLine);

    // The application over the loaded documents.
    virtual RCPtr<LApplicationBase> CreateApplication(const RCPtr<LControlFactory>& factory,
                                                      const UTF8String& commandLine) = 0;
    // The exit code of a quiet exit, and of a run that failed (after the shut-down; application is null when
    // it was never made).
    virtual int QuietExitCode(LApplicationBase& application) = 0;
    virtual int FailedRunExitCode(LApplicationBase* application) = 0;
    // The exit code of a run whose display went away while it ran (after the shut-down).
    virtual int DisplayLostExitCode(LApplicationBase& application) = 0;
    // The exit code of a start that handed its command line to the first instance's window: -1.
    virtual int HandedOverExitCode() { return -1; }
    // The exit code of a run whose main window closed (after the shut-down): 1.
    virtual int WindowClosedExitCode(LApplicationBase&) { return 1; }

    const UTF8String& GetCommandLine() const { return m_commandLine; }
    // The application while Run runs it; empty before and after.
    const RCPtr<LApplicationBase>& GetCurrentApplication() const { return m_current; }
    void SetCurrentApplication(const RCPtr<LApplicationBase>& application) { m_current = application; }

private:
    // Steps after the main window is made: its root control, showing it, the run, with later starts' command
    // lines taken while it runs.
    void RunMainWindow();
    void ServeHandOver();

    UTF8String m_commandLine;
    RCPtr<LControlFactory> m_factory;
    RCPtr<LStringTable> m_frameworkStrings;
    std::unique_ptr<Platform::Shell::SingleInstance> m_instance;
    int32_t m_languageId = 0;
    RCPtr<LApplicationBase> m_current;
    std::unique_ptr<SplashScreen> m_splash;
    // The command line went to the first instance's window.
    bool m_handedOver = false;
};

// The process around one application class T, which gives
// - static RCPtr<T> Create(const RCPtr<LControlFactory>&, const UTF8String& commandLine) (or a creator),
// - int EndQuietly(): the exit code of a quiet exit, saying on standard error what it should know,
// - static int EndFailedRun(const T* application, const UTF8String& commandLine): the exit code of a failed
//   run,
// - int EndDisplayLost(): the exit code of a run whose display went away,
// - static int EndHandedOver(const UTF8String& commandLine): the exit code of a start whose command line went
//   to the first instance's window,
// - int EndWindowClosed(): the exit code of a run whose main window closed.
template <class T>
class MFCFrameworkApp final : public MFCFrameworkAppCore {
public:
    using Creator =
        std::function<RCPtr<T>(const RCPtr<LControlFactory>& factory, const UTF8String& commandLine)>;

    explicit MFCFrameworkApp(const UTF8String& commandLine, Creator create = &CreateDefault)
        : MFCFrameworkAppCore(commandLine), m_create(std::move(create)) {}

private:
    static RCPtr<T> CreateDefault(const RCPtr<LControlFactory>& factory, const UTF8String& commandLine) {
        return T::Create(factory, commandLine);
    }

    RCPtr<LApplicationBase> CreateApplication(const RCPtr<LControlFactory>& factory,
                                              const UTF8String& commandLine) override {
        return RCPtr<LApplicationBase>(m_create(factory, commandLine));
    }
    int QuietExitCode(LApplicationBase& application) override {
        return static_cast<T&>(application).EndQuietly();
    }
    int FailedRunExitCode(LApplicationBase* application) override {
        return T::EndFailedRun(static_cast<const T*>(application), GetCommandLine());
    }
    int DisplayLostExitCode(LApplicationBase& application) override {
        return static_cast<T&>(application).EndDisplayLost();
    }
    int HandedOverExitCode() override { return T::EndHandedOver(GetCommandLine()); }
    int WindowClosedExitCode(LApplicationBase& application) override {
        return static_cast<T&>(application).EndWindowClosed();
    }

    Creator m_create;
};

} // namespace OV
