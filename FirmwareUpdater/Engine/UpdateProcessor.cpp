/*
 * Sets up the update engine from a command line and, where the options ask for it, carries the
 * update through without a window. Initialize and Reinitialize both go through Apply, which makes
 * a new engine, gives it the image path and the keyboard's definition, lets it scan and then
 * decides whether to start a transfer. The silent mode goes on to wait for the transfer and the
 * keyboard's restart, and turns the outcome into one line of text, where an empty line means
 * success. A stop request may come from another thread at any point, so the start and the waits
 * look at m_stopSignal again and again. StartUpdate and the private helpers use m_engine untested
 * and need an Apply that has put an engine there.
 */
#include "FirmwareUpdater/Engine/UpdateProcessor.h"

#include "FirmwareUpdater/Engine/StopSignals.h"
#include "OVFramework/System/ProgramFolder.h"
#include "OVFramework/Threads/WaitResult.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

using namespace OV;

namespace {

// In capitals because GetCommandLineOption searches an upper-cased copy of the line but takes the
// option as it is; a small letter here would never match. A trailing "=" marks an option that
// carries a value.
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
    // The length test keeps a lone quote from counting as both the opening and the closing one. A
    // pair with nothing between gives an empty text, and a value with only an opening quote stays
    // as typed.
    const int32_t length = value.GetLength();
    const char16_t* units = value.GetBuffer();
    if (length >= 2 && units[0] == kQuote && units[length - 1] == kQuote)
        return value.Mid(1, length - 2);
    return value;
}

// A path without its folder is taken in the working folder, where the user who typed it sees the file.
WString Absolute(const WString& path) {
    // An empty path stays empty instead of turning into the bare working folder, and the test also
    // guards the read of the first unit.
    if (path.IsEmpty() || path.GetBuffer()[0] == u'/')
        return path;
    // With an error code, current_path reports a working folder that is gone instead of throwing;
    // the path then stays relative.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (error)
        return path;
    return WString(folder.string().c_str()) + WString(u"/") + path;
}

std::string Utf8(const WString& text) {
    return text.ToUTF8().GetBuffer();
}

} // namespace

RCPtr<LUpdateProcessor> LUpdateProcessor::Create(EngineFactory createEngine) {
    return Create(std::move(createEngine), Timings());
}

RCPtr<LUpdateProcessor> LUpdateProcessor::Create(EngineFactory createEngine, const Timings& timings) {
    return RCPtr<LUpdateProcessor>(new LUpdateProcessor(std::move(createEngine), timings));
}

LUpdateProcessor::LUpdateProcessor(EngineFactory createEngine, const Timings& timings)
    : m_createEngine(std::move(createEngine)), m_timings(timings) {}

LUpdateProcessor::~LUpdateProcessor() = default;

OVRESULT LUpdateProcessor::Initialize(const WString& commandLine) {
    return Apply(commandLine, true);
}

// Both tests are needed: the device state can stay Updating after the image went out, and by
// itself it would refuse a set-up that is possible again.
OVRESULT LUpdateProcessor::Reinitialize() {
    // A new engine now would start a second transfer beside the running one.
    if (m_engine && m_engine->GetDeviceState() == LUpdateEngineInterface::Updating &&
        m_engine->GetUpdateResult(false) == LUpdateEngineInterface::UpdateRunning)
        return E_FAIL;
    return Apply(m_commandLine, false);
}

bool LUpdateProcessor::RequestStop(int signal) {
    int none = 0;
    // Exchanges only while the value is still 0, so the first signal is kept: 2 followed by 15
    // leaves 2. It is stored before the engine is looked at, while StartUpdate starts first and
    // reads the signal afterwards, so a stop that crosses a start is noticed on one side or the
    // other.
    m_stopSignal.compare_exchange_strong(none, signal);
    RCPtr<LUpdateEngineInterface> engine;
    {
        // Held just long enough to copy the counted pointer. The copy keeps the engine alive if
        // Apply replaces it meanwhile, and the calls below do not hold up that replacement.
        std::lock_guard lock(m_engineLock);
        engine = m_engine;
    }
    // A transfer that has sent the whole image keeps its device state until the keyboard is probed again.
    if (!engine || engine->GetUpdateResult(false) != LUpdateEngineInterface::UpdateRunning ||
        Failed(engine->SetDeviceAbortFlag()))
        return false;
    m_updateStopped = true;
    return true;
}

