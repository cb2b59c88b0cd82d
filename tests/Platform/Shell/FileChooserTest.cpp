#include "Platform/Shell/FileChooser.h"
#include "Platform/Shell/ChildProcess.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace Platform::Shell {
namespace {

// Ends the death test's child with what went wrong, or with 0.
void Check(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "%s\n", what);
    std::_Exit(1);
}

// A program asked to end ends the desktop's chooser, here a stand-in that never answers, from the thread that
// hears the signal: the chooser's answer reads its end at once, with no path, its process is gone once
// Finish has waited for it, and a chooser asked for later does not start. In a child process, as that end
// holds for the rest of the process.
TEST(FileChooserTest, EndingTheDialogsEndsTheChooserThatRunsAndKeepsLaterOnesFromStarting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TestSupport::TemporaryFolder place;
    std::filesystem::create_directory(place / "bin");
    TestSupport::WriteProgramFile(place / "bin/zenity", "#!/bin/sh\nexec sleep 600\n");
    const TestSupport::ScopedEnvironment path("PATH", (place / "bin:" + std::getenv("PATH")).c_str());
    const FileChoice choice{"Select Firmware File", {{"Firmware Files", "*.led"}}, "", false};
    EXPECT_EXIT(
        {
            FileChooser chooser;
            Check(chooser.Begin(choice) == FileChooser::Start::Running, "the chooser did not start");
            const pid_t process = chooser.GetProcess();
            std::thread([] { EndDialogs(); }).join();
            const bool answered = TestSupport::WaitUntil([&] {
                pollfd entry{chooser.GetDescriptor(), POLLIN, 0};
                return ::poll(&entry, 1, 100) == 1 && chooser.ReadAnswer();
            });
            Check(answered, "the chooser's answer did not end");
            Check(!chooser.Finish(), "the ended chooser gave a path");
            Check(::kill(process, 0) != 0 && errno == ESRCH, "the chooser's process is left");
            FileChooser later;
            Check(later.Begin(choice) == FileChooser::Start::Failed, "a later chooser started");
            Check(later.GetProcess() == -1, "a later chooser has a process");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Platform::Shell
