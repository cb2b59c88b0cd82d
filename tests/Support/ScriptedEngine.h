#pragma once

#include "FirmwareUpdater/Engine/UpdateEngineInterface.h"

#include <functional>
#include <vector>

namespace OV::Testing {

// The engine's interface with scripted devices and a scripted transfer in place of the MIDI work.
class ScriptedEngine : public LUpdateEngineInterface {
public:
    // A keyboard as an enumeration finds it.
    struct Device {
        explicit Device(bool inUpdateMode = false, int32_t reason = NoReason, OVRESULT reasonResult = S_OK,
                        FirmwareVersion version = {}, OVRESULT versionResult = S_OK)
            : inUpdateMode(inUpdateMode), reason(reason), reasonResult(reasonResult),
              version(std::move(version)), versionResult(versionResult) {}

        bool inUpdateMode;
        int32_t reason;
        OVRESULT reasonResult;
        FirmwareVersion version;
        OVRESULT versionResult;
    };

    static RCPtr<ScriptedEngine> Create() { return RCPtr<ScriptedEngine>(new ScriptedEngine); }
    ~ScriptedEngine() override {
        if (onDestroyed)
            onDestroyed();
    }

    OVRESULT Initialize(const WString& commandLine) override {
        return Succeeded(initializeResult) ? LUpdateEngineInterface::Initialize(commandLine)
                                           : initializeResult;
    }
    OVRESULT GetFoundDevices(IArray<DeviceDefinition>&) override { return E_NOTIMPL; }
    OVRESULT RefreshSelectedDevice() override { return refresh ? refresh(*this) : E_NOTIMPL; }
    OVRESULT EnterUpdateMode() override { return enterUpdateMode ? enterUpdateMode(*this) : E_NOTIMPL; }
    bool IsUpdateNeeded() override { return updateNeeded; }

    OVRESULT EnumerateDevices() override {
        m_found = connected;
        return enumerateResult;
    }
    uint32_t GetDeviceCount() override { return static_cast<uint32_t>(m_found.size()); }
    bool IsDeviceInUpdateMode(uint32_t index) override {
        return index < m_found.size() && m_found[index].inUpdateMode;
    }
    OVRESULT GetDeviceCannotUpdateReason(uint32_t index, int32_t& reason) override {
        reason = index < m_found.size() ? m_found[index].reason : NoReason;
        return index < m_found.size() ? m_found[index].reasonResult : E_FAIL;
    }
    OVRESULT GetDeviceFirmwareVersion(uint32_t index, FirmwareVersion& version) override {
        if (index >= m_found.size())
            return E_FAIL;
        version = m_found[index].version;
        return m_found[index].versionResult;
    }

    using LUpdateEngineInterface::IsAbortRequested;
    using LUpdateEngineInterface::IsUpdateRunning;
    using LUpdateEngineInterface::PostFirmwareUpdateProgress;
    using LUpdateEngineInterface::PostFoundDeviceListChange;
    using LUpdateEngineInterface::SetDeviceState;
    using LUpdateEngineInterface::SetFirmwareFileState;
    using LUpdateEngineInterface::SetUpdateResult;

    // What the next enumeration finds, and what it answers.
    std::vector<Device> connected;
    OVRESULT enumerateResult = S_OK;
    // The transfer, on the worker. Without one, the image goes out whole.
    std::function<OVRESULT(ScriptedEngine&)> transfer;
    std::function<void()> onDestroyed;
    // The keyboard's side of the operations that talk to it, and what the version comparison finds.
    std::function<OVRESULT(ScriptedEngine&)> enterUpdateMode;
    std::function<OVRESULT(ScriptedEngine&)> refresh;
    bool updateNeeded = false;
    // A failure here fails Initialize.
    OVRESULT initializeResult = S_OK;
    // What judges the firmware file; without one, only whether it is there.
    std::function<FirmwareImage::Finding(const WString& path)> judge;

protected:
    OVRESULT PerformUpdate() override {
        if (transfer)
            return transfer(*this);
        SetUpdateResult(UpdateSent);
        return S_OK;
    }
    FirmwareImage::Finding JudgeFirmwareFile(const WString& path) const override {
        return judge ? judge(path) : LUpdateEngineInterface::JudgeFirmwareFile(path);
    }

private:
    ScriptedEngine() = default;

    std::vector<Device> m_found;
};

} // namespace OV::Testing

OV_CLASS_TYPE_NAME(OV::Testing::ScriptedEngine);
