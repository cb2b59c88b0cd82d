/*
 * Keeps the device state, file state, selection and update result, and moves them along as the
 * caller defines devices, scans, selects one and starts an update. Starting an update passes a
 * task to the worker thread, which comes back through DoWork into the derived engine's
 * PerformUpdate and ends with a completion notification. State setters swap an atomic value and
 * post when it really changed, so both threads can read states without a lock. The file path,
 * version and finding belong together and share a mutex instead.
 */
#include "FirmwareUpdater/Engine/UpdateEngineInterface.h"

#include "FirmwareUpdater/Engine/FirmwareUpdateCompletedNotificationData.h"
#include "FirmwareUpdater/Engine/FirmwareUpdateProgressNotificationData.h"
#include "FirmwareUpdater/Engine/StateChangeNotificationData.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Utilities/Storage/OVFile.h"

using namespace OV;

namespace {

// The version every existing image file is taken to have: the file itself carries none.
FirmwareVersion FixedFileVersion() {
    // The numbers and the text must be changed together: GetFirmwareFileVersionText hands out the
    // text as it stands and does not build it from the numbers.
    return FirmwareVersion{{1, 0, 0, 6}, WString(u"1.0.0.6")};
}

const char16_t* const kNotAvailable = u"N/A";

} // namespace

// One event serves all updates: StartUpdate hands it to the worker with the task, and
// WaitForUpdateEnd waits on it.
LUpdateEngineInterface::LUpdateEngineInterface() : m_doneEvent(LEvent::Create(true)) {}

LUpdateEngineInterface::~LUpdateEngineInterface() = default;

OVRESULT LUpdateEngineInterface::DoWork(RCPtr<LRefCountedObject>& params) {
    // The cast gives null for parameters of another type, so a foreign task is turned away before
    // any state is touched or completion posted.
    const RCPtr<LHolder<ThreadWorkerTask>> task = DynamicRCPtrCast<LHolder<ThreadWorkerTask>>(params);
    if (!task || task->Value() != PerformUpdateTask)
        return E_FAIL;
    OVRESULT result;
    try {
        result = PerformUpdate();
    } catch (...) {
        // Whatever broke the transfer, the keyboard did not get the whole image.
        result = E_FAIL;
        // The result goes before the state, so whoever reacts to the change to state 4 already
        // finds a finished result instead of a running one.
        SetUpdateResult(UpdateFailed);
        SetDeviceState(CannotUpdate);
    }
    PostFirmwareUpdateCompleted(Succeeded(result));
    return result;
}

OVRESULT LUpdateEngineInterface::Initialize(const WString&) {
    return S_OK;
}

LUpdateEngineInterface::DeviceState LUpdateEngineInterface::GetDeviceState() const {
    return static_cast<DeviceState>(m_deviceState.load());
}

OVRESULT LUpdateEngineInterface::SetDeviceDefinitions(const IArray<DeviceDefinition>& definitions) {
    if (IsBusy(m_deviceState.load()))
        return E_FAIL;
    m_definitions.Assign(definitions);
    // Dropped before the state is announced, so a listener that asks for the selection on that
    // change gets -1 and not an index from the old list.
    m_selection.store(-1);
    SetDeviceState(NoDeviceFound);
    return S_OK;
}

OVRESULT LUpdateEngineInterface::ScanForDevices() {
    if (IsBusy(m_deviceState.load()))
        return E_FAIL;
    m_selection.store(-1);
    const OVRESULT result = EnumerateDevices();
    const uint32_t count = GetDeviceCount();
    // A failed enumeration counts as no device even if the count is above zero.
    if (count == 0 || Failed(result)) {
        SetDeviceState(NoDeviceFound);
    } else if (count == 1) {
        // Unannounced: the selection that follows announces where it leads, as a change from 3.
        m_deviceState.store(NoDeviceSelected);
        // SelectDevice refuses states below 3, so without the store above a first scan, coming
        // from state 1, would leave the single device unselected.
        SelectDevice(0);
    } else {
        SetDeviceState(NoDeviceSelected);
    }
    return result;
}

OVRESULT LUpdateEngineInterface::SelectDevice(uint32_t index) {
    const int32_t state = m_deviceState.load();
    if (state < NoDeviceSelected || state == EnteringUpdateMode || state == Updating)
        return E_FAIL;
    // Cleared before the range check, so a bad index also loses the earlier selection. With two
    // devices found, index 2 leaves the selection at -1 and the state at 3.
    m_selection.store(-1);
    if (index >= GetDeviceCount()) {
        SetDeviceState(NoDeviceSelected);
        return E_INVALIDARG;
    }
    m_selection.store(static_cast<int32_t>(index));
    int32_t reason = NoReason;
    // A reason outranks the mode, and a reason that cannot be read counts as one: a device in
    // update mode still ends in state 4 then.
    if (Failed(GetDeviceCannotUpdateReason(index, reason)) || reason != NoReason)
        SetDeviceState(CannotUpdate);
    else
        SetDeviceState(IsDeviceInUpdateMode(index) ? ReadyToUpdate : NormalMode);
    return S_OK;
}

