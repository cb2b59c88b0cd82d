#include "FirmwareUpdater/Engine/UpdateProcessor.h"

#include "OVFramework/System/ProgramFolder.h"

#include <chrono>
#include <thread>

using namespace OV;

namespace {

const char16_t* const kAlwaysUpdate = u"-ALWAYS_UPDATE";
const char16_t* const kSilentIfUpdateNotNeeded = u"-SILENT_IF_UPDATE_NOT_NEEDED";
const char16_t* const kSilent = u"-SILENT";
const char16_t* const kStartUpdateAutomatically = u"-START_UPDATE_AUTOMATICALLY";
const char16_t* const kAbsoluteFirmwareFilePath = u"-ABSOLUTE_FIRMWARE_FILE_PATH=";
const char16_t* const kFirmwareImageName = u"-FIRMWARE_IMAGE_NAME=";
const char16_t* const kDefaultFirmwareFileName = u"KDSeries49.led";

constexpr char16_t kBlank = u' ';
constexpr char16_t kQuote = u'"';

// A value given in double quotes (so that it may hold blanks) without them.
WString Unquoted(const WString& value) {
    const int32_t length = value.GetLength();
    const char16_t* units = value.GetBuffer();
    if (length >= 2 && units[0] == kQuote && units[length - 1] == kQuote)
        return value.Mid(1, length - 2);
    return value;
}

} // namespace

RCPtr<LUpdateProcessor> LUpdateProcessor::Create(EngineFactory createEngine) {
    return Create(std::move(createEngine), Timing());
}

RCPtr<LUpdateProcessor> LUpdateProcessor::Create(EngineFactory createEngine, const Timing& timing) {
    return RCPtr<LUpdateProcessor>(new LUpdateProcessor(std::move(createEngine), timing));
}

LUpdateProcessor::LUpdateProcessor(EngineFactory createEngine, const Timing& timing)
    : m_createEngine(std::move(createEngine)), m_timing(timing) {}

OVRESULT LUpdateProcessor::Initialize(const WString& commandLine) {
    return Apply(commandLine, true);
}

OVRESULT LUpdateProcessor::Reinitialize() {
    return Apply(m_commandLine, false);
}

int32_t LUpdateProcessor::SetAlwaysUpdate(bool value) {
    if (m_alwaysUpdate == value)
        return 1;
    m_alwaysUpdate = value;
    return 0;
}

bool LUpdateProcessor::GetCommandLineOption(const WString& commandLine, const WString& option,
                                            WString& value) {
    value.Empty();
    const int32_t optionLength = option.GetLength();
    if (optionLength < 2 || option.GetBuffer()[0] != u'-')
        return false;
    const int32_t start = commandLine.ToUpper().Find(option);
    if (start < 0)
        return false;
    const int32_t length = commandLine.GetLength();
    const char16_t* units = commandLine.GetBuffer();
    const int32_t end = start + optionLength;
    if (option.GetBuffer()[optionLength - 1] != u'=')
        return end == length || units[end] == kBlank;
    if (end < length && units[end] == kBlank)
        return false;
    int32_t stop = length;
    if (end < length && units[end] == kQuote) {
        const int32_t closing = commandLine.Find('"', end + 1);
        if (closing >= 0)
            stop = closing + 1;
    } else if (const int32_t blank = commandLine.Find(' ', end); blank >= 0) {
        stop = blank;
    }
    value = commandLine.Mid(end, stop - end);
    return true;
}

void LUpdateProcessor::SetDeviceDefinitions() {
    Array<LUpdateEngineInterface::DeviceDefinition> definitions;
    definitions.Add(
        {GetNormalModePortName(), GetUpdateModePortName(), GetNormalModePortName(), GetUpdateModePortName()});
    m_engine->SetDeviceDefinitions(definitions);
}

void LUpdateProcessor::SetFirmwareFilePath() {
    WString value;
    WString path;
    if (GetCommandLineOption(m_commandLine, kAbsoluteFirmwareFilePath, value)) {
        path = Unquoted(value);
    } else {
        const WString name = GetCommandLineOption(m_commandLine, kFirmwareImageName, value)
                                 ? Unquoted(value)
                                 : WString(kDefaultFirmwareFileName);
        path = GetProgramFolder() + WString(u"/") + name;
    }
    // A missing file is the engine's file state for the window to show.
    m_engine->SetFirmwareFileFixedVersion(path);
}

OVRESULT LUpdateProcessor::Apply(const WString& commandLine, bool atStartUp) {
    m_silentUpdateIncomplete = false;
    if (m_commandLine.IsEmpty()) {
        m_commandLine = commandLine;
        WString value;
        if (GetCommandLineOption(commandLine, kAlwaysUpdate, value))
            m_alwaysUpdate = true;
    }

    m_engine = m_createEngine();
    static constexpr ErrorSite kSite{"LUpdateProcessor::Initialize", "Engine\\UpdateProcessor", 119};
    ThrowIfFailed(m_engine ? m_engine->Initialize(commandLine) : E_FAIL, kSite);

    SetFirmwareFilePath();
    if (m_engine->GetDeviceState() == LUpdateEngineInterface::NoDeviceDefined)
        SetDeviceDefinitions();
    if (m_engine->GetDeviceState() == LUpdateEngineInterface::NoDeviceFound)
        m_engine->ScanForDevices();

    if (m_engine->GetDeviceState() <= LUpdateEngineInterface::CannotUpdate ||
        m_engine->GetFirmwareFileState() != LUpdateEngineInterface::FileFoundWithVersion)
        return S_OK;

    const bool wanted = m_engine->IsUpdateNeeded() || m_alwaysUpdate;
    if (!wanted && HasOption(kSilentIfUpdateNotNeeded))
        return kQuietExit;

    const bool silent = HasOption(kSilent);
    const bool automatic = HasOption(kStartUpdateAutomatically);
    if (wanted && (silent || automatic)) {
        if (m_engine->GetDeviceState() == LUpdateEngineInterface::NormalMode) {
            if (Succeeded(m_engine->EnterUpdateMode()) && atStartUp)
                StartUpdateOnceRestarted();
        } else {
            m_engine->StartUpdate();
        }
    }
    if (!silent)
        return S_OK;
    if (atStartUp) {
        WaitForSilentUpdate();
        m_silentUpdateIncomplete =
            wanted && m_engine->GetUpdateResult(false) != LUpdateEngineInterface::UpdateSent;
    }
    return kQuietExit;
}

bool LUpdateProcessor::HasOption(const char16_t* option) const {
    WString value;
    return GetCommandLineOption(m_commandLine, option, value);
}

// The keyboard restarts as the update-mode device after entering its update mode; it is looked for as the
// window looks for it, and the update starts once it is there. The limit counts the probes' own waits too.
void LUpdateProcessor::StartUpdateOnceRestarted() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(m_timing.refreshLimitMs);
    while (m_engine->GetDeviceState() == LUpdateEngineInterface::EnteringUpdateMode && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.refreshIntervalMs));
        m_engine->RefreshSelectedDevice();
    }
    if (m_engine->GetDeviceState() == LUpdateEngineInterface::ReadyToUpdate)
        m_engine->StartUpdate();
}

// A transfer still running at the limit is asked to stop, and the program ends only after its worker did.
void LUpdateProcessor::WaitForSilentUpdate() {
    if (Succeeded(m_engine->WaitForUpdateEnd(m_timing.silentUpdateLimitMs)))
        return;
    m_engine->SetDeviceAbortFlag();
    m_engine->WaitForUpdateEnd(m_timing.abortLimitMs);
}
