#include "OVFramework/Application/ApplicationName.h"
#include "OVFramework/Window/OSWindow.h"
#include "Platform/Shell/SingleInstance.h"
#include "tests/FirmwareUpdater/Panel/FlashwellRun.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/ScriptedProcess.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
// After the test framework: Xlib's macros would break its headers.
#include "tests/Support/XClient.h"

namespace {

using TestSupport::Contains;
using TestSupport::ExpectSampleReceived;

struct Outcome {
    int exitCode = -1;
    std::string error;
};

// `flashwell` run as a user runs it, on the simulated MIDI driver with a simulated KD25 set up by the
// setting, and the sample image beside it. The keyboard's record comes last on standard error.
class FlashwellProgramTest : public testing::Test {
protected:
    ~FlashwellProgramTest() override { std::filesystem::remove(m_errorFile); }

    Outcome Run(const std::string& keyboard, const std::string& options = "-SILENT",
                const std::string& program = FLASHWELL_PROGRAM) {
        // The deadline covers the longest wait of a run (a withheld acknowledgement: 10 s) many times over.
        // The run's settings go to the test's own folders.
        const std::string command =
            "HOME='" + m_home.Path() +
            "' XDG_CONFIG_HOME= XDG_DATA_HOME= " + "FLASHWELL_MIDI=simulated FLASHWELL_SIM_KEYBOARD='" +
            keyboard + ",expect=" + FLASHWELL_SAMPLE_IMAGE + "' timeout -s KILL 120 " + program + " " +
            options + " 2>" + m_errorFile;
        const int status = std::system(command.c_str());
        Outcome outcome;
        outcome.error = TestSupport::ShowSanitizerReports(TestSupport::ReadFileText(m_errorFile));
        if (status != -1 && WIFEXITED(status))
            outcome.exitCode = WEXITSTATUS(status);
        return outcome;
    }

