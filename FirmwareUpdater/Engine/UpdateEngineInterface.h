#pragma once

#include "FirmwareUpdater/Engine/FirmwareImage.h"
#include "FirmwareUpdater/Engine/FirmwareVersion.h"
#include "OVFramework/Notification/NotificationID.h"
#include "OVFramework/ObjectBase/Holder.h"
#include "OVFramework/Threads/LEvent.h"
#include "OVFramework/Threads/RetriggerableThreader.h"
#include "OVFramework/Threads/ThreadWorker.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// The update engine as the update processor and the window see it. It keeps the public state (device
// definitions, the selected device, the device and firmware-file states, the update result), applies the
// state rules that need no MIDI, runs the transfer on its own worker thread and posts every change to the
// "application" notification centre. The MIDI work behind the pure operations is the engine's.
//
// The UI thread calls every public operation; PerformUpdate runs on the worker. The states, the result, the
// selection and the abort request are single values that either thread reads at any time.
class LUpdateEngineInterface : public OV::LThreadWorker {
public:
    enum DeviceState : int32_t {
        NoDeviceDefined = 0,
        NoDeviceFound = 1,
        // Never entered, but refused wherever a busy engine is refused.
        Scanning = 2,
        NoDeviceSelected = 3,
        CannotUpdate = 4,
        NormalMode = 5,
        EnteringUpdateMode = 6,
        ReadyToUpdate = 7,
        Updating = 8,
    };
    enum CannotUpdateReason : int32_t {
        NoReason = 0,
        DriverTooOld = 1,
        SystemFailure = 2,
        FileAccessFailure = 3,
        DeviceAccessFailure = 4,
    };
    enum FirmwareFileState : int32_t {
        NoFileDefined = 0,
        FileInvalid = 1,
        FileFound = 2,
        FileFoundWithVersion = 3,
    };
    enum UpdateResult : int32_t {
        NoResult = 0,
        UpdateRunning = 1,
        UpdateFailed = 2,
        UpdateAborted = 3,
        UpdateSent = 4,
    };
    // The task handed to the worker, boxed in an OV::LHolder.
    enum ThreadWorkerTask : int32_t { PerformUpdateTask = 1 };

    // One keyboard the engine looks for: the names of its ports in normal and in update mode. A name matches
    // every device whose name contains it, letter case ignored.
    struct DeviceDefinition {
        OV::WString normalModeInputPort;
        OV::WString updateModeInputPort;
        OV::WString normalModeOutputPort;
        OV::WString updateModeOutputPort;
    };

    // A new update engine over the system's MIDI driver (defined in UpdateEngine.cpp, beside the engine).
    static OV::RCPtr<LUpdateEngineInterface> Create();

    // Runs the update for a PerformUpdateTask and posts its completion; E_FAIL for anything else. A
    // PerformUpdate that raises ends as a failed update.
    OV::OVRESULT DoWork(OV::RCPtr<OV::LRefCountedObject>& params) override;

    virtual OV::OVRESULT Initialize(const OV::WString& commandLine);
    virtual DeviceState GetDeviceState() const;
    // Copies the definitions, drops the selection and sets state 1. Refused while busy (2, 6, 8).
    virtual OV::OVRESULT SetDeviceDefinitions(const OV::IArray<DeviceDefinition>& definitions);
    // Enumerates the devices: none gives state 1, several state 3, exactly one is selected at once.
    // Refused while busy. Answers the enumeration's result.
    virtual OV::OVRESULT ScanForDevices();
    virtual OV::OVRESULT GetFoundDevices(OV::IArray<DeviceDefinition>& out) = 0;
    // State 4, 5 or 7 after the device's reason and mode; an index beyond the found devices gives state 3
    // and E_INVALIDARG. Refused in 0, 1, 2, 6 and 8.
    virtual OV::OVRESULT SelectDevice(uint32_t index);
    // -1 when none is selected.
    virtual int32_t GetSelectedDeviceIndex() const;
    // The selected device's reason in state 4; otherwise reason 0 and E_FAIL.
    virtual OV::OVRESULT GetCannotUpdateReason(int32_t& reason);
    // "N/A" and E_FAIL in states 0-3 or when the version cannot be read.
    virtual OV::OVRESULT GetDeviceFirmwareVersionText(OV::WString& text);
    virtual OV::OVRESULT RefreshSelectedDevice() = 0;
    virtual OV::OVRESULT EnterUpdateMode() = 0;
    virtual bool IsUpdateNeeded() = 0;
    // From state 7 with a found file: marks the update running, sets state 8 and hands PerformUpdate to
    // the worker. A trigger the worker refuses puts state 7 and the previous result back and is answered.
    virtual OV::OVRESULT StartUpdate();
    // Waits at most that long while an update runs: E_FAIL when the time ran out, else S_OK.
    virtual OV::OVRESULT WaitForUpdateEnd(uint32_t milliseconds);
    // Asks a running update (state 8) to stop; E_FAIL in any other state.
    virtual OV::OVRESULT SetDeviceAbortFlag();
    // With reset, a finished update's result (2, 3 or 4) is read and cleared in one step.
    virtual UpdateResult GetUpdateResult(bool reset);
    virtual FirmwareFileState GetFirmwareFileState() const;
    // Keeps the path and the version; file state 3 for a file that JudgeFirmwareFile passes, else 1 and
    // E_FAIL.
    virtual OV::OVRESULT SetFirmwareFile(const OV::WString& path, const FirmwareVersion& version);
    // Keeps the path; a file that JudgeFirmwareFile passes gets the version 1.0.0.6 and file state 3,
    // anything else file state 1 and E_FAIL (the version stays).
    virtual OV::OVRESULT SetFirmwareFileFixedVersion(const OV::WString& path);
    // Why the file last set is in file state 1; None otherwise.
    FirmwareImage::Finding GetFirmwareFileFinding() const;
    // E_FAIL when the path is empty.
    virtual OV::OVRESULT GetFirmwareFilePath(OV::WString& path) const;
    // "N/A" and E_FAIL below file state 3.
    virtual OV::OVRESULT GetFirmwareFileVersionText(OV::WString& text) const;

