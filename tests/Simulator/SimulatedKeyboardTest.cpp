#include "Simulator/SimulatedKeyboard.h"

#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "Platform/Midi/SimulatedDriver.h"
#include "tests/Support/ImageTransfer.h"
#include "tests/Support/MidiHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace Simulator {
namespace {

using namespace std::chrono_literals;
using Platform::Midi::SimulatedDriver;
using Platform::Midi::Status;
using TestSupport::Bytes;
using TestSupport::MidiHost;
using namespace KeyboardMessages;

KeyboardSettings Quick(KeyboardSettings settings = {}) {
    settings.timings.restartDelay = 5ms;
    return settings;
}

std::vector<std::string> DeviceNames(SimulatedDriver& driver) {
    std::vector<std::string> names;
    for (unsigned i = 0; i < driver.InputCount(); ++i) {
        std::string name;
        driver.InputName(i, name);
        names.push_back(name);
    }
    return names;
}

// Polls what only shows as a state of the keyboard or the driver; false after five seconds.
template <typename Condition>
bool Eventually(Condition condition) {
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::yield())
        if (condition())
            return true;
    return false;
}

class SimulatedKeyboardTest : public testing::Test {
protected:
    // Brings a keyboard in normal mode into update mode and opens it there.
    void EnterUpdateMode(SimulatedKeyboard& keyboard, MidiHost& host) {
        MidiHost normal(driver);
        ASSERT_EQ(normal.Open(kNormalModePort), Status::Ok);
        ASSERT_EQ(normal.Send(kEnterUpdateMode), Status::Ok);
        ASSERT_EQ(normal.NextMessage(), (Bytes{0xF0, 0x15, 0xF7}));
        normal.Close();
        ASSERT_TRUE(keyboard.WaitForMode(KeyboardMode::Update, 5s));
        ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
    }

    SimulatedDriver driver;
};

TEST_F(SimulatedKeyboardTest, AnswersTheIdentityRequestWithItsVersion) {
    auto settings = Quick();
    settings.version = FirmwareVersion::Parse("1.2.3.4");
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open("KD25"), Status::Ok);
    ASSERT_EQ(host.Send(kIdentityRequest), Status::Ok);
    auto reply = host.NextMessage();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 37u);
    EXPECT_EQ((Bytes(reply->begin() + 11, reply->begin() + 15)), (Bytes{1, 2, 3, 4}));
}

TEST_F(SimulatedKeyboardTest, RestartsIntoUpdateModeUnderTheOtherName) {
    SimulatedKeyboard keyboard(driver, Quick());
    EXPECT_EQ(DeviceNames(driver), std::vector<std::string>{"KD25"});
    MidiHost updater(driver);
    EnterUpdateMode(keyboard, updater);
    EXPECT_EQ(DeviceNames(driver), std::vector<std::string>{"KDSeries Updater"});
}

TEST_F(SimulatedKeyboardTest, ItsPortsAreGoneWhileItRestarts) {
    auto settings = Quick();
    settings.timings.restartDelay = 10min; // it stays away for this test
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open("KD25"), Status::Ok);
    ASSERT_EQ(host.Send(kEnterUpdateMode), Status::Ok);
    ASSERT_TRUE(host.NextMessage());
    ASSERT_TRUE(keyboard.WaitForMode(KeyboardMode::Restarting, 5s));
    // The device goes right after its reply; a send that finds it gone fails.
    EXPECT_TRUE(Eventually([&] { return host.Send(kIdentityRequest) == Status::DeviceGone; }));
    EXPECT_TRUE(DeviceNames(driver).empty());
}

TEST_F(SimulatedKeyboardTest, TakesAWholeImageBlockByBlockAndComesBackWithTheNewVersion) {
    Bytes image = TestSupport::MakeImage({20, 21, 300, 1, 0});
    auto settings = Quick();
    settings.expectedBytes = image.size();
    settings.timings.quietTime = 10min; // the size alone ends the image
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    EnterUpdateMode(keyboard, host);
    EXPECT_EQ(TestSupport::SendImage(host, image), "");
    EXPECT_TRUE(keyboard.WaitForMode(KeyboardMode::Normal, 5s));
    EXPECT_EQ(keyboard.Image(), image);
    EXPECT_EQ(keyboard.Violations(), std::vector<std::string>{});
    EXPECT_EQ(keyboard.Version(), FirmwareVersion::Parse("1.0.0.6"));
    EXPECT_EQ(DeviceNames(driver), std::vector<std::string>{"KD25"});
}

TEST_F(SimulatedKeyboardTest, WithoutABlockCountAQuietTimeEndsTheImage) {
    auto settings = Quick();
    settings.mode = KeyboardMode::Update;
    settings.timings.quietTime = 30ms;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
    EXPECT_EQ(TestSupport::SendImage(host, {0x00, 0x01, 0x41}), "");
    EXPECT_TRUE(keyboard.WaitForMode(KeyboardMode::Normal, 5s));
    EXPECT_EQ(keyboard.Image(), (Bytes{0x00, 0x01, 0x41}));
}

TEST_F(SimulatedKeyboardTest, InManualModeRestartsOnlyWhenPowerCycled) {
    auto settings = Quick(KeyboardSettings::Parse("manual:1.0.0.5"));
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open("KD25"), Status::Ok);
    ASSERT_EQ(host.Send(kEnterUpdateMode), Status::Ok);
    ASSERT_EQ(host.NextMessage(), (Bytes{0xF0, 0x15, 0xF7}));
    ASSERT_TRUE(keyboard.WaitForMode(KeyboardMode::AwaitingPowerCycle, 5s));
    EXPECT_EQ(DeviceNames(driver), std::vector<std::string>{"KD25"});
    host.Close();
    keyboard.PowerCycle();
    EXPECT_TRUE(keyboard.WaitForMode(KeyboardMode::Update, 5s));
}

TEST_F(SimulatedKeyboardTest, ReportsAHostThatDoesNotWaitForTheAcknowledgement) {
    auto settings = Quick();
    settings.mode = KeyboardMode::Update;
    settings.faults.noAckAfterBlock = 0;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
    EXPECT_EQ(TestSupport::SendImage(host, TestSupport::MakeImage({3, 3}), 50ms),
              "block 0 was not acknowledged");
    // A host that goes on anyway breaks the rule, and the keyboard says so.
    host.Send(TestSupport::HexChunk(std::vector<std::uint8_t>{0x00, 0x03, 1, 2, 3}));
    ASSERT_TRUE(Eventually([&] { return !keyboard.Violations().empty(); }));
    EXPECT_NE(keyboard.Violations()[0].find("before the acknowledgement"), std::string::npos);
}

TEST_F(SimulatedKeyboardTest, TwoKeyboardsAreTwoMatchingDevices) {
    SimulatedKeyboard first(driver, Quick());
    SimulatedKeyboard second(driver, Quick());
    EXPECT_EQ(DeviceNames(driver), (std::vector<std::string>{"KD25", "KD25"}));
}

TEST_F(SimulatedKeyboardTest, ALongReplyBeforeTheIdentityStillLeavesTheIdentityWhole) {
    auto settings = Quick();
    settings.faults.longMessageBeforeReplies = true;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open("KD25"), Status::Ok);
    ASSERT_EQ(host.Send(kIdentityRequest), Status::Ok);
    EXPECT_EQ(host.NextMessage()->size(), 300u);
    EXPECT_EQ(host.NextMessage()->size(), 37u);
    EXPECT_EQ(host.BufferSizes(), (std::vector<std::uint32_t>{256, 44, 37}));
}

} // namespace
} // namespace Simulator
