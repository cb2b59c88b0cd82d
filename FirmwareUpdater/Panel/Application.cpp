#include "FirmwareUpdater/Panel/Application.h"

#include "Platform/Shell/Desktop.h"
#include "Platform/Shell/LanguageId.h"

#include <iostream>

using namespace OV;

namespace {

constexpr int kExitNormal = 1;
constexpr int kExitSilentUpdateIncomplete = 2;

const char* const kStartupError = "The application encountered problems during startup and will now close.";

} // namespace

RCPtr<LApplication> LApplication::Create(const RCPtr<LControlFactory>& factory, const UTF8String& commandLine,
                                         LUpdateProcessor::EngineFactory createEngine,
                                         FontSource fontSource) {
    return RCPtr<LApplication>(
        new LApplication(factory, commandLine, std::move(createEngine), std::move(fontSource)));
}

RCPtr<LControlFactory> LApplication::LoadDocuments() {
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    static constexpr ErrorSite kSite{"OV::MFCFrameworkApp<LApplication>::InitApplication",
                                     "Application/ApplicationBaseWin", 0};
    ThrowIfFailed(factory->LoadStringsAndSkins(u"::", Platform::Shell::UserDefaultLanguageId()), kSite);
    return factory;
}

LApplication::LApplication(const RCPtr<LControlFactory>& factory, const UTF8String& commandLine,
                           LUpdateProcessor::EngineFactory createEngine, FontSource fontSource)
    : LApplicationBase(factory, factory ? factory->GetFrameworkStringTable() : nullptr, commandLine,
                       std::move(fontSource)),
      m_createEngine(std::move(createEngine)) {}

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
    m_updateProcessor = LUpdateProcessor::Create(m_createEngine);
    WString commandLine;
    if (Failed(ConvertUTF8ToUTF16(commandLine, GetCommandLine().GetBuffer(), GetCommandLine().GetLength()))) {
        static constexpr ErrorSite kSite{"LApplication::RunApplicationStartup", "Panel\\Application", 0};
        Raise(ErrorKind::InvalidArgument, {"the command line is not UTF-8"}, kSite);
    }
    return m_updateProcessor->Initialize(commandLine);
}

int LApplication::RunProgram(const UTF8String& commandLine, LUpdateProcessor::EngineFactory createEngine) {
    // Read leniently: the option decides the exit code also when the line cannot be read whole.
    WString ignored;
    const bool silent = LUpdateProcessor::GetCommandLineOption(WString(commandLine), u"-SILENT", ignored);
    const int nothingUpdated = silent ? kExitSilentUpdateIncomplete : kExitNormal;
    try {
        const RCPtr<LApplication> application = Create(LoadDocuments(), commandLine, std::move(createEngine));
        const OVRESULT result = application->RunApplicationStartup();
        const RCPtr<LUpdateProcessor>& processor = application->GetUpdateProcessor();
        if (IsQuietExitResult(result)) {
            if (!processor || !processor->IsSilentUpdateIncomplete())
                return kExitNormal;
            std::cerr << "flashwell: the firmware was not updated: " << processor->GetSilentRunProblem()
                      << '\n';
            return kExitSilentUpdateIncomplete;
        }
        static constexpr ErrorSite kSite{"OV::MFCFrameworkApp<LApplication>::Run",
                                         "Application/ApplicationBaseWin", 368};
        ThrowIfFailed(result, kSite);
        // An update started for the window runs to its end rather than being cut off at exit.
        if (const RCPtr<LUpdateEngineInterface> engine = processor->GetEngine())
            engine->WaitForUpdateEnd(WaitForever);
        if (silent) {
            std::cerr << "flashwell: the firmware was not updated: " << processor->GetSilentRunProblem()
                      << '\n';
            return kExitSilentUpdateIncomplete;
        }
        std::cerr
            << "flashwell: the updater window would open now, but this build has none; run with -SILENT "
               "to update without it\n";
        return nothingUpdated;
    } catch (const std::exception& error) {
        std::cerr << "flashwell: " << kStartupError << " " << error.what() << '\n';
        return nothingUpdated;
    }
}
