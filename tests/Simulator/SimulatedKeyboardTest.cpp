#include "Simulator/SimulatedKeyboard.h"

#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "Platform/Midi/SimulatedDriver.h"
#include "tests/Support/Deadline/Deadline.h"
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

KeyboardSettings InUpdateMode(std::chrono::milliseconds quietTime) {
    auto settings = Quick();
    settings.mode = KeyboardMode::Update;
    settings.timings.quietTime = quietTime;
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

// A correct transfer that gives up on an acknowledgement after `ackTimeout`.
TestSupport::TransferSteps Patient(std::chrono::milliseconds ackTimeout) {
    TestSupport::TransferSteps steps;
    steps.ackTimeout = ackTimeout;
    return steps;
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
        ASSERT_TRUE(keyboard.WaitForMode(KeyboardMode::Update, TestSupport::kPatience));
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
    ASSERT_TRUE(keyboard.WaitForMode(KeyboardMode::Restarting, TestSupport::kPatience));
    // The device goes right after its reply; a send that finds it gone fails.
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return host.Send(kIdentityRequest) == Status::DeviceGone; }));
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
    EXPECT_TRUE(keyboard.WaitForMode(KeyboardMode::Normal, TestSupport::kPatience));
    EXPECT_EQ(keyboard.Image(), image);
    EXPECT_EQ(keyboard.Violations(), std::vector<std::string>{});
    EXPECT_EQ(keyboard.Version(), FirmwareVersion::Parse("1.0.0.6"));
    EXPECT_EQ(DeviceNames(driver), std::vector<std::string>{"KD25"});
}

TEST_F(SimulatedKeyboardTest, WithoutABlockCountAQuietTimeEndsTheImage) {
    SimulatedKeyboard keyboard(driver, InUpdateMode(30ms));
    MidiHost host(driver);
    ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
    EXPECT_EQ(TestSupport::SendImage(host, {0x00, 0x01, 0x41}), "");
    EXPECT_TRUE(keyboard.WaitForMode(KeyboardMode::Normal, TestSupport::kPatience))
        << keyboard.Record().Line();
    EXPECT_EQ(keyboard.Image(), (Bytes{0x00, 0x01, 0x41}));
}

TEST_F(SimulatedKeyboardTest, InManualModeRestartsOnlyWhenPowerCycled) {
    auto settings = Quick(KeyboardSettings::Parse("manual:1.0.0.5"));
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open("KD25"), Status::Ok);
    ASSERT_EQ(host.Send(kEnterUpdateMode), Status::Ok);
    ASSERT_EQ(host.NextMessage(), (Bytes{0xF0, 0x15, 0xF7}));
    ASSERT_TRUE(keyboard.WaitForMode(KeyboardMode::AwaitingPowerCycle, TestSupport::kPatience));
    EXPECT_EQ(DeviceNames(driver), std::vector<std::string>{"KD25"});
    host.Close();
    keyboard.PowerCycle();
    EXPECT_TRUE(keyboard.WaitForMode(KeyboardMode::Update, TestSupport::kPatience));
}

TEST_F(SimulatedKeyboardTest, ReportsAHostThatDoesNotWaitForTheAcknowledgement) {
    auto settings = Quick();
    settings.mode = KeyboardMode::Update;
    settings.faults.noAckAfterBlock = 0;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
    EXPECT_EQ(TestSupport::SendImage(host, TestSupport::MakeImage({3, 3}), Patient(50ms)),
              "block 0 was not acknowledged");
    // A host that goes on anyway breaks the rule, and the keyboard says so.
    host.Send(TestSupport::HexChunk(std::vector<std::uint8_t>{0x00, 0x03, 1, 2, 3}));
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return !keyboard.Violations().empty(); }));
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

// Three blocks, the last of two chunks: every rule has a place to break.
const Bytes kImage = TestSupport::MakeImage({20, 300, 12});

// In update mode, expecting `image`; the image's size ends the transfer, so no quiet time is needed unless
// a test gives one.
KeyboardSettings Expecting(const Bytes& image, std::chrono::milliseconds quietTime = 10min) {
    auto settings = InUpdateMode(quietTime);
    settings.expectedImage = image;
    return settings;
}