int32_t LUpdateEngineInterface::GetSelectedDeviceIndex() const {
    return m_selection.load();
}

OVRESULT LUpdateEngineInterface::GetCannotUpdateReason(int32_t& reason) {
    if (m_deviceState.load() == CannotUpdate)
        return GetDeviceCannotUpdateReason(static_cast<uint32_t>(m_selection.load()), reason);
    reason = NoReason;
    return E_FAIL;
}

OVRESULT LUpdateEngineInterface::GetDeviceFirmwareVersionText(WString& text) {
    // Set first, so both failing returns below leave "N/A" in the text.
    text = kNotAvailable;
    if (m_deviceState.load() <= NoDeviceSelected)
        return E_FAIL;
    FirmwareVersion version;
    if (Failed(GetDeviceFirmwareVersion(static_cast<uint32_t>(m_selection.load()), version)))
        return E_FAIL;
    text = version.text;
    return S_OK;
}

OVRESULT LUpdateEngineInterface::StartUpdate() {
    if (m_fileState.load() < FileFound || m_deviceState.load() != ReadyToUpdate)
        return E_FAIL;
    // Cleared before state 8 is set. SetDeviceAbortFlag accepts requests in state 8 alone, so a
    // request meant for this update cannot be wiped here.
    m_abortRequested.store(false);
    // Running before the worker starts, so that a wait right after this covers the update.
    const int32_t previousResult = m_updateResult.exchange(UpdateRunning);
    // Must come before the trigger: set afterwards, it could overwrite the end state of a transfer
    // that finished quickly.
    SetDeviceState(Updating);
    const OVRESULT result = m_worker.Trigger(
        RCPtr<LThreadWorker>(this), LHolder<ThreadWorkerTask>::Create(PerformUpdateTask), m_doneEvent, 0);
    // Listeners have already been told of 7 to 8, so the way back goes through SetDeviceState and
    // announces 8 to 7.
    if (Failed(result)) {
        m_updateResult.store(previousResult);
        SetDeviceState(ReadyToUpdate);
    }
    return result;
}

OVRESULT LUpdateEngineInterface::WaitForUpdateEnd(uint32_t milliseconds) {
    // The result decides, so once the transfer has stored its outcome this returns at once, even
    // if DoWork has yet to post the completion.
    if (m_updateResult.load() != UpdateRunning)
        return S_OK;
    return m_doneEvent->Wait(milliseconds) == WaitTimedOut ? E_FAIL : S_OK;
}

OVRESULT LUpdateEngineInterface::SetDeviceAbortFlag() {
    if (m_deviceState.load() != Updating)
        return E_FAIL;
    m_abortRequested.store(true);
    return S_OK;
}

LUpdateEngineInterface::UpdateResult LUpdateEngineInterface::GetUpdateResult(bool reset) {
    int32_t result = m_updateResult.load();
    // A failed exchange reloads the result and the test runs again. A 4 is swapped for 0 and
    // returned as 4; if another update has started meanwhile, the reloaded 1 ends the loop and
    // stays in place.
    while (reset && result > UpdateRunning && !m_updateResult.compare_exchange_weak(result, NoResult)) {
    }
    return static_cast<UpdateResult>(result);
}

LUpdateEngineInterface::FirmwareFileState LUpdateEngineInterface::GetFirmwareFileState() const {
    return static_cast<FirmwareFileState>(m_fileState.load());
}

OVRESULT LUpdateEngineInterface::SetFirmwareFile(const WString& path, const FirmwareVersion& version) {
    // Judged before the lock is taken, since an override may read the whole file and would hold up
    // the worker's access to the path and version.
    const FirmwareImage::Finding finding = JudgeFirmwareFile(path);
    const bool found = finding.fault == FirmwareImage::Fault::None;
    {
        std::lock_guard lock(m_fileLock);
        m_filePath = path;
        m_fileVersion = version;
        m_fileFinding = finding;
    }
    // Set after the lock is released: the mutex is not recursive, so code reached from here that
    // reads the path or finding on this thread would otherwise deadlock.
    SetFirmwareFileState(found ? FileFoundWithVersion : FileInvalid);
    return found ? S_OK : E_FAIL;
}

