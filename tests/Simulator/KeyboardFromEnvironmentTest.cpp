/*
 * Checks how environment variables choose the MIDI driver and put a simulated keyboard behind it,
 * and how a keyboard run reports itself on standard error. The first test goes through the
 * process-wide driver. The RunKeyboard tests build a driver and a run of their own, talk to the
 * keyboard as a MIDI host, and end the run's scope so that it writes its summary line. The last
 * tests need a fresh process, because the driver choice lasts for the whole process and the line
 * is expected at exit.
 */
#include "Simulator/KeyboardFromEnvironment.h"

#include "Platform/Midi/SimulatedDriver.h"
#include "Platform/Midi/SystemDriver.h"
#include "tests/Support/ImageTransfer.h"
#include "tests/Support/MidiHost.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/TemporaryFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace Simulator {
namespace {

using namespace std::chrono_literals;
using namespace KeyboardMessages;
using Platform::Midi::Status;
using TestSupport::MidiHost;

// The system driver is chosen once per process, so one test walks through the choice.
TEST(KeyboardFromEnvironmentTest, TheSimulatedDriverCarriesTheConfiguredKeyboard) {
    // Installing comes before either variable is set, so the settings must be read when the driver
    // is first asked for, not here.
    InstallKeyboardFromEnvironment();
    setenv("FLASHWELL_MIDI", "wireless", 1);
    EXPECT_THROW(Platform::Midi::SystemDriver(), std::invalid_argument);
    EXPECT_EQ(KeyboardOfThisRun(), nullptr);

    // The refused value must not count as the one choice of the process: the same call now has to
    // succeed with a valid value.
    setenv("FLASHWELL_MIDI", "simulated", 1);
    setenv("FLASHWELL_SIM_KEYBOARD", "update:1.0.0.5", 1);
    auto& driver = Platform::Midi::SystemDriver();
    ASSERT_EQ(driver.InputCount(), 1u);
    std::string name;
    EXPECT_EQ(driver.InputName(0, name), Status::Ok);
    EXPECT_EQ(name, "KDSeries Updater");
    // A second call returns the same object, so the keyboard that hangs on the driver stays the
    // one in use.
    EXPECT_EQ(&Platform::Midi::SystemDriver(), &driver);
    ASSERT_NE(KeyboardOfThisRun(), nullptr);
    EXPECT_EQ(KeyboardOfThisRun()->Mode(), KeyboardMode::Update);
}

TEST(RunKeyboardTest, APowerCycleSignalCompletesAManualRunAndItsLastLineTellsTheOutcome) {
    const TestSupport::Bytes image = TestSupport::MakeImage({20, 21});
    const TestSupport::Bytes framed = TestSupport::HexChunk(image);
    // The first and last bytes of the framed chunk are cut off, so the file holds only what lies
    // between them.
    TestSupport::TemporaryFile file("KDSeries49.led", std::string(framed.begin() + 1, framed.end() - 1));
    Platform::Midi::SimulatedDriver driver;
    // Read before the run exists, so that the handler found after its end can be compared with
    // this one.
    struct sigaction before {};
    sigaction(SIGUSR1, nullptr, &before);
    // Capturing starts before the run and is read after its block has closed, since the line is
    // written as the run ends.
    testing::internal::CaptureStderr();
    {
        RunKeyboard run(driver, "manual:1.0.0.5,restartDelay=5,expect=" + file.Path());
        MidiHost normal(driver);
        ASSERT_EQ(normal.Open(kNormalModePort), Status::Ok);
        ASSERT_EQ(normal.Send(kEnterUpdateMode), Status::Ok);
        ASSERT_EQ(normal.NextMessage(), (TestSupport::Bytes{0xF0, kEnteredUpdateMode, 0xF7}));
        normal.Close();
        // The signal stands for the power cycle, so it is sent only once the keyboard waits for
        // one. The change to update mode is then awaited before the update port is opened.
        ASSERT_TRUE(run.Keyboard().WaitForMode(KeyboardMode::AwaitingPowerCycle, 5s));
        ASSERT_EQ(kill(getpid(), SIGUSR1), 0);
        ASSERT_TRUE(run.Keyboard().WaitForMode(KeyboardMode::Update, 5s));
        MidiHost updater(driver);
        ASSERT_EQ(updater.Open(kUpdateModePort), Status::Ok);
        EXPECT_EQ(TestSupport::SendImage(updater, image), "");
        updater.Close();
        ASSERT_TRUE(run.Keyboard().WaitForMode(KeyboardMode::Normal, 5s));
    }
    EXPECT_EQ(
        TestSupport::CapturedStandardError(),
        "simulated KD25: mode normal, version 1.0.0.6, 2 blocks received, installed, transfer installed, "
        "no violations\n");
    // The handler went with the keyboard.
    struct sigaction after {};
    sigaction(SIGUSR1, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// A run without an expected image ends before the keyboard's quiet time: the keyboard judges the transfer at
// once and installs a correct one before it writes its line.
TEST(RunKeyboardTest, ATransferWithoutAnExpectedImageIsJudgedBeforeTheLastLine) {
    Platform::Midi::SimulatedDriver driver;
    testing::internal::CaptureStderr();
    {
        RunKeyboard run(driver, "update:1.0.0.5,quietTime=60000,restartDelay=5");
        MidiHost updater(driver);
        ASSERT_EQ(updater.Open(kUpdateModePort), Status::Ok);
        EXPECT_EQ(TestSupport::SendImage(updater, TestSupport::MakeImage({20, 21})), "");
        updater.Close();
    }
    EXPECT_EQ(
        TestSupport::CapturedStandardError(),
        "simulated KD25: mode normal, version 1.0.0.6, 2 blocks received, installed, transfer installed, "
        "no violations\n");
}

TEST(RunKeyboardTest, ItsLastLineNamesEveryViolation) {
    Platform::Midi::SimulatedDriver driver;
    testing::internal::CaptureStderr();
    {
        RunKeyboard run(driver, "normal:1.0.10.5");
        MidiHost host(driver);
        ASSERT_EQ(host.Open(kNormalModePort), Status::Ok);
        ASSERT_EQ(host.Send(TestSupport::Bytes{0xF0, 0x01, 0xF7}), Status::Ok);
        ASSERT_EQ(host.Send(TestSupport::Bytes{0x90, 0x3C, 0x64}), Status::Ok);
        // A short message has no Done to wait for: the identity reply shows it was judged.
        ASSERT_EQ(host.Send(kIdentityRequest), Status::Ok);
        // The identity request is no violation itself, so the count stays at 2, listed in the
        // order of sending.
        ASSERT_TRUE(host.NextMessage());
    }
    EXPECT_EQ(
        TestSupport::CapturedStandardError(),
        "simulated KD25: mode normal, version 1.0.10.5, 0 blocks received, not installed, transfer none, "
        "2 violations: message F0 01 F7 means nothing to the keyboard in normal mode; message 90 3C 64 "
        "means nothing to the keyboard in normal mode\n");
}

// A program run in a process of its own, which leaves through exit() as a program does.
class ProgramRunTest : public testing::Test {
protected:
    // In this style the child runs the test program anew up to the death test. A plain fork would
    // inherit a system driver that an earlier test had already chosen.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(ProgramRunTest, WritesTheKeyboardsLineToStandardErrorAtItsExit) {
    // The variables are set in the child alone. Its exit code is 0 only if the keyboard exists and
    // updatePort has replaced the default port name, spaces included; the text is matched as a
    // regular expression, hence the escaped dots.
    EXPECT_EXIT(
        {
            setenv("FLASHWELL_MIDI", "simulated", 1);
            setenv("FLASHWELL_SIM_KEYBOARD", "update:1.0.0.12,updatePort=KDSeries Updater MIDI 1", 1);
            InstallKeyboardFromEnvironment();
            std::string name;
            Platform::Midi::SystemDriver().InputName(0, name);
            std::exit(KeyboardOfThisRun() && name == "KDSeries Updater MIDI 1" ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "simulated KD25: mode update, version 1\\.0\\.0\\.12, 0 blocks received, not installed, transfer "
        "none, "
        "no violations");
}

TEST_F(ProgramRunTest, LeavesTheSignalAloneWithTheSystemsDriver) {
    // The driver is asked for before the signal's action is read, because a handler could come
    // with that choice.
    EXPECT_EXIT(
        {
            setenv("FLASHWELL_MIDI", "alsa", 1);
            InstallKeyboardFromEnvironment();
            Platform::Midi::SystemDriver();
            struct sigaction now {};
            sigaction(SIGUSR1, nullptr, &now);
            std::exit(now.sa_handler == SIG_DFL && !KeyboardOfThisRun() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Simulator
