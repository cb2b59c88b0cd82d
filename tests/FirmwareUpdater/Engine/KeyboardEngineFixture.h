#pragma once

#include "FirmwareUpdater/Engine/UpdateEngine.h"
#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "OVFramework/Midi/MidiComm.h"
#include "Platform/Midi/SimulatedDriver.h"
#include "Simulator/SimulatedKeyboard.h"
#include "tests/FirmwareUpdater/Engine/EngineNotificationLog.h"
#include "tests/FirmwareUpdater/Engine/GatedDoneDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>

namespace OV::Testing {

// The updater's requests as the simulated keyboard records them.
inline const Simulator::SimulatedKeyboard::Bytes kEnterUpdateMode(KeyboardMessages::kEnterUpdateMode.begin(),
                                                                  KeyboardMessages::kEnterUpdateMode.end());

// The engine with its state setters open, and a word when it goes.
class TestableEngine : public LUpdateEngine {
public:
    static RCPtr<TestableEngine> Create(MidiServiceFactory factory, const Timings& timings) {
        return RCPtr<TestableEngine>(new TestableEngine(std::move(factory), timings));
    }
    ~TestableEngine() override {
        if (onDestroyed)
            onDestroyed();
    }

    using LUpdateEngine::SetTimings;
    using LUpdateEngineInterface::SetUpdateResult;

    void SetDeviceState(DeviceState state) override {
        if (onStateSet)
            onStateSet(state);
        LUpdateEngine::SetDeviceState(state);
    }

    // The waits become these at the send of that image chunk (from 0) of the next update: on the update's
    // own thread, after every wait before that chunk.
    void SetTimingsFromChunk(unsigned chunk, const Timings& timings) {
        m_laterTimings = timings;
        m_laterFrom = chunk;
        m_chunks = 0;
    }
    OVRESULT SendSysEx(const IArray<signed char>& payload, const RCPtr<LRefCountedObject>& port) override {
        if (m_laterTimings && m_chunks++ == m_laterFrom)
            SetTimings(*m_laterTimings);
        return LUpdateEngine::SendSysEx(payload, port);
    }

    std::function<void()> onDestroyed;
    // Runs before each new state is stored and posted.
    std::function<void(DeviceState)> onStateSet;

private:
    TestableEngine(MidiServiceFactory factory, const Timings& timings)
        : LUpdateEngine(std::move(factory), timings) {}

    std::optional<Timings> m_laterTimings;
    unsigned m_laterFrom = 0;
    unsigned m_chunks = 0;
};

// A file in the temporary folder, named for this process, gone with the object.
class ImageFile {
public:
    explicit ImageFile(const std::string& text, const std::string& name = "image.led")
        : m_path("/tmp/flashwell-engine-" + std::to_string(::getpid()) + "-" + name), m_text(text) {
        std::ofstream(m_path, std::ios::binary) << text;
    }
    ~ImageFile() { std::remove(m_path.c_str()); }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    WString Path() const { return WString(m_path.c_str()); }
    const std::string& Text() const { return m_text; }
    void Remove() const { std::remove(m_path.c_str()); }

private:
    std::string m_path;
    std::string m_text;
};

// The real engine against the simulated KD25 on the simulated driver. The test drains the "application"
// centre through the log. Members go in reverse order: the engine before the keyboard and the driver.
class KeyboardEngineTest : public testing::Test {
protected:
    using Engine = LUpdateEngineInterface;
    using Mode = Simulator::KeyboardMode;

    // Waits short enough for the tests that expect them to run out.
    static LUpdateEngine::Timings ShortWaits() {
        LUpdateEngine::Timings timings;
        timings.identityReply = std::chrono::milliseconds(300);
        timings.enteredUpdateMode = std::chrono::milliseconds(300);
        timings.acknowledgement = std::chrono::milliseconds(300);
        return timings;
    }

    ~KeyboardEngineTest() override {
        engine = nullptr;
        log = nullptr;
        LNotificationCenterManager::ReleaseInstance();
    }

    void StartKeyboard(Simulator::KeyboardSettings settings = {}) {
        keyboard.reset();
        keyboard = std::make_unique<Simulator::SimulatedKeyboard>(driver, std::move(settings));
    }

    // A new engine, initialised and given the KD25's definition; what that posted is taken from the log.
    void MakeEngine(const LUpdateEngine::Timings& timings = {}) {
        engine = TestableEngine::Create(
            [this] {
                RCPtr<LMidiComm> service = LMidiComm::Create(gated);
                if (onNewService)
                    onNewService(service);
                return RCPtr<LMidiCommInterface>(service);
            },
            timings);
        ASSERT_EQ(engine->Initialize(WString(u"flashwell")), S_OK);
        Array<Engine::DeviceDefinition> definitions;
        definitions.Add({u"KD25", u"KDSeries Updater", u"KD25", u"KDSeries Updater"});
        ASSERT_EQ(engine->SetDeviceDefinitions(definitions), S_OK);
        log->Take();
    }

    // The engine scanned and the image file set; what that posted is taken from the log.
    void ScanWithImage(const ImageFile& image) {
        ASSERT_EQ(engine->SetFirmwareFileFixedVersion(image.Path()), S_OK);
        engine->ScanForDevices();
        log->Take();
    }

    WString VersionText() {
        WString text;
        engine->GetDeviceFirmwareVersionText(text);
        return text;
    }

    int32_t Reason() {
        int32_t reason = -1;
        engine->GetCannotUpdateReason(reason);
        return reason;
    }

    RCPtr<LNotificationCenterManager> manager = LNotificationCenterManager::GetInstance();
    RCPtr<LEngineNotificationLog> log = LEngineNotificationLog::Create();
    Platform::Midi::SimulatedDriver driver;
    GatedDoneDriver gated{driver};
    std::unique_ptr<Simulator::SimulatedKeyboard> keyboard;
    // Runs on every MIDI service the engine makes, before the engine listens to it.
    std::function<void(const RCPtr<LMidiComm>&)> onNewService;
    RCPtr<TestableEngine> engine;
};

} // namespace OV::Testing