// A chunk of the image, sent the least gap after the one before.
Status SendChunk(MidiHost& host, const Bytes& image, std::size_t offset, std::size_t size) {
    std::this_thread::sleep_for(kChunkGap);
    return host.Send(TestSupport::HexChunk(std::span(image).subspan(offset, size)));
}

Status SendChunk(MidiHost& host, std::size_t offset, std::size_t size) {
    return SendChunk(host, kImage, offset, size);
}

// Opens the keyboard in update mode and announces a transfer, which it acknowledges.
void Announce(MidiHost& host) {
    ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
    ASSERT_EQ(host.Send(kEnterUpdateMode), Status::Ok);
    ASSERT_EQ(host.NextMessage(), (Bytes{0xF0, kBlockAcknowledged, 0xF7}));
}

TEST_F(SimulatedKeyboardTest, ACorrectTransferHasAnEmptyRecordAtItsLastDoneAndInstalls) {
    SimulatedKeyboard keyboard(driver, Expecting(kImage));
    MidiHost host(driver);
    ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
    EXPECT_EQ(TestSupport::SendImage(host, kImage), "");
    auto record = keyboard.Record(); // at once: the keyboard judged every chunk before its Done
    EXPECT_EQ(record.violations, std::vector<std::string>{});
    // Its restart of a few milliseconds may be over already when a busy machine pauses this thread.
    EXPECT_TRUE(record.transfer == "installing" || record.transfer == "installed") << record.transfer;
    EXPECT_EQ(record.image, kImage);
    ASSERT_TRUE(keyboard.WaitForMode(KeyboardMode::Normal, TestSupport::kPatience));
    record = keyboard.Record();
    EXPECT_TRUE(record.installed);
    EXPECT_EQ(record.transfer, "installed");
    EXPECT_EQ(record.version, FirmwareVersion::Parse("1.0.0.6"));
    EXPECT_EQ(record.Line(), "simulated KD25: mode normal, version 1.0.0.6, 3 blocks received, installed, "
                             "transfer installed, no violations");
}

TEST_F(SimulatedKeyboardTest, EveryBrokenRuleIsRecordedAndNothingInstalled) {
    using TestSupport::TransferSteps;
    struct Case {
        const char* rule;
        std::function<void(KeyboardSettings&)> set;
        std::function<void(TransferSteps&, SimulatedKeyboard&)> steps;
        const char* recorded; // in the violations, or else in why the transfer was not installed
        Bytes sent = kImage;
        // Broken only when the machine keeps up: sent again until it is.
        bool timed = false;
    };
    Bytes flipped = kImage;
    flipped[40] ^= 0x08;
    for (auto& [rule, set, steps, recorded, sent, timed] : std::vector<Case>{
             {"no announce", [](auto&) {}, [](auto&t, auto&) { t.announce = false; }, "before the announce"},
             {"a chunk before its acknowledgement", [](auto&s) { s.faults.noAckAfterBlock = 0; },
              [](auto&t, auto&) { t.waitForBlockAcks = false; },
              "before the acknowledgement it had to wait for"},
             {"a gap under 2 ms", [](auto&) {}, [](auto&t, auto&) { t.gap = 0ms; }, "us after the one before",
              kImage, true},
             {"a short chunk", [](auto&) {}, [](auto&t, auto&) { t.chunkBytes = 10; },
              "holds 10 bytes where 11 were due"},
             {"a chunk across a block", [](auto&) {}, [](auto&t, auto&) { t.chunksAcrossBlocks = true; },
              "runs past the end of block 1"},
             {"a flipped payload bit", [](auto&) {}, [](auto&, auto&) {}, "byte 40 of the image is", flipped},
             {"a block after the abort", [](auto&s) { s.faults.abortAfterBlock = 0; }, [](auto&, auto&) {},
              "began block 1 after the keyboard's abort"},
             {"a stop at a block boundary", [](auto&) {}, [](auto&t, auto&) { t.blocks = 2; },
              "the transfer stopped at byte 324 of 338"},
             {"a power cycle mid-transfer", [](auto&) {},
              [](auto&t, auto&keyboard) {
                  t.beforeBlock = [&t, &keyboard](std::size_t block) {
                      if (block != 1)
                          return;
                      t.ackTimeout = 0ms; // none comes any more
                      keyboard.PowerCycle();
                      ASSERT_TRUE(
                          TestSupport::WaitUntil([&] { return keyboard.Record().transfer != "running"; }));
                  };
              },
              "a power cycle cut the transfer"},
             {"a vanishing mid-transfer", [](auto&s) { s.faults.vanishDuringBlock = 1; },
              [](auto&t, auto&) {
                  t.beforeBlock = [&t](std::size_t block) {
                      if (block == 1)
                          t.ackTimeout = 0ms; // none comes any more
                  };
              },
              "the ports vanished during the transfer"},
         }) {
        // A busy machine may part every two chunks sent at once by more than the rule's 2 ms: a timed row's
        // transfer that broke no rule is sent again, as long as the tests' patience lasts.
        const auto giveUp = std::chrono::steady_clock::now() + TestSupport::kPatience;
        for (bool again = true; again;) {
            // No quiet time ends a transfer here, however slowly a busy machine runs it: the host's end does.
            auto settings = Expecting(kImage);
            set(settings);
            SimulatedKeyboard keyboard(driver, settings);
            MidiHost host(driver);
            ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok) << rule;
            TransferSteps transfer;
            steps(transfer, keyboard);
            TestSupport::SendImage(host, sent, transfer);
            keyboard.JudgeTransfer();
            auto record = keyboard.Record();
            bool found = record.transfer.find(recorded) != std::string::npos;
            for (auto& violation : record.violations)
                found |= violation.find(recorded) != std::string::npos;
            again = timed && !found && record.violations.empty() && record.transfer == "installing" &&
                    std::chrono::steady_clock::now() < giveUp;
            if (!again) {
                EXPECT_NE(record.transfer, "running") << rule;
                EXPECT_TRUE(found) << rule << ": " << record.Line();
                EXPECT_FALSE(record.installed) << rule;
                EXPECT_NE(record.transfer, "installing") << rule;
                EXPECT_EQ(record.version, FirmwareVersion::Parse("1.0.0.5")) << rule;
            }
            host.Close();
        }
    }
}