    const TestSupport::TemporaryFolder m_home;
    // The run's single-instance rule is the test's own, and no run reaches a desktop.
    const TestSupport::TemporaryFolder m_runtime;
    const TestSupport::ScopedEnvironment m_runtimeVariable{"XDG_RUNTIME_DIR", m_runtime.Path().c_str()};
    const TestSupport::ScopedEnvironment m_display{"DISPLAY", nullptr};
    const TestSupport::ScopedEnvironment m_wayland{"WAYLAND_DISPLAY", nullptr};
    const std::string m_errorFile =
        (std::filesystem::temp_directory_path() / ("flashwell-stderr-" + std::to_string(getpid()))).string();
};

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

const std::string kStartupBox =
    "Error: The application encountered problems during startup and will now close.\n";
// Without a display the main window cannot be made, and the run ends through the start-up error.
const std::string kStartupError =
    "No window: the X display \"\" cannot be opened (DISPLAY is not set)\n" + kStartupBox;
// What a run that needs the window writes first without a display.
const std::string kNoWindow =
    kStartupError + "Failed Result : OVRESULT = 80004005 : OV::MFCFrameworkApp<LApplication>::Run : "
                    "Application/ApplicationBaseWin : Line 349\n";

// Without a display, a run that needs the window ends through the start-up error; a silent one then says why
// nothing was updated.
TEST_F(FlashwellProgramTest, ARunThatNeedsTheWindowEndsWithTheStartupErrorAndASilentRunSaysWhy) {
    for (const auto& [keyboard, options, exitCode, line] :
         {std::tuple{"off", "", 1, kNoWindow}, std::tuple{"normal:1.0.0.5", "", 1, kNoWindow},
          std::tuple{"off", "-SILENT", 2,
                     kNoWindow + "flashwell: the firmware was not updated: no KD25 was found\n"},
          std::tuple{"update", "-SILENT -ABSOLUTE_FIRMWARE_FILE_PATH=/nonexistent.led", 2,
                     kNoWindow +
                         "flashwell: the firmware was not updated: the firmware image /nonexistent.led was "
                         "not found\n"}}) {
        SCOPED_TRACE(options);
        const Outcome outcome = Run(keyboard, options);
        EXPECT_EQ(outcome.exitCode, exitCode) << outcome.error;
        EXPECT_EQ(outcome.error.rfind(line, 0), 0u) << outcome.error;
    }
}

// An image that is not whole, or no image file at all, is refused before anything reaches the keyboard, and
// the run says why.
TEST_F(FlashwellProgramTest, AnImageThatCannotBeSentLeavesTheKeyboardAlone) {
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("flashwell-images-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/bad.led") << "0001G1";
    std::ofstream(folder + "/sparse.led") << "000141";
    std::filesystem::resize_file(folder + "/sparse.led", (std::uintmax_t{4} << 30) + 4);
    ::mkfifo((folder + "/fifo.led").c_str(), 0600);
    const std::string line = "flashwell: the firmware was not updated: the firmware image " + folder + "/";
    for (const auto& [keyboard, image, reason] : {
             std::tuple{"normal", "bad.led", " is no whole image\n"},
             std::tuple{"normal", "fifo.led", " is no regular file\n"},
             std::tuple{"normal", "sparse.led", " is larger than an image can be (4 MiB)\n"},
             std::tuple{"update", "fifo.led", " is no regular file\n"},
             std::tuple{"update", "sparse.led", " is larger than an image can be (4 MiB)\n"},
         }) {
        SCOPED_TRACE(std::string(keyboard) + " " + image);
        const Outcome outcome = Run(keyboard, "-SILENT -ABSOLUTE_FIRMWARE_FILE_PATH=" + folder + "/" + image);
        EXPECT_EQ(outcome.exitCode, 2) << outcome.error;
        // Without an image to send, the run wanted the window, as for a missing image; its line comes next.
        EXPECT_EQ(outcome.error.rfind(kNoWindow + line + image + reason, 0), 0u) << outcome.error;
        EXPECT_TRUE(
            Contains(outcome.error, std::string("mode ") + keyboard + ", version 1.0.0.5, 0 blocks received"))
            << outcome.error;
        EXPECT_TRUE(Contains(outcome.error, "transfer none, no violations\n")) << outcome.error;
    }
    std::filesystem::remove_all(folder);
}

// Started from the image's folder, a path without a folder names the image there.
TEST_F(FlashwellProgramTest, ARelativeImagePathIsTakenInTheWorkingFolder) {
    const std::filesystem::path sample = FLASHWELL_SAMPLE_IMAGE;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(sample.parent_path());
    const Outcome outcome =
        Run("update", "-SILENT -ABSOLUTE_FIRMWARE_FILE_PATH=" + sample.filename().string());
    std::filesystem::current_path(previous);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.error;
    ExpectSampleReceived(outcome.error);
}

pid_t Start(const std::string& keyboard, int errorDescriptor) {
    return TestSupport::StartFlashwell(keyboard, "-SILENT", errorDescriptor);
}

int ExitCode(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return TestSupport::ExitCodeOf(status);
}

// Whether the process catches the signal: it has installed its handler.
bool Catches(pid_t child, int signal) {
    std::ifstream status("/proc/" + std::to_string(child) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1) != 0;
    return false;
}

// A silent run with the keyboard given, sent the signal `after` the program catches it; its standard error
// goes to the file.
Outcome StopASilentRun(const std::string& keyboard, int signal, std::chrono::milliseconds after,
                       const std::string& errorFile) {
    const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(error, 0);
    const pid_t child = Start(keyboard, error);
    ::close(error);
    EXPECT_GT(child, 0);
    if (child <= 0)
        return {};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Catches(child, signal) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(after);
    ::kill(child, signal);
    Outcome outcome;
    outcome.exitCode = ExitCode(child);
    outcome.error = TestSupport::ShowSanitizerReports(TestSupport::ReadFileText(errorFile));
    return outcome;
}

// Also the hang-up of a closed terminal or a dropped session.
TEST_F(FlashwellProgramTest, ASignalEndsASilentTransferAfterTheBlockInFlight) {
    for (const auto& [signal, name] : TestSupport::kStopSignals) {
        SCOPED_TRACE(name);
        // Slow acknowledgements keep the transfer going for seconds.
        const auto [exitCode, text] =
            StopASilentRun("update,replyDelay=300", signal, std::chrono::milliseconds(500), m_errorFile);
        EXPECT_EQ(exitCode, 2);
        EXPECT_EQ(
            text.rfind(std::string("flashwell: the firmware was not updated: the update was stopped by ") +
                           name + "\n",
                       0),
            0u)
            << text;
        EXPECT_TRUE(Contains(text, "not installed")) << text;
        // Every message that reached the keyboard was whole.
        EXPECT_FALSE(Contains(text, "no image chunk")) << text;
        EXPECT_FALSE(Contains(text, "inside block")) << text;
    }
}

// A program started with a stop signal blocked, as its parent may leave it, still takes it.
TEST_F(FlashwellProgramTest, AStopSignalBlockedWhenTheProgramStartsStillStopsIt) {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t before;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &term, &before), 0);
    const auto [exitCode, text] =
        StopASilentRun("update,replyDelay=300", SIGTERM, std::chrono::milliseconds(500), m_errorFile);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    EXPECT_EQ(exitCode, 2);
    EXPECT_EQ(text.rfind("flashwell: the firmware was not updated: the update was stopped by SIGTERM\n", 0),
              0u)
        << text;
}

