/*
 * Carries one start of the program from its embedded documents to the exit code. StartupCore
 * settles the language, InitApplication loads the factory and strings and decides whether this
 * process runs or hands its command line over, InitInstance applies the debug options, and Run
 * drives the application and its main window. The steps pass their results on through members, so
 * each needs the ones before it. Errors thrown while loading or running are caught in
 * InitApplication and Run and end as an error box and an exit code.
 */
#include "OVFramework/Application/ApplicationBaseWin.h"

#include "OVFramework/Application/ApplicationName.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/System/DebugOption.h"
#include "OVFramework/System/DebugOutput.h"
#include "OVFramework/System/Version.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "OVFramework/Window/OSWindow.h"
#include "Platform/Graphics/FontConfiguration.h"
#include "Platform/Shell/LanguageId.h"
#include "Platform/Shell/Resource.h"
#include "Platform/Window/Log.h"

#include <filesystem>

namespace OV {

namespace {

constexpr std::string_view kSource = "Application/ApplicationBaseWin";
constexpr ErrorSite kLoadSite{"OV::MFCFrameworkApp<LApplication>::InitApplication", kSource, 0};
constexpr std::string_view kRunMethod = "OV::MFCFrameworkApp<LApplication>::Run";

} // namespace

MFCFrameworkAppCore::MFCFrameworkAppCore(const UTF8String& commandLine) : m_commandLine(commandLine) {}

MFCFrameworkAppCore::~MFCFrameworkAppCore() = default;

int MFCFrameworkAppCore::StartupCore(int32_t language) {
    // Only -1 asks for the user's default; 0 is taken as a given language. The load and the
    // application both read the result from this member.
    m_languageId = language != -1 ? language : Platform::Shell::UserDefaultLanguageId();
    int exitCode = -1;
    // False has two meanings, told apart by m_handedOver: after a load error it is still false and
    // -1 stands, after a hand-over HandedOverExitCode gives the code.
    if (InitApplication())
        exitCode = InitInstance() ? Run() : ExitInstance();
    else if (m_handedOver)
        exitCode = HandedOverExitCode();
    m_factory = nullptr;
    m_frameworkStrings = nullptr;
    return exitCode;
}

bool MFCFrameworkAppCore::InitApplication() {
    // Read beside the documents and the settings, before the skin's fonts need it.
    Platform::Graphics::PrepareFontConfiguration();
    StartSplash();
    try {
        m_factory = LoadDocuments(m_languageId);
        // Fetched before the instance check, so that an error there can be shown with the
        // program's strings. If LoadDocuments itself throws, the error box gets a null table.
        m_frameworkStrings = m_factory->GetFrameworkStringTable();
        m_instance =
            std::make_unique<Platform::Shell::SingleInstance>(GetApplicationName().ToUTF8().GetBuffer());
        if (m_instance->IsFirst())
            return true;
        // The first instance raises its main window when it takes the command line. Without a window there
        // this start runs as a further instance; one that does not answer, or that no address reaches, is
        // there all the same.
        m_handedOver = m_instance->HandOverCommandLine(m_commandLine.GetBuffer()) !=
                       Platform::Shell::SingleInstance::HandOver::NoWindow;
        return !m_handedOver;
    } catch (const std::exception& error) {
        // Ended first, so that the splash and the error box are not on the screen together.
        StopSplash();
        ShowStartupError(m_frameworkStrings, error);
        return false;
    }
}

WString MFCFrameworkAppCore::SplashImageName(const WString& folder) {
    // "::" names the embedded documents, which hold no file.
    if (folder.Left(2) == u"::")
        return {};
    const WString name = folder + u"/Splash.png";
    // The overload with an error code does not throw: a missing file or an unreadable folder
    // simply gives the empty name.
    std::error_code error;
    return std::filesystem::is_regular_file(name.ToUTF8().GetBuffer(), error) ? name : WString();
}

void MFCFrameworkAppCore::StartSplash() {
    const WString name = SplashImageName(u"::");
    // m_splash then stays null, which StopSplash takes as nothing to do.
    if (name.IsEmpty())
        return;
    m_splash = std::make_unique<SplashScreen>();
    m_splash->SetImage(LBitmap::Load(name));
    m_splash->Start();
    m_splash->Animate(0, 100, 8);
}

void MFCFrameworkAppCore::StopSplash() {
    if (!m_splash)
        return;
    m_splash->SetProgress(100);
    m_splash->Stop();
    m_splash = nullptr;
}

RCPtr<LControlFactory> MFCFrameworkAppCore::LoadDocuments(int32_t language) {
    RCPtr<LControlFactory> factory(
        new LControlFactory(Version(Platform::Shell::kProgramModule).GetProductName()));
    // The skins' images are read from the program's embedded documents too.
    LBitmap::SetResourceFinder(&Platform::Shell::FindResource);
    // The finder has to be set before this call, which loads the skins. A failing result is
    // thrown, so no caller receives a partly loaded factory.
    ThrowIfFailed(factory->LoadStringsAndSkins(u"::", language), kLoadSite);
    return factory;
}

bool MFCFrameworkAppCore::InitInstance() {
    // Done before Run creates the application, so that the option and the log sink are in place
    // for its whole start-up.
    ApplyDebugOption(ParseDebugOption(m_commandLine.GetBuffer()));
    // The window layer's lines (X errors, a lost display) go where the program's own diagnostics go.
    Platform::Window::SetLogSink([](const std::string& line) { DebugOutput::Narrow() << line << std::endl; });
    return true;
}

int MFCFrameworkAppCore::Run() {
    int exitCode = 1;
    bool failed = false;
    bool windowRan = false;
    try {
        // If this throws, m_current stays null: Shutdown is skipped and FailedRunExitCode receives
        // null.
        m_current = CreateApplication(m_factory, m_commandLine);
        m_current->SetLanguageID(static_cast<uint32_t>(m_languageId));
        // Held in a local, so that the hooks before and after the start-up get the same text.
        const WString commandLine(m_current->GetCommandLine());
        m_current->BeforeStartupCommandLine(commandLine);
        const OVRESULT result = m_current->RunApplicationStartup();
        // Tested before ThrowIfFailed, so that these results end the run without an error box.
        if (LFrameworkApp::IsQuietExitResult(result)) {
            StopSplash();
            exitCode = QuietExitCode(*m_current);
        } else {
            ThrowIfFailed(result, {kRunMethod, kSource, 368});
            m_current->AfterStartupCommandLine(commandLine);
            ThrowIfFailed(m_current->CreateMainWindow(m_current->GetRendererType()),
                          {kRunMethod, kSource, 349});
            RunMainWindow();
            // Reached only when RunMainWindow returns; an exception from it leaves the flag false.
            windowRan = true;
        }
    } catch (const std::exception& error) {
        ShowStartupError(m_frameworkStrings, error);
        failed = true;
    }
    // Comes before the exit code hooks below, which therefore see an application already shut
    // down. A quiet exit has taken its code earlier.
    if (m_current)
        m_current->Shutdown();
    // The order ranks the outcomes: a failure counts before a lost display, and that before a
    // closed window. A quiet exit keeps its code unless the display is gone.
    if (failed)
        exitCode = FailedRunExitCode(m_current.Get());
    else if (m_current && m_current->IsDisplayGone())
        exitCode = DisplayLostExitCode(*m_current);
    else if (windowRan)
        exitCode = WindowClosedExitCode(*m_current);
    // Let go only now, because the hooks above still need the object. From here on OnIdle answers
    // false.
    m_current = nullptr;
    m_splash = nullptr;
    return exitCode;
}

void MFCFrameworkAppCore::RunMainWindow() {
    LRootWindow* first = m_current->GetRootWindow(0);
    // A missing root window becomes E_FAIL and so takes the same way as a failed control: thrown
    // to Run, which shows the error box.
    ThrowIfFailed(first ? first->SetRootControlByName(m_current->GetMainControlName()) : E_FAIL,
                  {kRunMethod, kSource, 350});
    OSWindow* window = m_current->GetMainWindow();
    window->Show(Platform::Window::SW_SHOW);
    // Painted at once, so that the splash gives way to a drawn window.
    window->RedrawNow();
    StopSplash();
    // While the window is there, later starts hand their command lines to it instead of running.
    Platform::Window::MessageLoop& loop = m_current->GetMessageLoop();
    // Without an instance object, or when Listen fails, the window still runs; it just takes no
    // command lines from later starts.
    const bool listening = m_instance && m_instance->Listen();
    if (listening)
        loop.AddDescriptor(m_instance->ListeningDescriptor(), [this] { ServeHandOver(); });
    const int descriptor = listening ? m_instance->ListeningDescriptor() : -1;
    // Returns when the message loop has ended. The descriptor then leaves the loop before
    // listening stops, so that the loop does not watch one that is no longer served.
    m_current->Start();
    if (listening) {
        loop.RemoveDescriptor(descriptor);
        m_instance->StopListening();
    }
}

void MFCFrameworkAppCore::ServeHandOver() {
    m_instance->ServeHandOver([this](std::string_view commandLine) {
        // A command line arriving when there is no main window is dropped. The view need not end
        // in a zero, hence the std::string before c_str.
        if (OSWindow* window = m_current ? m_current->GetMainWindow() : nullptr)
            window->TakeHandOver(UTF8String(std::string(commandLine).c_str()));
    });
}

bool MFCFrameworkAppCore::OnIdle(int32_t count) {
    return m_current && m_current->OnIdle(count);
}

void MFCFrameworkAppCore::ShowStartupError(const RCPtr<LStringTable>& frameworkStrings,
                                           const std::exception& error) {
    LFrameworkApp::ShowStartupError(frameworkStrings, error, &LApplicationBase::ShowDesktopMessageBox);
}

} // namespace OV