OVRESULT LUpdateProcessor::StartUpdate() {
    if (IsStopRequested()) {
        m_updateStopped = true;
        return E_ABORT;
    }
    const OVRESULT result = m_engine->StartUpdate();
    // A stop that came meanwhile found no transfer to stop yet.
    if (Succeeded(result) && IsStopRequested() && Succeeded(m_engine->SetDeviceAbortFlag()))
        m_updateStopped = true;
    // The result of the start itself, so success does not rule out that the transfer has already
    // been asked to stop.
    return result;
}

int32_t LUpdateProcessor::SetAlwaysUpdate(bool value) {
    if (m_alwaysUpdate == value)
        return 1;
    m_alwaysUpdate = value;
    return 0;
}

bool LUpdateProcessor::GetCommandLineOption(const WString& commandLine, const WString& option,
                                            WString& value) {
    // Emptied first, so that the value is empty whenever the option is not found or carries none.
    value.Empty();
    const int32_t optionLength = option.GetLength();
    if (optionLength < 2 || option.GetBuffer()[0] != u'-')
        return false;
    // The position found in the upper-cased copy is used on the original line below, which holds
    // as long as upper-casing keeps the length.
    const int32_t start = commandLine.ToUpper().Find(option);
    if (start < 0)
        return false;
    const int32_t length = commandLine.GetLength();
    const char16_t* units = commandLine.GetBuffer();
    const int32_t end = start + optionLength;
    // The check of the next character keeps "-SILENT" from matching the start of
    // "-SILENT_IF_UPDATE_NOT_NEEDED", where "_" follows.
    if (option.GetBuffer()[optionLength - 1] != u'=')
        return end == length || units[end] == kBlank;
    if (end < length && units[end] == kBlank)
        return false;
    // With nothing behind the "=" at the end of the line, stop equals end, and the option is found
    // with an empty value.
    int32_t stop = length;
    if (end < length && units[end] == kQuote) {
        // For -FIRMWARE_IMAGE_NAME="my fw.led" at position 0, end is 21, the closing quote is at
        // 31 and stop becomes 32, so 11 characters are taken, quotes included. Without a closing
        // quote the rest of the line is the value.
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
    // The full path wins when both options are given. It may still be relative, and is then
    // completed from the working folder, while a bare image name belongs to the program's folder.
    if (GetCommandLineOption(m_commandLine, kAbsoluteFirmwareFilePath, value)) {
        path = Unquoted(value);
    } else {
        const WString name = GetCommandLineOption(m_commandLine, kFirmwareImageName, value)
                                 ? Unquoted(value)
                                 : WString(kDefaultFirmwareFileName);
        path = GetProgramFolder() + WString(u"/") + name;
    }
    path = Absolute(path);
    // A missing file is the engine's file state for the window to show.
    m_engine->SetFirmwareFileFixedVersion(path);
}

OVRESULT LUpdateProcessor::Apply(const WString& commandLine, bool atStartUp) {
    m_silentUpdateIncomplete = false;
    m_silentRunProblem.clear();
    // The first command line that is not empty is kept for good. -ALWAYS_UPDATE is read only then,
    // so a later SetAlwaysUpdate(false) survives Reinitialize.
    if (m_commandLine.IsEmpty()) {
        m_commandLine = commandLine;
        WString value;
        if (GetCommandLineOption(commandLine, kAlwaysUpdate, value))
            m_alwaysUpdate = true;
    }
    const bool silent = HasOption(kSilent);
    {
        // Made before the lock is taken, so that RequestStop on another thread does not wait for
        // the factory.
        RCPtr<LUpdateEngineInterface> engine = m_createEngine();
        std::lock_guard lock(m_engineLock);
        m_engine = std::move(engine);
    }
    static constexpr ErrorSite kSite{"LUpdateProcessor::Initialize", "Engine\\UpdateProcessor", 119};
    ThrowIfFailed(m_engine ? m_engine->Initialize(commandLine) : E_FAIL, kSite);

    SetFirmwareFilePath();
    // The state is read afresh for each step, because defining the keyboard can change it to the
    // one that calls for a scan.
    if (m_engine->GetDeviceState() == LUpdateEngineInterface::NoDeviceDefined)
        SetDeviceDefinitions();
    if (m_engine->GetDeviceState() == LUpdateEngineInterface::NoDeviceFound)
        m_engine->ScanForDevices();

    // Relies on the order of the enum: states up to CannotUpdate have no keyboard to update. The
    // result is S_OK even in the silent mode, so the window opens and only the problem text tells
    // of it.
    if (m_engine->GetDeviceState() <= LUpdateEngineInterface::CannotUpdate ||
        m_engine->GetFirmwareFileState() != LUpdateEngineInterface::FileFoundWithVersion) {
        if (silent)
            m_silentRunProblem = NothingToUpdateProblem();
        return S_OK;
    }

    const bool wanted = m_engine->IsUpdateNeeded() || m_alwaysUpdate;
    if (!wanted && HasOption(kSilentIfUpdateNotNeeded))
        return kQuietExit;

    const bool automatic = HasOption(kStartUpdateAutomatically);
    if (wanted && (silent || automatic) && !IsStopRequested()) {
        // A keyboard in normal mode must change modes first. Only start-up waits for its restart
        // here; Reinitialize sends the request and returns, so the window is not blocked.
        if (m_engine->GetDeviceState() == LUpdateEngineInterface::NormalMode) {
            if (Succeeded(m_engine->EnterUpdateMode()) && atStartUp)
                StartUpdateOnceRestarted();
        } else {
            StartUpdate();
        }
    }
    if (!silent)
        return S_OK;
    if (atStartUp && wanted) {
        const bool inTime = WaitForSilentUpdate();
        // The keyboard installs the image with a restart; the update is done only when it is back with it.
        if (m_engine->GetUpdateResult(false) == LUpdateEngineInterface::UpdateSent && !IsStopRequested())
            WaitForDeviceState(LUpdateEngineInterface::NormalMode);
        // The flag follows from the text, so UpdateProblem must return an empty text for success
        // and nothing else.
        m_silentRunProblem = UpdateProblem(inTime);
        m_silentUpdateIncomplete = !m_silentRunProblem.empty();
    }
    return kQuietExit;
}

bool LUpdateProcessor::HasOption(const char16_t* option) const {
    WString value;
    return GetCommandLineOption(m_commandLine, option, value);
}

void LUpdateProcessor::WaitForDeviceState(LUpdateEngineInterface::DeviceState state) {
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps changes of the system time out of the limit. With the defaults of 500
    // and 10000 ms there are at most 20 probes, fewer when the probes themselves take time.
    // Callers must read the state again, since the loop also ends at the limit or on a stop.
    const Clock::time_point end = Clock::now() + m_timings.refreshLimit;
    while (m_engine->GetDeviceState() != state && Clock::now() < end && !IsStopRequested()) {
        std::this_thread::sleep_for(m_timings.refreshInterval);
        m_engine->RefreshSelectedDevice();
    }
}

// The keyboard restarts as the update-mode device after entering its update mode; it is looked for as the
// window looks for it, and the update starts once it is there. The limit counts the probes' own waits too.
void LUpdateProcessor::StartUpdateOnceRestarted() {
    WaitForDeviceState(LUpdateEngineInterface::ReadyToUpdate);
    if (m_engine->GetDeviceState() == LUpdateEngineInterface::ReadyToUpdate)
        StartUpdate();
}

// A transfer still running at the limit is asked to stop, and the program ends only after its worker did:
// the worker stops after the block in flight, or when the keyboard's acknowledgement does not come.
bool LUpdateProcessor::WaitForSilentUpdate() {
    // Success means only that the transfer ended within the limit, not that it went well;
    // UpdateProblem judges that.
    if (Succeeded(m_engine->WaitForUpdateEnd(ToWaitMilliseconds(m_timings.silentUpdateLimit))))
        return true;
    m_engine->SetDeviceAbortFlag();
    m_engine->WaitForUpdateEnd(WaitForever);
    return false;
}

std::string LUpdateProcessor::NothingToUpdateProblem() const {
    // The keyboard is judged before the file, so when both are missing the text names the
    // keyboard.
    const LUpdateEngineInterface::DeviceState state = m_engine->GetDeviceState();
    if (state < LUpdateEngineInterface::CannotUpdate)
        return "no KD25 was found";
    if (state == LUpdateEngineInterface::CannotUpdate)
        return "the KD25 did not answer";
    WString path;
    m_engine->GetFirmwareFilePath(path);
    const std::string image = "the firmware image " + Utf8(path);
    const FirmwareImage::Finding finding = m_engine->GetFirmwareFileFinding();
    switch (finding.fault) {
    case FirmwareImage::Fault::NotRegularFile:
        return image + " is no regular file";
    case FirmwareImage::Fault::TooLarge:
        return image + " is larger than an image can be (" +
               std::to_string(FirmwareImage::kMaxTextBytes / (1024 * 1024)) + " MiB)";
    case FirmwareImage::Fault::Unreadable:
        // With the system's reason where it refused: no permission, a loop of links, a name too long.
        return image + " cannot be read" +
               (finding.error ? " (" + std::generic_category().message(finding.error) + ")" : "");
    case FirmwareImage::Fault::NotWholeImage:
        return image + " is no whole image";
    default:
        return image + " was not found";
    }
}

std::string LUpdateProcessor::StopProblem(int signal) {
    return std::string("the update was stopped by ") + StopSignals::Name(signal);
}

std::string LUpdateProcessor::UpdateProblem(bool inTime) const {
    // The stop and the time limit come before the engine's result, because both can leave the
    // transfer aborted and the text would then lose the cause.
    if (IsStopRequested())
        return StopProblem(m_stopSignal.load());
    if (!inTime)
        return "the update did not end in time and was aborted";
    int32_t reason = LUpdateEngineInterface::NoReason;
    switch (m_engine->GetUpdateResult(false)) {
    case LUpdateEngineInterface::UpdateAborted:
        return "the update was aborted";
    case LUpdateEngineInterface::UpdateFailed:
        return "the update failed: the firmware image could not be read, or the keyboard did not take it";
    case LUpdateEngineInterface::UpdateSent:
        break;
    // No transfer ran to an end here: either the engine refused the file or the keyboard never
    // became ready.
    default:
        if (Succeeded(m_engine->GetCannotUpdateReason(reason)) &&
            reason == LUpdateEngineInterface::FileAccessFailure)
            return "the firmware image cannot be read or is no whole image; the keyboard was left as it was";
        return "the keyboard did not come back in its update mode";
    }
    if (m_engine->GetDeviceState() != LUpdateEngineInterface::NormalMode)
        return "the keyboard took the image but did not come back in its normal mode";
    WString device;
    WString file;
    m_engine->GetDeviceFirmwareVersionText(device);
    m_engine->GetFirmwareFileVersionText(file);
    // Being back in normal mode does not prove that the image was installed, so the version the
    // keyboard now reports is compared with the file's as text.
    if (!(device == file))
        return "the keyboard came back at version " + Utf8(device) + ", not the image's " + Utf8(file);
    return "";
}