// A signal at any point of the start, from the program's first line on, stops the run: no update goes out,
// and the run ends with 2 and the signal's line. The points are spread over the start; wherever a busy
// machine puts them, the outcome is the same.
TEST_F(FlashwellProgramTest, ASignalAtAnyPointOfTheStartStopsASilentRun) {
    for (const int after : {0, 50, 200, 800}) {
        SCOPED_TRACE(std::to_string(after) + " ms");
        // From its normal mode the keyboard restarts before the transfer: the start is at its longest.
        const auto [exitCode, text] = StopASilentRun("normal:1.0.0.5,replyDelay=300", SIGTERM,
                                                     std::chrono::milliseconds(after), m_errorFile);
        EXPECT_EQ(exitCode, 2);
        EXPECT_EQ(
            text.rfind("flashwell: the firmware was not updated: the update was stopped by SIGTERM\n", 0), 0u)
            << text;
        EXPECT_TRUE(Contains(text, "not installed")) << text;
        EXPECT_FALSE(Contains(text, "inside block")) << text;
    }
}

// A signal while the start-up error box is open, before the program could do anything else, ends the box and
// then the program as that failed start ends: its documents could not be loaded, or its command line was
// no UTF-8. The box is a stand-in on the PATH that notes its process and never answers.
TEST_F(FlashwellProgramTest, ASignalWhileTheStartupErrorBoxIsOpenEndsTheBoxAndThenTheProgram) {
    const TestSupport::TemporaryFolder place;
    const std::string noted = place / "box";
    {
        std::ofstream script(place / "zenity");
        script << "#!/bin/sh\necho $$ > '" << noted << ".new'\nmv '" << noted << ".new' '" << noted
               << "'\nexec sleep 600\n";
    }
    std::filesystem::permissions(place / "zenity", std::filesystem::perms::owner_all);
    const TestSupport::ScopedEnvironment path("PATH", (place.Path() + ":" + std::getenv("PATH")).c_str());
    // Any display: the box is shown, and nothing else needs the display before it.
    const TestSupport::ScopedEnvironment display("DISPLAY", ":none");
    for (const auto& [program, options, exitCode] :
         {std::tuple{FLASHWELL_BROKEN_SKIN_PROGRAM, "", 255}, std::tuple{FLASHWELL_PROGRAM, "\xC3(", 1}}) {
        for (const auto& [signal, name] : {std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}}) {
            SCOPED_TRACE(std::string(program) + " " + name);
            std::filesystem::remove(noted);
            const int error = ::open(m_errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ASSERT_GE(error, 0);
            const pid_t child = TestSupport::StartFlashwell("off", options, error, program);
            ::close(error);
            ASSERT_GT(child, 0);
            pid_t box = 0;
            ASSERT_TRUE(TestSupport::WaitUntil([&] {
                std::ifstream file(noted);
                return static_cast<bool>(file >> box);
            })) << "no box was opened";
            ::kill(child, signal);
            int status = 0;
            const bool ended =
                TestSupport::WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; });
            if (!ended) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
            }
            const bool boxLeft = ::kill(box, 0) == 0;
            if (boxLeft)
                ::kill(box, SIGKILL);
            EXPECT_TRUE(ended) << "the program did not end";
            EXPECT_EQ(TestSupport::ExitCodeOf(status), exitCode)
                << TestSupport::ShowSanitizerReports(TestSupport::ReadFileText(m_errorFile));
            EXPECT_FALSE(boxLeft) << "the box's process is left";
        }
    }
}

