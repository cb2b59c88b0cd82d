// Runs inside the virtual machine: the update engine finds, switches and updates a simulated KD25 that is
// another sequencer client of this process.
#include "FirmwareUpdater/Engine/UpdateEngine.h"
#include "OVFramework/Midi/MidiComm.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "Platform/Midi/Alsa/AlsaDevices.h"
#include "Simulator/SimulatedKeyboard.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace OV {
namespace {

using namespace std::chrono_literals;
using Engine = LUpdateEngineInterface;

// Two blocks: 22 and 23 bytes with their lengths.
const std::string kImage =
    "0014000102030405060708090A0B0C0D0E0F101112130015A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4";

// Joins a simulated keyboard and the real engine through the ALSA sequencer. The image file holds
// the hex text, while the keyboard's settings hold the same image as bytes.
class EngineVmTest : public testing::Test {
protected:
    EngineVmTest() {
        std::ofstream(m_path, std::ios::binary) << kImage;
        // The sequencer hands chunks over on its own reader thread, which may bunch them.
        settings.checkChunkGaps = false;
        // Two hex digits make one byte: the 90 digits give 45 bytes, starting with 0x00 and 0x14.
        for (std::size_t index = 0; index < kImage.size(); index += 2)
            settings.expectedImage.push_back(
                static_cast<uint8_t>(std::stoi(kImage.substr(index, 2), nullptr, 16)));
    }
    ~EngineVmTest() override {
        // The engine goes first, while its driver, the image file and the notification centres
        // still exist.
        engine = nullptr;
        std::remove(m_path.c_str());
        LNotificationCenterManager::ReleaseInstance();
    }

    void SetUp() override {
        ASSERT_NE(host, nullptr)
            << "no ALSA sequencer: run this program in scripts/alsa-vm/run-in-alsa-vm.sh";
        // The keyboard dereferences host, so it is made here, after the null check, and not as a
        // plain member.
        keyboard.emplace(*host, settings);
        // The lambda captures this and uses the fixture's driver, so the engine must not outlive
        // the fixture.
        engine =
            LUpdateEngine::Create([this] { return RCPtr<LMidiCommInterface>(LMidiComm::Create(*driver)); },
                                  LUpdateEngine::Timings{});
        ASSERT_EQ(engine->Initialize(WString(u"flashwell")), S_OK);
        Array<Engine::DeviceDefinition> definitions;
        definitions.Add({u"KD25", u"KDSeries Updater", u"KD25", u"KDSeries Updater"});
        ASSERT_EQ(engine->SetDeviceDefinitions(definitions), S_OK);
        ASSERT_EQ(engine->SetFirmwareFileFixedVersion(WString(m_path.c_str())), S_OK);
    }

    // Scans until the keyboard's ports have been announced by the sequencer.
    void ScanUntilFound() {
        // The scan is part of the loop condition, so it runs at least once. The loop ends on a
        // failed scan, a found device or after ten seconds and asserts nothing, so the caller has
        // to check the state.
        for (auto end = std::chrono::steady_clock::now() + 10s;
             engine->ScanForDevices() == S_OK && engine->GetDeviceState() == Engine::NoDeviceFound &&
             std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(10ms);
    }

    // Refreshes in the window's rhythm until the state comes or the time is up.
    void RefreshUntil(Engine::DeviceState state) {
        // The state is checked before the first refresh, so none is made if it already matches;
        // the pause is the loop's step. A failed ASSERT_EQ leaves only this helper, and the
        // calling test goes on.
        for (auto end = std::chrono::steady_clock::now() + 20s;
             engine->GetDeviceState() != state && std::chrono::steady_clock::now() < end;
             std::this_thread::sleep_for(100ms))
            ASSERT_EQ(engine->RefreshSelectedDevice(), S_OK);
        ASSERT_EQ(engine->GetDeviceState(), state);
    }

    WString VersionText() {
        WString text;
        engine->GetDeviceFirmwareVersionText(text);
        return text;
    }

    RCPtr<LNotificationCenterManager> manager = LNotificationCenterManager::GetInstance();
    Simulator::KeyboardSettings settings;
    // Members are destroyed in reverse order, so host must stay above keyboard, and driver above
    // engine, for each user to go before what it uses.
    const std::unique_ptr<Platform::Midi::DeviceHost> host =
        Platform::Midi::CreateAlsaDeviceHost("Simulated KD25");
    std::optional<Simulator::SimulatedKeyboard> keyboard;
    const std::unique_ptr<Platform::Midi::Driver> driver = Platform::Midi::CreateAlsaDriver();
    RCPtr<LUpdateEngine> engine;

private:
    // The process ID keeps the files of parallel runs apart.
    std::string m_path = "/tmp/flashwell-engine-vm-" + std::to_string(::getpid()) + ".led";
};

TEST_F(EngineVmTest, TheEngineFindsTheKeyboardAndUpdatesIt) {
    ScanUntilFound();
    ASSERT_EQ(engine->GetDeviceState(), Engine::NormalMode);
    EXPECT_EQ(VersionText(), WString(u"1.0.0.5"));
    ASSERT_TRUE(engine->IsUpdateNeeded());

    // The answer 9 means that the switch is under way but not finished, so the test refreshes
    // until the keyboard shows up in update mode.
    ASSERT_EQ(engine->EnterUpdateMode(), 9);
    RefreshUntil(Engine::ReadyToUpdate);
    EXPECT_EQ(VersionText(), WString(u"Unknown"));

    ASSERT_EQ(engine->StartUpdate(), S_OK);
    ASSERT_EQ(engine->WaitForUpdateEnd(60000), S_OK);
    // UpdateSent covers the transfer alone. The new version can be read only once the keyboard is
    // back in normal mode.
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateSent);

    RefreshUntil(Engine::NormalMode);
    EXPECT_EQ(VersionText(), WString(u"1.0.0.6"));
    const Simulator::KeyboardRecord record = keyboard->Record();
    EXPECT_TRUE(record.installed) << record.Line();
    EXPECT_EQ(record.violations, std::vector<std::string>{});
}

} // namespace
} // namespace OV
