#include "tests/FirmwareUpdater/UI/MainWindowBed.h"

#include "FirmwareUpdater/Engine/UpdateEngine.h"
#include "OVFramework/Midi/MidiComm.h"
#include "Platform/Midi/SimulatedDriver.h"
#include "Simulator/KeyboardSettings.h"
#include "Simulator/SimulatedKeyboard.h"
#include "tests/Support/TemporaryFolder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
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

// Images that cannot be sent: one digit near the end that is no hexadecimal digit, one above the size limit,
// a FIFO, a folder and nothing at all.
class ImagesThatCannotBeSent {
public:
    ImagesThatCannotBeSent() {
        std::string malformed = TestSupport::ReadFileText(FLASHWELL_SAMPLE_IMAGE);
        malformed[malformed.size() - 3] = 'G';
        TestSupport::WriteFileText(m_folder / "malformed.led", malformed);
        TestSupport::WriteFileText(m_folder / "large.led", std::string(4 * 1024 * 1024 + 2, '0'));
        ::mkfifo((m_folder / "fifo.led").c_str(), 0600);
    }
    std::vector<std::string> Paths() const {
        return {m_folder / "malformed.led", m_folder / "large.led", m_folder / "fifo.led", m_folder.Path(),
                m_folder / "absent.led"};
    }

private:
    TestSupport::TemporaryFolder m_folder;
};

// The window over the real engine and the simulated KD25 in its normal mode.
struct RealEngineWindow {
    RealEngineWindow() {
        bed.updater.processor = LUpdateProcessor::Create([this] {
            return RCPtr<LUpdateEngineInterface>(LUpdateEngine::Create(
                [this] { return RCPtr<LMidiCommInterface>(LMidiComm::Create(driver)); }, {}));
        });
    }
    // No update offered, no word on the keyboard's version being current, and the file line saying why.
    void ExpectInvalidImageShown() {
        EXPECT_EQ(bed.Visible(), (Names{"labelDeviceInformation", "labelFirmwareFileInformation",
                                        "labelDeviceFirmwareVersion", "buttonExit"}));
        EXPECT_EQ(bed.Text("labelFirmwareFileInformation"),
                  "The firmware update file is missing or invalid.");
        EXPECT_EQ(bed.Text("labelDeviceFirmwareVersion"), "Device Firmware Version: 1.0.0.5");
    }

    Platform::Midi::SimulatedDriver driver;
    Simulator::SimulatedKeyboard keyboard{
        driver, Simulator::KeyboardSettings::Parse("normal:1.0.0.5,expect=" FLASHWELL_SAMPLE_IMAGE)};
    MainWindowBed bed;
};

std::u16string Utf16(const std::string& text) {
    return WString(UTF8String(text.c_str())).GetBuffer();
}

TEST(MainControlWithTheKeyboard, AnImageThatCannotBeSentIsShownInvalidAtOnce) {
    const ImagesThatCannotBeSent images;
    for (const std::string& path : images.Paths()) {
        SCOPED_TRACE(path);
        RealEngineWindow window;
        window.bed.Open(u"", Utf16(path));
        window.ExpectInvalidImageShown();
    }
}

// From the file menu such a file becomes the image, which cannot be sent: the one chosen before is not sent
// in its place.
TEST(MainControlWithTheKeyboard, AChoiceThatCannotBeSentReplacesTheImageAsInvalid) {
    const ImagesThatCannotBeSent images;
    for (const std::string& path : images.Paths()) {
        SCOPED_TRACE(path);
        RealEngineWindow window;
        window.bed.Open(u"", u"" FLASHWELL_SAMPLE_IMAGE);
        ASSERT_TRUE(window.bed.Visible().contains("buttonUpdateFirmware"));
        window.bed.control->SetFileChooser([&path](const WString&, const WString&, const WString&) {
            return std::optional<WString>(WString(Utf16(path).c_str()));
        });
        window.bed.Command(u"NID_MENU_FILE_SELECT");
        window.ExpectInvalidImageShown();
    }
}

} // namespace
} // namespace OV::Testing
