#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <sys/wait.h>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string error;
};

// `flashwell` run as a user runs it, on the simulated MIDI driver with a simulated KD25 set up by the
// setting, and the sample image beside it. The keyboard's record comes last on standard error.
class FlashwellProgramTest : public testing::Test {
protected:
    ~FlashwellProgramTest() override { std::filesystem::remove(m_errorFile); }

    Outcome Run(const std::string& keyboard, const std::string& options = "-SILENT") {
        // The deadline covers the longest wait of a run (a withheld acknowledgement: 10 s) many times over.
        // The run's settings go to the test's own folders.
        const std::string command =
            "HOME='" + m_home.Path() +
            "' XDG_CONFIG_HOME= XDG_DATA_HOME= " + "FLASHWELL_MIDI=simulated FLASHWELL_SIM_KEYBOARD='" +
            keyboard + ",expect=" + FLASHWELL_SAMPLE_IMAGE + "' timeout -s KILL 120 " + FLASHWELL_PROGRAM +
            " " + options + " 2>" + m_errorFile;
        const int status = std::system(command.c_str());
        std::ifstream error(m_errorFile);
        Outcome outcome;
        outcome.error.assign(std::istreambuf_iterator<char>(error), std::istreambuf_iterator<char>());
        if (status != -1 && WIFEXITED(status))
            outcome.exitCode = WEXITSTATUS(status);
        return outcome;
    }

    const TestSupport::TemporaryFolder m_home;
    const std::string m_errorFile =
        (std::filesystem::temp_directory_path() / ("flashwell-stderr-" + std::to_string(getpid()))).string();
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The keyboard received the whole image and installed it with its restart, which it finishes after the
// program has ended.
void ExpectSampleReceived(const std::string& record) {
    EXPECT_TRUE(
        Contains(record, "mode normal, version 1.0.0.6, 16 blocks received, installed, transfer installed, "))
        << record;
    EXPECT_TRUE(Contains(record, ", no violations\n")) << record;
}

TEST_F(FlashwellProgramTest, ASilentUpdateSendsTheSampleImageToAKeyboardInUpdateMode) {
    const Outcome outcome = Run("update");
    EXPECT_EQ(outcome.exitCode, 1) << outcome.error;
    EXPECT_EQ(outcome.error.rfind("simulated KD25: ", 0), 0u) << outcome.error;
    ExpectSampleReceived(outcome.error);
}

TEST_F(FlashwellProgramTest, ASilentUpdateFromNormalModeWaitsForTheRestartAndSendsTheImage) {
    const Outcome outcome = Run("normal:1.0.0.5");
    EXPECT_EQ(outcome.exitCode, 1) << outcome.error;
    EXPECT_EQ(outcome.error.rfind("simulated KD25: ", 0), 0u) << outcome.error;
    ExpectSampleReceived(outcome.error);
}

TEST_F(FlashwellProgramTest, AnUpToDateKeyboardIsLeftAlone) {
    for (const char* options : {"-SILENT", "-SILENT_IF_UPDATE_NOT_NEEDED"}) {
        SCOPED_TRACE(options);
        const Outcome outcome = Run("normal:1.0.0.6", options);
        EXPECT_EQ(outcome.exitCode, 1) << outcome.error;
        EXPECT_EQ(outcome.error,
                  "simulated KD25: mode normal, version 1.0.0.6, 0 blocks received, not installed, "
                  "transfer none, no violations\n");
    }
}

// A transfer that broke off: the update failed, and the keyboard installed nothing.
void ExpectBrokenOff(const Outcome& outcome, const std::string& reason) {
    EXPECT_EQ(outcome.exitCode, 2) << outcome.error;
    EXPECT_TRUE(Contains(outcome.error, "flashwell: the firmware was not updated: " + reason + "\n"))
        << outcome.error;
    EXPECT_TRUE(Contains(outcome.error, " received, not installed, ")) << outcome.error;
    EXPECT_TRUE(Contains(outcome.error, ", no violations\n")) << outcome.error;
}

TEST_F(FlashwellProgramTest, ATransferThatBreaksOffEndsWithExitCodeTwoAndNothingInstalled) {
    const std::string aborted = "the update was aborted";
    const std::string failed =
        "the update failed: the firmware image could not be read, or the keyboard did not take it";
    for (const auto& [fault, reason] :
         {std::pair{"abortDuringBlock=5", failed}, std::pair{"abortDuringBlock=15", aborted},
          std::pair{"vanishDuringBlock=4", failed}}) {
        SCOPED_TRACE(fault);
        ExpectBrokenOff(Run(std::string("update,") + fault), reason);
    }
}

// Apart from the others, as each waits 10 s for the acknowledgement before the update gives up.
TEST_F(FlashwellProgramTest, AWithheldAcknowledgementEndsWithExitCodeTwoAndNothingInstalled) {
    ExpectBrokenOff(
        Run("update,noAckAfterBlock=3"),
        "the update failed: the firmware image could not be read, or the keyboard did not take it");
}

TEST_F(FlashwellProgramTest, AKeyboardThatVanishesAfterABlockEndsWithExitCodeTwoAndNothingInstalled) {
    ExpectBrokenOff(
        Run("update,vanishAfterBlock=4"),
        "the update failed: the firmware image could not be read, or the keyboard did not take it");
}

// Also 10 s: the keyboard waits for a power cycle that never comes, so it is not back in update mode in time.
TEST_F(FlashwellProgramTest, AKeyboardThatDoesNotRestartEndsWithExitCodeTwo) {
    const Outcome outcome = Run("manual:1.0.0.5");
    EXPECT_EQ(outcome.exitCode, 2) << outcome.error;
    EXPECT_TRUE(Contains(outcome.error,
                         "mode awaiting power cycle, version 1.0.0.5, 0 blocks received, not installed"))
        << outcome.error;
    EXPECT_TRUE(Contains(
        outcome.error,
        "flashwell: the firmware was not updated: the keyboard did not come back in its update mode\n"))
        << outcome.error;
}

// The settings library lies beside the program, which loads it and keeps the chosen skin in the user's
// settings.
TEST_F(FlashwellProgramTest, TheProgramLoadsItsSettingsLibraryAndStoresTheSkin) {
    const Outcome outcome = Run("normal:1.0.0.6");
    EXPECT_EQ(outcome.exitCode, 1) << outcome.error;
    const std::string settings =
        TestSupport::ReadFileText(m_home / ".config/Tandrel/Flashwell/UserSettings.ini");
    EXPECT_TRUE(Contains(settings, "\nCurrentSkinIndex=0\n")) << settings;
}

TEST_F(FlashwellProgramTest, WithoutAKeyboardTheWindowWouldOpen) {
    const std::string window =
        "flashwell: the updater window would open now, but this build has none; run with -SILENT to update "
        "without it\n";
    for (const auto& [options, exitCode] : {std::pair{"-SILENT", 2}, std::pair{"", 1}}) {
        SCOPED_TRACE(options);
        const Outcome outcome = Run("off", options);
        EXPECT_EQ(outcome.exitCode, exitCode) << outcome.error;
        EXPECT_EQ(outcome.error.rfind(window, 0), 0u) << outcome.error;
    }
}

} // namespace