TEST_F(FlashwellProgramTest, AClosedStandardErrorStillEndsWithTheExitCode) {
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);
    const pid_t child = Start("off", pipe[1]);
    ::close(pipe[1]);
    ASSERT_GT(child, 0);
    EXPECT_EQ(ExitCode(child), 2);
}

// The transfer that the option starts runs to its end before the process ends.
TEST_F(FlashwellProgramTest, AnAutomaticUpdateEndsAndInstallsBeforeTheProgramDoes) {
    const Outcome outcome = Run("normal:1.0.0.5", "-START_UPDATE_AUTOMATICALLY");
    EXPECT_EQ(outcome.exitCode, 1) << outcome.error;
    EXPECT_EQ(outcome.error.rfind(kStartupError, 0), 0u) << outcome.error;
    ExpectSampleReceived(outcome.error);
}

TEST_F(FlashwellProgramTest, DocumentsThatCannotBeLoadedEndTheProgramWith255) {
    const Outcome outcome =
        Run("normal:1.0.0.6", "-SILENT_IF_UPDATE_NOT_NEEDED", FLASHWELL_BROKEN_SKIN_PROGRAM);
    EXPECT_EQ(outcome.exitCode, 255) << outcome.error;
    EXPECT_EQ(outcome.error, "::APP_SKINS:5: unclosed token\n" + kStartupBox +
                                 "Failed Result : OVRESULT = 80004005 : OV::MFCFrameworkApp<LApplication>::"
                                 "InitApplication : Application/ApplicationBaseWin : Line 0\n");
}

// A later start hands its command line to the first instance that has its window, and ends with 255; a silent
// one says that nothing was updated here.
TEST_F(FlashwellProgramTest, ALaterStartHandsItsCommandLineToTheFirstInstancesWindow) {
    for (const auto& [options, error] :
         {std::pair{"-SILENT_IF_UPDATE_NOT_NEEDED", ""},
          std::pair{"-SILENT",
                    "flashwell: the firmware was not updated: the command line went to the Flashwell "
                    "window that is open already\n"}}) {
        SCOPED_TRACE(options);
        Platform::Shell::SingleInstance first(OV::GetApplicationName().ToUTF8().GetBuffer());
        ASSERT_TRUE(first.IsFirst());
        ASSERT_TRUE(first.Listen());
        std::future<Outcome> run =
            std::async(std::launch::async, [this, options] { return Run("normal:1.0.0.5", options); });
        std::vector<std::string> handed;
        const auto deadline = std::chrono::steady_clock::now() + TestSupport::kPatience;
        while (handed.empty() && !TestSupport::WaitFor(run, std::chrono::milliseconds(0)) &&
               std::chrono::steady_clock::now() < deadline) {
            pollfd entry{first.ListeningDescriptor(), POLLIN, 0};
            if (::poll(&entry, 1, 100) == 1)
                first.ServeHandOver([&](std::string_view commandLine) { handed.emplace_back(commandLine); });
        }
        ASSERT_TRUE(TestSupport::WaitFor(run));
        const Outcome outcome = run.get();
        EXPECT_EQ(outcome.exitCode, 255) << outcome.error;
        EXPECT_EQ(handed, std::vector<std::string>{std::filesystem::canonical(FLASHWELL_PROGRAM).string() +
                                                   " " + options});
        EXPECT_EQ(outcome.error, error) << "the keyboard is left to the first instance";
    }
}

// A first instance that listens yet never answers is there all the same: once its wait runs out, a later
// start ends with 255 and leaves the keyboard to it.
TEST_F(FlashwellProgramTest, ALaterStartEndsWith255WhenTheFirstInstanceNeverAnswers) {
    Platform::Shell::SingleInstance first(OV::GetApplicationName().ToUTF8().GetBuffer());
    ASSERT_TRUE(first.IsFirst());
    ASSERT_TRUE(first.Listen());
    const Outcome outcome = Run("normal:1.0.0.5", "-SILENT_IF_UPDATE_NOT_NEEDED");
    EXPECT_EQ(outcome.exitCode, 255) << outcome.error;
    EXPECT_EQ(outcome.error, "") << "the keyboard is left to the first instance";
}

