#include "OVFramework/Application/ApplicationBaseWin.h"

#include "OVFramework/Application/ApplicationName.h"
#include "OVFramework/System/DebugOption.h"
#include "OVFramework/System/DebugOutput.h"
#include "OVFramework/System/Version.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "Platform/Shell/LanguageId.h"
#include "Platform/Shell/MessageBox.h"
#include "Platform/Shell/Resource.h"

namespace OV {

namespace {

constexpr std::string_view kSource = "Application/ApplicationBaseWin";
constexpr ErrorSite kLoadSite{"OV::MFCFrameworkApp<LApplication>::InitApplication", kSource, 0};
constexpr std::string_view kRunMethod = "OV::MFCFrameworkApp<LApplication>::Run";

} // namespace

MFCFrameworkAppCore::MFCFrameworkAppCore(const UTF8String& commandLine) : m_commandLine(commandLine) {}

MFCFrameworkAppCore::~MFCFrameworkAppCore() = default;

int MFCFrameworkAppCore::StartupCore(int32_t language) {
    m_languageId = language != -1 ? language : Platform::Shell::UserDefaultLanguageId();
    int exitCode = -1;
    if (InitApplication())
        exitCode = InitInstance() ? Run() : ExitInstance();
    m_factory = nullptr;
    m_frameworkStrings = nullptr;
    return exitCode;
}

bool MFCFrameworkAppCore::InitApplication() {
    try {
        m_factory = LoadDocuments(m_languageId);
        m_frameworkStrings = m_factory->GetFrameworkStringTable();
        m_instance =
            std::make_unique<Platform::Shell::SingleInstance>(GetApplicationName().ToUTF8().GetBuffer());
        if (m_instance->IsFirst())
            return true;
        // The first instance raises its main window when it takes the command line. Without a window there
        // this start runs as a further instance; one that does not answer is there all the same.
        return m_instance->HandOverCommandLine(m_commandLine.GetBuffer()) ==
               Platform::Shell::SingleInstance::HandOver::NoWindow;
    } catch (const std::exception& error) {
        ShowStartupError(m_frameworkStrings, error);
        return false;
    }
}

RCPtr<LControlFactory> MFCFrameworkAppCore::LoadDocuments(int32_t language) {
    RCPtr<LControlFactory> factory(
        new LControlFactory(Version(Platform::Shell::kProgramModule).GetProductName()));
    // The skins' images are read from the program's embedded documents too.
    LBitmap::SetResourceFinder(&Platform::Shell::FindResource);
    ThrowIfFailed(factory->LoadStringsAndSkins(u"::", language), kLoadSite);
    return factory;
}

bool MFCFrameworkAppCore::InitInstance() {
    ApplyDebugOption(ParseDebugOption(m_commandLine.GetBuffer()));
    return true;
}

int MFCFrameworkAppCore::Run() {
    int exitCode = 1;
    bool failed = false;
    try {
        m_current = CreateApplication(m_factory, m_commandLine);
        const WString commandLine(m_current->GetCommandLine());
        m_current->BeforeStartupCommandLine(commandLine);
        const OVRESULT result = m_current->RunApplicationStartup();
        if (LFrameworkApp::IsQuietExitResult(result)) {
            exitCode = QuietExitCode(*m_current);
        } else {
            ThrowIfFailed(result, {kRunMethod, kSource, 368});
            m_current->AfterStartupCommandLine(commandLine);
            ThrowIfFailed(m_current->CreateMainWindow(m_current->GetRendererType()),
                          {kRunMethod, kSource, 349});
        }
    } catch (const std::exception& error) {
        ShowStartupError(m_frameworkStrings, error);
        failed = true;
    }
    if (m_current)
        m_current->Shutdown();
    if (failed)
        exitCode = FailedRunExitCode(m_current.Get());
    m_current = nullptr;
    return exitCode;
}

bool MFCFrameworkAppCore::OnIdle(int32_t count) {
    if (!m_current || m_current->IsExitRequested())
        return false;
    return m_current->ProcessNotifications(count == 0) && count < 2;
}

void MFCFrameworkAppCore::ShowStartupError(const RCPtr<LStringTable>& frameworkStrings,
                                           const std::exception& error) {
    WString text(u"The application encountered problems during startup and will now close.");
    WString caption(u"Error");
    if (frameworkStrings) {
        frameworkStrings->GetString(u"STARTUP_ERROR", text);
        frameworkStrings->GetString(u"STARTUP_ERROR_CAPTION", caption);
    }
    LApplicationBase::ShowDesktopMessageBox(text, caption, Platform::Shell::kMessageBoxIconError);
    DebugOutput::Narrow() << error.what() << std::endl;
}

} // namespace OV
