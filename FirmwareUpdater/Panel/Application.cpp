#include "FirmwareUpdater/Panel/Application.h"

#include <iostream>

using namespace OV;

namespace {

constexpr int kExitNormal = 1;
constexpr int kExitSilentUpdateIncomplete = 2;

const char* const kStartupError = "The application encountered problems during startup and will now close.";

} // namespace

RCPtr<LApplication> LApplication::Create(const UTF8String& commandLine,
                                         LUpdateProcessor::EngineFactory createEngine) {
    return RCPtr<LApplication>(new LApplication(commandLine, std::move(createEngine)));
}

LApplication::LApplication(const UTF8String& commandLine, LUpdateProcessor::EngineFactory createEngine)
    : LFrameworkApp(nullptr), m_commandLine(commandLine), m_createEngine(std::move(createEngine)) {}

OVRESULT LApplication::RunApplicationStartup() {
    const OVRESULT framework = LFrameworkApp::RunApplicationStartup();
    if (Failed(framework))
        return framework;
    m_updateProcessor = LUpdateProcessor::Create(m_createEngine);
    WString commandLine;
    if (Failed(ConvertUTF8ToUTF16(commandLine, m_commandLine.GetBuffer(), m_commandLine.GetLength()))) {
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
        const RCPtr<LApplication> application = Create(commandLine, std::move(createEngine));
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
