#include "Platform/Shell/FileChooser.h"
#include "Platform/Shell/Dialog.h"
#include "tests/Platform/Shell/ChildChecks.h"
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

// Whether the process has ended: gone, or a zombie that its new parent has not reaped yet.
bool HasEnded(pid_t process) {
    if (::kill(process, 0) != 0)
        return errno == ESRCH;
    return ProcessState(process) == 'Z';
}

// Stand-in choosers that never answer: the program itself, and a wrapper script whose own child holds the
// output (the shell waits for it), which notes that child's process beside itself.
struct NeverAnswering {
    const char* name;
    bool wrapper;
    const char* script;
};
constexpr NeverAnswering kNeverAnswering[] = {
    {"the program", false, "#!/bin/sh\nexec sleep 600\n"},
    {"a wrapper", true,
     "#!/bin/sh\nsleep 600 &\necho $! > \"$0.child.new\"\nmv \"$0.child.new\" \"$0.child\"\nwait\n"},
};

struct FileChooserEndTest : testing::Test {
    const TestSupport::TemporaryFolder place;
    const TestSupport::ScopedEnvironment path{"PATH", (place / "bin:" + std::getenv("PATH")).c_str()};
    const FileChoice choice{"Select Firmware File", {{"Firmware Files", "*.led"}}, "", false};

    FileChooserEndTest() { std::filesystem::create_directory(place / "bin"); }
    void Use(const NeverAnswering& chooser) {
        std::filesystem::remove(place / "bin/zenity.child");
        TestSupport::WriteProgramFile(place / "bin/zenity", chooser.script);
    }
    // The wrapper's child, once noted; 0 for the program itself.
    pid_t Child(const NeverAnswering& chooser) const {
        if (!chooser.wrapper)
            return 0;
        const std::string noted = place / "bin/zenity.child";
        if (!TestSupport::WaitUntil([&] { return std::filesystem::exists(noted); }))
            return -1;
        return std::stoi(TestSupport::ReadFileText(noted));
    }
};

// A program asked to end ends the desktop's chooser, here a stand-in that never answers, from the thread that
// hears the signal: the chooser's answer reads its end at once, with no path, its process (and a wrapper's
// child with it) is gone once Finish has waited for it, and a chooser asked for later does not start. In a
// child process, as that end holds for the rest of the process.
TEST_F(FileChooserEndTest, EndingTheDialogsEndsTheChooserThatRunsAndKeepsLaterOnesFromStarting) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const NeverAnswering& stand : kNeverAnswering) {
        SCOPED_TRACE(stand.name);
        Use(stand);
        EXPECT_EXIT(
            {
                FileChooser chooser;
                Check(chooser.Begin(choice) == FileChooser::Start::Running, "the chooser did not start");
                const pid_t process = chooser.GetProcess();
                const pid_t child = Child(stand);
                Check(child >= 0, "the wrapper did not note its child");
                std::thread([] { EndDialogs(); }).join();
                const bool answered = TestSupport::WaitUntil([&] {
                    pollfd entry{chooser.GetDescriptor(), POLLIN, 0};
                    return ::poll(&entry, 1, 100) == 1 && chooser.ReadAnswer();
                });
                Check(answered, "the chooser's answer did not end");
                Check(!chooser.Finish(), "the ended chooser gave a path");
                Check(::kill(process, 0) != 0 && errno == ESRCH, "the chooser's process is left");
                Check(child == 0 || TestSupport::WaitUntil([&] { return HasEnded(child); }),
                      "the wrapper's child is left");
                FileChooser later;
                Check(later.Begin(choice) == FileChooser::Start::Failed, "a later chooser started");
                Check(later.GetProcess() == -1, "a later chooser has a process");
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}

// A chooser that still runs when its object goes is ended with its whole process group.
TEST_F(FileChooserEndTest, AChooserLeftRunningEndsWithItsObject) {
    const NeverAnswering& wrapper = kNeverAnswering[1];
    Use(wrapper);
    pid_t child = 0;
    {
        FileChooser chooser;
        ASSERT_EQ(chooser.Begin(choice), FileChooser::Start::Running);
        child = Child(wrapper);
        ASSERT_GT(child, 0) << "the wrapper did not note its child";
    }
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return HasEnded(child); })) << "the wrapper's child is left";
}

} // namespace
} // namespace Platform::Shell
