#pragma once

#include "FirmwareUpdater/Engine/UpdateEngineInterface.h"
#include "FirmwareUpdater/Protocol/KeyboardMessages.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

// The front of the update engine. The application makes one at start-up and hands it the process command
// line before any window exists: it gives a new engine the keyboard's definition and the firmware file,
// lets it scan, and applies the options that update without a window and end the program quietly. The
// window takes the engine from it and runs the whole set-up again on demand. UI thread only.
class LUpdateProcessor : public virtual OV::LRefCountedObject {
public:
    // Asks start-up to end without a window.
    static constexpr OV::OVRESULT kQuietExit = static_cast<OV::OVRESULT>(0x8000A020u);

    using EngineFactory = std::function<OV::RCPtr<LUpdateEngineInterface>()>;

    // How long the command-line modes wait for the keyboard and the transfer.
    struct Timings {
        // The keyboard restarting into its update mode is looked for in this rhythm, up to the limit.
        std::chrono::milliseconds refreshInterval{500};
        std::chrono::milliseconds refreshLimit{10000};
        // After the limit the transfer is asked to stop and waited for until it did.
        std::chrono::milliseconds silentUpdateLimit{600000};
    };

    // Every Initialize makes its engine with createEngine.
    static OV::RCPtr<LUpdateProcessor> Create(EngineFactory createEngine = &LUpdateEngineInterface::Create);
    static OV::RCPtr<LUpdateProcessor> Create(EngineFactory createEngine, const Timings& timings);

    // 0, or kQuietExit for the silent modes. An engine that fails to initialise raises "Failed Result".
    OV::OVRESULT Initialize(const OV::WString& commandLine);
    // Initialize again with the kept command line. The window is open by then: neither the silent wait nor
    // the wait for the keyboard's restart runs. E_FAIL, and nothing changes, while a transfer runs.
    OV::OVRESULT Reinitialize();
    // Empty before the first Initialize.
    OV::RCPtr<LUpdateEngineInterface> GetEngine() const { return m_engine; }

    bool GetAlwaysUpdate() const { return m_alwaysUpdate; }
    // 1 when the flag already had that value, 0 when it changed.
    int32_t SetAlwaysUpdate(bool value);

    // True when the last Initialize ran the silent mode for an update that was wanted and the image did not
    // go out whole.
    bool IsSilentUpdateIncomplete() const { return m_silentUpdateIncomplete; }
    // Why the last Initialize in the silent mode did not update the keyboard, for the one line a script's
    // log shows: no keyboard or no image, or how the wanted update came out. Empty when there is nothing
    // to tell.
    const std::string& GetSilentRunProblem() const { return m_silentRunProblem; }

    // From any thread: the silent mode stops waiting and asks a running transfer to stop, which it does
    // after the block in flight; no transfer starts after it. True when a transfer was running to be asked.
    // The application turns the stop signals into this.
    bool RequestStop(int signal);
    // The signal of the first stop request; 0 before one came.
    int GetStopSignal() const { return m_stopSignal.load(); }
    // True once a stop request stopped a transfer or kept one from starting.
    bool IsUpdateStopped() const { return m_updateStopped.load(); }
    // The engine's StartUpdate, unless a stop was requested: E_ABORT then, and nothing starts. A stop that
    // comes while the transfer starts stops it.
    OV::OVRESULT StartUpdate();

    // Looks for the option in the upper-cased command line; only its first occurrence counts. An option
    // ending in "=" takes the text behind it up to the next blank (from a leading double quote up to and
    // including the next one) as its value, case kept; it is not found when a blank follows at once. Any
    // other option is found when a blank or the end of the line follows it.
    static bool GetCommandLineOption(const OV::WString& commandLine, const OV::WString& option,
                                     OV::WString& value);

    // The one keyboard, to the engine.
    void SetDeviceDefinitions();
    // The image named on the kept command line, else "KDSeries49.led" in the program's folder, to the engine.
    void SetFirmwareFilePath();

    // Why a stop by the signal left the keyboard as it was, for the run's line.
    static std::string StopProblem(int signal);

    static OV::WString GetNormalModePortName() { return OV::WString(KeyboardMessages::kNormalModePort); }
    static OV::WString GetUpdateModePortName() { return OV::WString(KeyboardMessages::kUpdateModePort); }

protected:
    LUpdateProcessor(EngineFactory createEngine, const Timings& timings);
    ~LUpdateProcessor() override;

private:
    OV::OVRESULT Apply(const OV::WString& commandLine, bool atStartUp);
    bool HasOption(const char16_t* option) const;
    // Refreshes the keyboard in the window's rhythm until it is in the state or the limit has passed.
    void WaitForDeviceState(LUpdateEngineInterface::DeviceState state);
    void StartUpdateOnceRestarted();
    // False when the transfer outlasted its limit and was stopped.
    bool WaitForSilentUpdate();
    std::string NothingToUpdateProblem() const;
    std::string UpdateProblem(bool inTime) const;
    bool IsStopRequested() const { return m_stopSignal.load() != 0; }

    OV::WString m_commandLine;
    // Replaced on the UI thread under the lock, which RequestStop takes to read it.
    std::mutex m_engineLock;
    OV::RCPtr<LUpdateEngineInterface> m_engine;
    bool m_alwaysUpdate = false;
    bool m_silentUpdateIncomplete = false;
    std::string m_silentRunProblem;
    std::atomic<int> m_stopSignal{0};
    std::atomic<bool> m_updateStopped{false};
    EngineFactory m_createEngine;
    Timings m_timings;
};

OV_CLASS_TYPE_NAME(LUpdateProcessor);
