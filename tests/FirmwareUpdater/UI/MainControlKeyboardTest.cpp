#include "tests/FirmwareUpdater/UI/MainWindowBed.h"

#include "FirmwareUpdater/Engine/UpdateEngine.h"
#include "OVFramework/Midi/MidiComm.h"
#include "Platform/Midi/SimulatedDriver.h"
#include "Simulator/KeyboardSettings.h"
#include "Simulator/SimulatedKeyboard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace OV::Testing {
namespace {

using namespace std::chrono_literals;
using Mode = Simulator::KeyboardMode;
using Names = std::set<std::string>;

// The window over the real engine and the simulated KD25 in its normal mode, expecting the sample image; the
// polling after the transfer waits in real time, as the program's does.
TEST(MainControlWithTheKeyboard, TheUpdateRoadEndsUpdatedWithTheKeyboardsRecordClean) {
    Platform::Midi::SimulatedDriver driver;
    Simulator::SimulatedKeyboard keyboard(
        driver, Simulator::KeyboardSettings::Parse("normal:1.0.0.5,expect=" FLASHWELL_SAMPLE_IMAGE));
    MainWindowBed bed;
    bed.realWaits = true;
    bed.updater.processor = LUpdateProcessor::Create([&driver] {
        return RCPtr<LUpdateEngineInterface>(LUpdateEngine::Create(
            [&driver] { return RCPtr<LMidiCommInterface>(LMidiComm::Create(driver)); }, {}));
    });
    bed.Open(u"", u"" FLASHWELL_SAMPLE_IMAGE);
    ASSERT_TRUE(bed.Visible().contains("buttonUpdateFirmware")) << "not ready to update";

    bed.Click(u"buttonUpdateFirmware");
    bed.Pump();
    EXPECT_TRUE(bed.Visible().contains("buttonManualDeviceReadyForUpdateButton")) << "no NEXT";
    ASSERT_TRUE(keyboard.WaitForMode(Mode::Update, 10s))
        << "the keyboard did not restart into its update mode";

    bed.Click(u"buttonManualDeviceReadyForUpdateButton");
    EXPECT_FALSE(bed.control->IsUpdateNotRunning()) << "no transfer";
    bed.FinishTransfer();
    EXPECT_EQ(bed.Text("labelUpdateProcessInformation"),
              "Your KD25 has been successfully updated. You may now close this application.");
    EXPECT_EQ(bed.Text("labelDeviceFirmwareVersion"), "Device Firmware Version: 1.0.0.6");
    EXPECT_EQ(bed.Visible(), (Names{"labelDeviceFirmwareVersion", "labelFileFirmwareVersion",
                                    "labelUpdateProcessInformation", "buttonExit"}));

    const Simulator::KeyboardRecord record = keyboard.Record();
    EXPECT_EQ(record.mode, Mode::Normal) << record.Line();
    EXPECT_TRUE(record.installed) << record.Line();
    EXPECT_EQ(record.transfer, "installed") << record.Line();
    EXPECT_EQ(record.violations, std::vector<std::string>{}) << record.Line();
}

} // namespace
} // namespace OV::Testing