OVRESULT LUpdateEngineInterface::SetFirmwareFileFixedVersion(const WString& path) {
    const FirmwareImage::Finding finding = JudgeFirmwareFile(path);
    const bool found = finding.fault == FirmwareImage::Fault::None;
    {
        std::lock_guard lock(m_fileLock);
        m_filePath = path;
        m_fileFinding = finding;
        // After a rejected file the earlier version stays stored, but GetFirmwareFileVersionText
        // answers "N/A" because the file state is 1.
        if (found)
            m_fileVersion = FixedFileVersion();
    }
    SetFirmwareFileState(found ? FileFoundWithVersion : FileInvalid);
    return found ? S_OK : E_FAIL;
}

FirmwareImage::Finding LUpdateEngineInterface::GetFirmwareFileFinding() const {
    std::lock_guard lock(m_fileLock);
    return m_fileFinding;
}

FirmwareImage::Finding LUpdateEngineInterface::JudgeFirmwareFile(const WString& path) const {
    return !path.IsEmpty() && File::IsExistingFile(path)
               ? FirmwareImage::Finding{}
               : FirmwareImage::Finding{FirmwareImage::Fault::Missing};
}

OVRESULT LUpdateEngineInterface::GetFirmwareFilePath(WString& path) const {
    std::lock_guard lock(m_fileLock);
    path = m_filePath;
    return path.IsEmpty() ? E_FAIL : S_OK;
}

OVRESULT LUpdateEngineInterface::GetFirmwareFileVersionText(WString& text) const {
    if (m_fileState.load() < FileFoundWithVersion) {
        text = kNotAvailable;
        return E_FAIL;
    }
    text = GetFirmwareFileVersion().text;
    return S_OK;
}

FirmwareVersion LUpdateEngineInterface::GetFirmwareFileVersion() const {
    std::lock_guard lock(m_fileLock);
    return m_fileVersion;
}

void LUpdateEngineInterface::PostFirmwareUpdateProgress(int32_t reserved, double fraction, bool estimate,
                                                        int32_t secondsRemaining, bool reservedFlag) {
    // The data object takes the seconds before the estimate flag, the reverse of this method's
    // parameters. Both convert silently, so a mix-up would still compile.
    Post(NID_FIRMWARE_UPDATE_PROGRESS, LFirmwareUpdateProgressNotificationData::Create(
                                           reserved, fraction, secondsRemaining, estimate, reservedFlag));
}

void LUpdateEngineInterface::PostDeviceStateChange(int32_t newState, int32_t oldState) {
    Post(NID_DEVICE_STATE_CHANGE, LDeviceStateChangeNotificationData::Create(newState, oldState));
}

void LUpdateEngineInterface::PostFirmwareFileStateChange(int32_t newState, int32_t oldState) {
    Post(NID_FIRMWARE_FILE_STATE_CHANGE,
         LFirmwareFileStateChangeNotificationData::Create(newState, oldState));
}

void LUpdateEngineInterface::PostFoundDeviceListChange() {
    Post(NID_FOUND_DEVICE_LIST_CHANGE, nullptr);
}

void LUpdateEngineInterface::PostFirmwareUpdateCompleted(bool success) {
    Post(NID_FIRMWARE_UPDATE_COMPLETED, LFirmwareUpdateCompletedNotificationData::Create(success));
}

void LUpdateEngineInterface::SetDeviceState(DeviceState state) {
    // The exchange returns the value it replaced in one step, so the old state in the notification
    // is right even when two threads change it. Going from 8 to 4 posts 4 and 8; setting 4 again
    // posts nothing.
    const int32_t old = m_deviceState.exchange(state);
    if (old != state)
        PostDeviceStateChange(state, old);
}

void LUpdateEngineInterface::SetFirmwareFileState(FirmwareFileState state) {
    const int32_t old = m_fileState.exchange(state);
    if (old != state)
        PostFirmwareFileStateChange(state, old);
}

void LUpdateEngineInterface::Post(NotificationID id, const RCPtr<LRefCountedObject>& data) {
    // The states change all the same while posting is off, and the skipped notifications are not
    // made up for later.
    if (!m_postingEnabled.load())
        return;
    RCPtr<LNotification> notification;
    LNotification::Create(notification, id, data);
    // Nobody to tell (no centre, or a queue shut down at exit) is not a failure of the engine.
    if (const RCPtr<LNotificationCenter> center = GetApplicationNotificationCenter(); center && notification)
        center->Post(std::move(notification));
}