TEST_F(SimulatedKeyboardTest, AnEarlyAcknowledgementReachesTheHostBeforeTheChunksDone) {
    auto settings = Expecting(kImage);
    settings.faults.earlyAckInBlock = 0;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
    ASSERT_EQ(host.Send(kEnterUpdateMode), Status::Ok);
    ASSERT_EQ(host.NextMessage(), (Bytes{0xF0, kBlockAcknowledged, 0xF7}));
    // The driver's one thread carries both the Done and the input: held, the Done would wait in vain for an
    // acknowledgement queued behind it.
    host.HoldDoneUntilReceived(2);
    ASSERT_EQ(SendChunk(host, 0, 11), Status::Ok);
    EXPECT_FALSE(host.DoneHeldInVain());
    EXPECT_EQ(host.NextMessage(0ms), (Bytes{0xF0, kBlockAcknowledged, 0xF7}));
    // It answered the block too early: the block's end brings none, and the next block may not begin.
    ASSERT_EQ(SendChunk(host, 11, 11), Status::Ok);
    EXPECT_FALSE(host.NextMessage(50ms));
    ASSERT_EQ(SendChunk(host, 22, 11), Status::Ok);
    auto violations = keyboard.Violations();
    ASSERT_EQ(violations.size(), 1u);
    EXPECT_NE(violations[0].find("before the acknowledgement it had to wait for"), std::string::npos);
}

TEST_F(SimulatedKeyboardTest, AWithheldAcknowledgementOfTheLastBlockDoesNotStopTheInstallation) {
    auto settings = Expecting(kImage);
    settings.faults.noAckAfterBlock = 2;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
    EXPECT_EQ(TestSupport::SendImage(host, kImage), "");
    EXPECT_FALSE(host.NextMessage(50ms));
    ASSERT_TRUE(keyboard.WaitForMode(KeyboardMode::Normal, TestSupport::kPatience))
        << keyboard.Record().Line();
    EXPECT_TRUE(keyboard.Record().installed);
}