// The first instance is a whole run in this process holding its main window on the tests' X server, with a
// test control as its main control; the later start is the program.
class FirstInstanceX11Test : public FlashwellProgramTest {
protected:
    void SetUp() override {
        std::string reason;
        TestSupport::XServer* server = TestSupport::SharedXServer(reason);
        if (!server)
            GTEST_SKIP() << reason;
        m_shown.emplace("DISPLAY", server->GetDisplayName().c_str());
        m_look = XOpenDisplay(server->GetDisplayName().c_str());
        ASSERT_NE(m_look, nullptr);
    }
    void TearDown() override {
        if (m_look)
            XCloseDisplay(m_look);
    }
    // Whether the window is the top one of the screen and shown.
    bool IsOnTop(::Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_look, window, &attributes);
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(m_look, DefaultRootWindow(m_look), &root, &parent, &children, &count);
        const bool top = count > 0 && children[count - 1] == window;
        if (children)
            XFree(children);
        return top && attributes.map_state == IsViewable;
    }

    // The first instance's placement goes to the test's folder.
    const TestSupport::TemporaryFolder m_config;
    const TestSupport::ScopedEnvironment m_configVariable{"XDG_CONFIG_HOME", m_config.Path().c_str()};
    std::optional<TestSupport::ScopedEnvironment> m_shown;
    Display* m_look = nullptr;
};

// The later start finds the first instance's window covered by another, hands its command line over and ends
// with 255; the first raises its window above the other and takes the command line.
TEST_F(FirstInstanceX11Test, ALaterStartRaisesTheFirstInstancesWindowAndEndsWith255) {
    OV::Testing::ScriptedProcess first(OV::Testing::FactoryWithMainControl(true));
    const ::Window cover = XCreateSimpleWindow(m_look, DefaultRootWindow(m_look), 0, 0, 500, 400, 0, 0, 0);
    std::future<Outcome> later;
    bool ending = false;
    bool coveredBefore = true;
    bool onTopAfter = false;
    const auto deadline = std::chrono::steady_clock::now() + TestSupport::kPatience;
    first.app->onFirstPass = [&] {
        const OV::OSWindow* window = first.app->GetMainWindow();
        if (ending || !window)
            return;
        if (!later.valid()) {
            XMapRaised(m_look, cover);
            XSync(m_look, False);
            coveredBefore = !IsOnTop(window->GetWindowId());
            later = std::async(std::launch::async,
                               [this] { return Run("normal:1.0.0.6", "-SILENT_IF_UPDATE_NOT_NEEDED"); });
        } else if (TestSupport::WaitFor(later, std::chrono::milliseconds(0)) ||
                   std::chrono::steady_clock::now() > deadline) {
            onTopAfter = IsOnTop(window->GetWindowId());
            ending = true;
            OV::Testing::Post(u"NID_APP_EXIT_REQ");
            return;
        }
        // The later start's end tells the first instance nothing.
        first.app->LookAgainSoon();
    };
    const int exitCode = first.StartupCore(-1);
    XDestroyWindow(m_look, cover);
    XSync(m_look, False);

    EXPECT_EQ(exitCode, 1);
    ASSERT_TRUE(later.valid()) << "the first instance's window was not shown";
    const Outcome outcome = later.get();
    EXPECT_EQ(outcome.exitCode, 255) << outcome.error;
    EXPECT_EQ(outcome.error, "") << "the keyboard is left to the first instance";
    EXPECT_TRUE(coveredBefore);
    EXPECT_TRUE(onTopAfter);
    EXPECT_EQ(first.app->handedOver,
              std::vector<std::string>{std::filesystem::canonical(FLASHWELL_PROGRAM).string() +
                                       " -SILENT_IF_UPDATE_NOT_NEEDED"});
}

// Without the first instance's window, a later start runs as a further instance.
TEST_F(FlashwellProgramTest, ALaterStartWithoutTheFirstInstancesWindowRunsOnItsOwn) {
    Platform::Shell::SingleInstance first(OV::GetApplicationName().ToUTF8().GetBuffer());
    ASSERT_TRUE(first.IsFirst());
    const Outcome outcome = Run("normal:1.0.0.6", "-SILENT_IF_UPDATE_NOT_NEEDED");
    EXPECT_EQ(outcome.exitCode, 1) << outcome.error;
    EXPECT_EQ(outcome.error,
              "simulated KD25: mode normal, version 1.0.0.6, 0 blocks received, not installed, "
              "transfer none, no violations\n");
}

} // namespace
