#include "Simulator/SimulatedKeyboard.h"

#include "FirmwareUpdater/Engine/KeyboardMessages.h"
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

KeyboardSettings quick(KeyboardSettings settings = {}) {
    settings.timings.restartDelay = 5ms;
    return settings;
}

std::vector<std::string> deviceNames(SimulatedDriver& driver) {
    std::vector<std::string> names;
    for (unsigned i = 0; i < driver.inputCount(); ++i) {
        std::string name;
        driver.inputName(i, name);
        names.push_back(name);
    }
    return names;
}

// Polls what only shows as a state of the keyboard or the driver; false after five seconds.
template <typename Condition>
bool eventually(Condition condition) {
    for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::yield())
        if (condition())
            return true;
    return false;
}

class SimulatedKeyboardTest : public testing::Test {
protected:
    // Brings a keyboard in normal mode into update mode and opens it there.
    void enterUpdateMode(SimulatedKeyboard& keyboard, MidiHost& host) {
        MidiHost normal(driver);
        ASSERT_EQ(normal.open(kNormalModePort), Status::Ok);
        ASSERT_EQ(normal.send(kEnterUpdateMode), Status::Ok);
        ASSERT_EQ(normal.nextMessage(), (Bytes{0xF0, 0x15, 0xF7}));
        normal.close();
        ASSERT_TRUE(keyboard.waitForMode(KeyboardMode::Update, 5s));
        ASSERT_EQ(host.open(kUpdateModePort), Status::Ok);
    }

    SimulatedDriver driver;
};

TEST_F(SimulatedKeyboardTest, AnswersTheIdentityRequestWithItsVersion) {
    auto settings = quick();
    settings.version = FirmwareVersion::parse("1.2.3.4");
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.open("KD25"), Status::Ok);
    ASSERT_EQ(host.send(kIdentityRequest), Status::Ok);
    auto reply = host.nextMessage();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), 37u);
    EXPECT_EQ((Bytes(reply->begin() + 11, reply->begin() + 15)), (Bytes{1, 2, 3, 4}));
}

TEST_F(SimulatedKeyboardTest, RestartsIntoUpdateModeUnderTheOtherName) {
    SimulatedKeyboard keyboard(driver, quick());
    EXPECT_EQ(deviceNames(driver), std::vector<std::string>{"KD25"});
    MidiHost updater(driver);
    enterUpdateMode(keyboard, updater);
    EXPECT_EQ(deviceNames(driver), std::vector<std::string>{"KDSeries Updater"});
}

TEST_F(SimulatedKeyboardTest, ItsPortsAreGoneWhileItRestarts) {
    auto settings = quick();
    settings.timings.restartDelay = 10min; // it stays away for this test
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.open("KD25"), Status::Ok);
    ASSERT_EQ(host.send(kEnterUpdateMode), Status::Ok);
    ASSERT_TRUE(host.nextMessage());
    ASSERT_TRUE(keyboard.waitForMode(KeyboardMode::Restarting, 5s));
    // The device goes right after its reply; a send that finds it gone fails.
    EXPECT_TRUE(eventually([&] { return host.send(kIdentityRequest) == Status::DeviceGone; }));
    EXPECT_TRUE(deviceNames(driver).empty());
}

TEST_F(SimulatedKeyboardTest, TakesAWholeImageBlockByBlockAndComesBackWithTheNewVersion) {
    Bytes image = TestSupport::makeImage({20, 21, 300, 1, 0});
    auto settings = quick();
    settings.expectedBlocks = 5;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    enterUpdateMode(keyboard, host);
    EXPECT_EQ(TestSupport::sendImage(host, image), "");
    EXPECT_TRUE(keyboard.waitForMode(KeyboardMode::Normal, 5s));
    EXPECT_EQ(keyboard.image(), image);
    EXPECT_EQ(keyboard.violations(), std::vector<std::string>{});
    EXPECT_EQ(keyboard.version(), FirmwareVersion::parse("1.0.0.6"));
    EXPECT_EQ(deviceNames(driver), std::vector<std::string>{"KD25"});
}

TEST_F(SimulatedKeyboardTest, WithoutABlockCountAQuietTimeEndsTheImage) {
    auto settings = quick();
    settings.mode = KeyboardMode::Update;
    settings.timings.quietTime = 30ms;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.open(kUpdateModePort), Status::Ok);
    EXPECT_EQ(TestSupport::sendImage(host, {0x00, 0x01, 0x41}), "");
    EXPECT_TRUE(keyboard.waitForMode(KeyboardMode::Normal, 5s));
    EXPECT_EQ(keyboard.image(), (Bytes{0x00, 0x01, 0x41}));
}

TEST_F(SimulatedKeyboardTest, InManualModeRestartsOnlyWhenPowerCycled) {
    auto settings = quick(KeyboardSettings::parse("manual:1.0.0.5"));
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.open("KD25"), Status::Ok);
    ASSERT_EQ(host.send(kEnterUpdateMode), Status::Ok);
    ASSERT_EQ(host.nextMessage(), (Bytes{0xF0, 0x15, 0xF7}));
    ASSERT_TRUE(keyboard.waitForMode(KeyboardMode::AwaitingPowerCycle, 5s));
    EXPECT_EQ(deviceNames(driver), std::vector<std::string>{"KD25"});
    host.close();
    keyboard.powerCycle();
    EXPECT_TRUE(keyboard.waitForMode(KeyboardMode::Update, 5s));
}

TEST_F(SimulatedKeyboardTest, ReportsAHostThatDoesNotWaitForTheAcknowledgement) {
    auto settings = quick();
    settings.mode = KeyboardMode::Update;
    settings.faults.noAckAfterBlock = 0;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.open(kUpdateModePort), Status::Ok);
    EXPECT_EQ(TestSupport::sendImage(host, TestSupport::makeImage({3, 3}), 50ms),
              "block 0 was not acknowledged");
    // A host that goes on anyway breaks the rule, and the keyboard says so.
    host.send(TestSupport::hexChunk(std::vector<std::uint8_t>{0x00, 0x03, 1, 2, 3}));
    ASSERT_TRUE(eventually([&] { return !keyboard.violations().empty(); }));
    EXPECT_NE(keyboard.violations()[0].find("before the acknowledgement"), std::string::npos);
}

TEST_F(SimulatedKeyboardTest, TwoKeyboardsAreTwoMatchingDevices) {
    SimulatedKeyboard first(driver, quick());
    SimulatedKeyboard second(driver, quick());
    EXPECT_EQ(deviceNames(driver), (std::vector<std::string>{"KD25", "KD25"}));
}

TEST_F(SimulatedKeyboardTest, ALongReplyBeforeTheIdentityStillLeavesTheIdentityWhole) {
    auto settings = quick();
    settings.faults.longMessageBeforeReplies = true;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.open("KD25"), Status::Ok);
    ASSERT_EQ(host.send(kIdentityRequest), Status::Ok);
    EXPECT_EQ(host.nextMessage()->size(), 300u);
    EXPECT_EQ(host.nextMessage()->size(), 37u);
    EXPECT_EQ(host.bufferSizes(), (std::vector<std::uint32_t>{256, 44, 37}));
}

} // namespace
} // namespace Simulator