TEST_F(SimulatedKeyboardTest, ItsPortsVanishAtTheBlockItsFaultNames) {
    for (bool during : {false, true}) {
        auto settings = Expecting(kImage);
        (during ? settings.faults.vanishDuringBlock : settings.faults.vanishAfterBlock) = 0;
        SimulatedKeyboard keyboard(driver, settings);
        MidiHost host(driver);
        ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
        ASSERT_EQ(host.Send(kEnterUpdateMode), Status::Ok);
        ASSERT_TRUE(host.NextMessage());
        // Block 0 is two chunks: the first goes through, and the ports go before its Done or the second's.
        EXPECT_EQ(SendChunk(host, 0, 11), Status::Ok) << during;
        EXPECT_EQ(SendChunk(host, 11, 11), during ? Status::DeviceGone : Status::Ok) << during;
        EXPECT_EQ(SendChunk(host, 22, 11), Status::DeviceGone) << during;
        EXPECT_FALSE(host.NextMessage(50ms)) << during; // silence: no acknowledgement came out
        EXPECT_TRUE(DeviceNames(driver).empty());
        auto record = keyboard.Record();
        EXPECT_EQ(record.mode, KeyboardMode::Off);
        EXPECT_EQ(record.blocks, during ? 0u : 1u);
        EXPECT_EQ(record.transfer, "not installed: the ports vanished during the transfer");
        EXPECT_EQ(record.violations, std::vector<std::string>{});
        host.Close();
    }
}

// Presents on the simulated driver, but is slow to take a device away, as a loaded machine may be.
class SlowRemovalHost : public Platform::Midi::DeviceHost {
public:
    explicit SlowRemovalHost(SimulatedDriver& driver) : m_driver(driver) {}

    std::unique_ptr<Platform::Midi::VirtualDevice> Present(const std::string& name,
                                                           Receiver receiver) override {
        std::lock_guard lock(m_mutex);
        m_presented.push_back(std::chrono::steady_clock::now());
        return std::make_unique<Device>(*this, m_driver.Present(name, std::move(receiver)));
    }
    std::size_t Presentations() const {
        std::lock_guard lock(m_mutex);
        return m_presented.size();
    }
    // How long the device was away before the last presentation.
    std::chrono::steady_clock::duration LastAbsence() const {
        std::lock_guard lock(m_mutex);
        return m_presented.back() - m_removed;
    }

private:
    class Device : public Platform::Midi::VirtualDevice {
    public:
        Device(SlowRemovalHost& host, std::unique_ptr<Platform::Midi::VirtualDevice> device)
            : m_host(host), m_device(std::move(device)) {}
        ~Device() override {
            std::this_thread::sleep_for(100ms);
            m_device.reset();
            std::lock_guard lock(m_host.m_mutex);
            m_host.m_removed = std::chrono::steady_clock::now();
        }
        void Send(std::vector<std::uint8_t> message) override { m_device->Send(std::move(message)); }

    private:
        SlowRemovalHost& m_host;
        std::unique_ptr<Platform::Midi::VirtualDevice> m_device;
    };

    SimulatedDriver& m_driver;
    mutable std::mutex m_mutex;
    std::vector<std::chrono::steady_clock::time_point> m_presented;
    std::chrono::steady_clock::time_point m_removed;
};

TEST_F(SimulatedKeyboardTest, ThePortsStayAwayForTheRestartDelayCountedFromWhenTheyWent) {
    SlowRemovalHost host(driver);
    auto settings = Quick();
    settings.timings.restartDelay = 50ms;
    SimulatedKeyboard keyboard(host, settings);
    keyboard.PowerCycle();
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return host.Presentations() == 2; }));
    EXPECT_GE(host.LastAbsence(), 50ms);
}

// The power cycle comes well inside the quiet time, however slowly a busy machine sends the image; the
// keyboard comes back no sooner than one quiet time after it, and its jobs run in the order they are due, so
// that the check of the quiet time has run by then.
TEST_F(SimulatedKeyboardTest, AQuietTimeSetBeforeAPowerCycleDoesNothingAfterIt) {
    auto settings = InUpdateMode(1s);
    settings.timings.restartDelay = settings.timings.quietTime;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open(kUpdateModePort), Status::Ok);
    EXPECT_EQ(TestSupport::SendImage(host, {0x00, 0x01, 0x41}), "");
    keyboard.PowerCycle();
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return keyboard.Record().transfer != "running"; }));
    ASSERT_TRUE(keyboard.WaitForMode(KeyboardMode::Update, TestSupport::kPatience));
    auto record = keyboard.Record();
    EXPECT_EQ(record.transfer, "not installed: a power cycle cut the transfer");
    EXPECT_EQ(record.mode, KeyboardMode::Update);
    EXPECT_FALSE(record.installed);
}

