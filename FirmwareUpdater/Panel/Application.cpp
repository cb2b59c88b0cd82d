#include "FirmwareUpdater/Panel/Application.h"

#include "FirmwareUpdater/UI/MainControl.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "Platform/Shell/Desktop.h"

#include <iostream>

using namespace OV;

namespace {

constexpr int kExitNormal = 1;
constexpr int kExitSilentUpdateIncomplete = 2;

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
    GetControlFactory()->RegisterControlCreateFunction(u"FirmwareUpdater.MainControl", &LMainControl::Create);
    m_updateProcessor = LUpdateProcessor::Create(m_createEngine);
    WString commandLine;
    if (Failed(ConvertUTF8ToUTF16(commandLine, GetCommandLine().GetBuffer(), GetCommandLine().GetLength()))) {
        static constexpr ErrorSite kSite{"LApplication::RunApplicationStartup", "Panel\\Application", 0};
        Raise(ErrorKind::InvalidArgument, {"the command line is not UTF-8"}, kSite);
    }
    return m_updateProcessor->Initialize(commandLine);
}

bool LApplication::CanExit() {
    LRootWindow* window = GetRootWindow(0);
    const auto* mainControl =
        window ? dynamic_cast<const LMainControl*>(window->GetRootControl().Get()) : nullptr;
    return !mainControl || mainControl->IsUpdateNotRunning();
}

int LApplication::EndQuietly() const {
    if (!m_updateProcessor || !m_updateProcessor->IsSilentUpdateIncomplete())
        return kExitNormal;
    std::cerr << "flashwell: the firmware was not updated: " << m_updateProcessor->GetSilentRunProblem()
              << '\n';
    return kExitSilentUpdateIncomplete;
}

int LApplication::EndFailedRun(const LApplication* application, const UTF8String& commandLine) {
    // Read leniently: the option decides the exit code also when the line cannot be read whole.
    WString ignored;
    if (!LUpdateProcessor::GetCommandLineOption(WString(commandLine), u"-SILENT", ignored))
        return kExitNormal;
    if (application && application->m_updateProcessor &&
        !application->m_updateProcessor->GetSilentRunProblem().empty())
        std::cerr << "flashwell: the firmware was not updated: "
                  << application->m_updateProcessor->GetSilentRunProblem() << '\n';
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
        return kExitSilentUpdateIncomplete;
    default:
        return kExitNormal;
    }
}

OVRESULT LApplication::Shutdown() {
    if (m_updateProcessor) {
        if (const RCPtr<LUpdateEngineInterface> engine = m_updateProcessor->GetEngine())
            engine->WaitForUpdateEnd(WaitForever);
    }
    return LApplicationBase::Shutdown();
}