    // The found devices, as the last enumeration left them.
    virtual OV::OVRESULT EnumerateDevices() = 0;
    virtual uint32_t GetDeviceCount() = 0;
    virtual bool IsDeviceInUpdateMode(uint32_t index) = 0;
    virtual OV::OVRESULT GetDeviceCannotUpdateReason(uint32_t index, int32_t& reason) = 0;
    virtual OV::OVRESULT GetDeviceFirmwareVersion(uint32_t index, FirmwareVersion& version) = 0;

    // While off, nothing is posted. On from construction.
    void SetPostingEnabled(bool on) { m_postingEnabled.store(on); }

protected:
    LUpdateEngineInterface();
    ~LUpdateEngineInterface() override;

    // The transfer, on the worker thread only. Leaves the update result at 2, 3 or 4.
    virtual OV::OVRESULT PerformUpdate() = 0;
    // What is wrong with the file as the firmware file: here only whether it is there.
    virtual FirmwareImage::Finding JudgeFirmwareFile(const OV::WString& path) const;

    virtual void PostFirmwareUpdateProgress(int32_t reserved, double fraction, bool estimate,
                                            int32_t secondsRemaining, bool reservedFlag);
    virtual void PostDeviceStateChange(int32_t newState, int32_t oldState);
    virtual void PostFirmwareFileStateChange(int32_t newState, int32_t oldState);
    virtual void PostFoundDeviceListChange();
    virtual void PostFirmwareUpdateCompleted(bool success);
    // Posts the change when the state differs from the current one.
    virtual void SetDeviceState(DeviceState state);
    virtual void SetFirmwareFileState(FirmwareFileState state);

    const OV::Array<DeviceDefinition>& GetDeviceDefinitions() const { return m_definitions; }
    FirmwareVersion GetFirmwareFileVersion() const;
    void SetUpdateResult(UpdateResult result) { m_updateResult.store(result); }
    bool IsAbortRequested() const { return m_abortRequested.load(); }
    // True from StartUpdate until the transfer has ended.
    bool IsUpdateRunning() const {
        return m_deviceState.load() == Updating && m_updateResult.load() == UpdateRunning;
    }

private:
    static bool IsBusy(int32_t state) {
        return state == Scanning || state == EnteringUpdateMode || state == Updating;
    }
    void Post(OV::NotificationID id, const OV::RCPtr<OV::LRefCountedObject>& data);

    std::atomic<bool> m_postingEnabled{true};
    // Declared before the records so that it goes after them.
    OV::RetriggerableThreader m_worker;
    OV::RCPtr<OV::LEvent> m_doneEvent;
    std::atomic<int32_t> m_deviceState{NoDeviceDefined};
    OV::Array<DeviceDefinition> m_definitions;
    std::atomic<int32_t> m_selection{-1};
    std::atomic<int32_t> m_updateResult{NoResult};
    std::atomic<bool> m_abortRequested{false};
    std::atomic<int32_t> m_fileState{NoFileDefined};
    // Guards the path and the version, which the worker reads while the window may choose another file.
    mutable std::mutex m_fileLock;
    OV::WString m_filePath;
    FirmwareVersion m_fileVersion;
    FirmwareImage::Finding m_fileFinding;
};

OV_CLASS_TYPE_NAME(LUpdateEngineInterface);
OV_ENUM_TYPE_NAME(LUpdateEngineInterface::ThreadWorkerTask);