// A transfer given up after its first chunk and begun again, its first chunk later than the quiet time after
// the given-up one's last: the check that chunk left does not judge the new transfer, which installs. The
// image is one block, inside which no silence ends a transfer, so that only the test's own pause is timed.
TEST_F(SimulatedKeyboardTest, ATransferBegunAgainIsJudgedByItsOwnChunksOnly) {
    const Bytes image = TestSupport::MakeImage({40});
    SimulatedKeyboard keyboard(driver, Expecting(image, 100ms));
    MidiHost host(driver);
    ASSERT_NO_FATAL_FAILURE(Announce(host));
    ASSERT_EQ(SendChunk(host, image, 0, 11), Status::Ok);
    TestSupport::TransferSteps again;
    again.beforeBlock = [](std::size_t block) {
        if (block == 0)
            std::this_thread::sleep_for(150ms); // past the quiet time of the first transfer's chunk
    };
    EXPECT_EQ(TestSupport::SendImage(host, image, again), "");
    ASSERT_TRUE(keyboard.WaitForMode(KeyboardMode::Normal, TestSupport::kPatience))
        << keyboard.Record().Line();
    EXPECT_TRUE(keyboard.Record().installed);
    EXPECT_EQ(keyboard.Violations(), std::vector<std::string>{});
}

// A keyboard that expects an image waits out a silence inside a block, as long as a busy host may pause
// there; a transfer that stops between blocks, short of the image, is over once the quiet time has passed.
TEST_F(SimulatedKeyboardTest, AnExpectingKeyboardWaitsOutASilenceInsideABlockButNotBetweenBlocks) {
    const Bytes image = TestSupport::MakeImage({20, 21});
    SimulatedKeyboard keyboard(driver, Expecting(image, 30ms));
    MidiHost host(driver);
    ASSERT_NO_FATAL_FAILURE(Announce(host));
    ASSERT_EQ(SendChunk(host, image, 0, 11), Status::Ok);
    std::this_thread::sleep_for(100ms); // well past the quiet time
    EXPECT_EQ(keyboard.Record().transfer, "running");
    ASSERT_EQ(SendChunk(host, image, 11, 11), Status::Ok);
    EXPECT_EQ(host.NextMessage(), (Bytes{0xF0, kBlockAcknowledged, 0xF7}));
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return keyboard.Record().transfer != "running"; }));
    EXPECT_EQ(keyboard.Record().transfer, "not installed: the transfer stopped at byte 22 of 45");
    EXPECT_EQ(keyboard.Violations(), std::vector<std::string>{"the transfer stopped at byte 22 of 45"});
}

TEST_F(SimulatedKeyboardTest, LooksLikeARealSetupWhenAskedTo) {
    auto settings = Quick();
    settings.normalPort = "KD25 MIDI 1";
    settings.identityDevice = 0x10;
    SimulatedKeyboard keyboard(driver, settings);
    EXPECT_EQ(DeviceNames(driver), std::vector<std::string>{"KD25 MIDI 1"});
    MidiHost host(driver);
    ASSERT_EQ(host.Open(kNormalModePort), Status::Ok); // found by the name it contains
    ASSERT_EQ(host.Send(kIdentityRequest), Status::Ok);
    auto reply = host.NextMessage();
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->size(), kIdentityReplyLength);
    EXPECT_EQ((*reply)[kIdentityDeviceIndex], 0x10);
}

TEST_F(SimulatedKeyboardTest, AnIdentityReplyCutBeforeItsEndNeverArrivesWhole) {
    auto settings = Quick();
    settings.faults.identityReplyCut = true;
    SimulatedKeyboard keyboard(driver, settings);
    MidiHost host(driver);
    ASSERT_EQ(host.Open(kNormalModePort), Status::Ok);
    ASSERT_EQ(host.Send(kIdentityRequest), Status::Ok);
    EXPECT_FALSE(host.NextMessage(50ms));
    // The next reply's F0 breaks the unfinished one off.
    ASSERT_EQ(host.Send(kIdentityRequest), Status::Ok);
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return host.LongErrors() == 1; }));
    EXPECT_FALSE(host.NextMessage(0ms));
}

} // namespace
} // namespace Simulator
