#include "Platform/Shell/Dialog.h"
#include "tests/Platform/Shell/ChildChecks.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace Platform::Shell {
namespace {

// Whether the dialog's end descriptor reads its end within the patience.
bool Ends(const Dialog& dialog) {
    return TestSupport::WaitUntil([&] {
        pollfd entry{dialog.GetEndDescriptor(), POLLIN, 0};
        return ::poll(&entry, 1, 100) == 1;
    });
}

struct DialogTest : testing::Test {
    const TestSupport::TemporaryFolder place;

    DialogTest() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    std::string Program(const std::string& name, const std::string& script) const {
        const std::string path = place / name;
        TestSupport::WriteProgramFile(path, script);
        return path;
    }
};

// A dialog started by a program in the foreground of a terminal that stops background writers (stty tostop),
// with the terminal as its standard input and error, is out of the terminal's reach: its warning shows on the
// terminal without stopping it, it reads nothing of what the user typed there (that stays for the program),
// and it ends on its own. In a child process that leads a session of its own on a pseudo-terminal.
TEST_F(DialogTest, ADialogIsOutOfTheTerminalsReach) {
    const std::string dialogProgram =
        Program("dialog", "#!/bin/sh\necho a warning of the dialog >&2\nread -r line\n"
                          "printf %s \"$line\" > \"$0.read\"\nexit 0\n");
    EXPECT_EXIT(
        {
            int terminal = -1;
            int user = -1;
            Check(openpty(&user, &terminal, nullptr, nullptr, nullptr) == 0, "no pseudo-terminal");
            Check(setsid() > 0, "no session of its own");
            Check(ioctl(terminal, TIOCSCTTY, 0) == 0, "the pseudo-terminal is not the controlling one");
            termios settings{};
            Check(tcgetattr(terminal, &settings) == 0, "the terminal's settings");
            settings.c_lflag |= TOSTOP;
            Check(tcsetattr(terminal, TCSANOW, &settings) == 0, "tostop");
            Check(::write(user, "typed\n", 6) == 6, "the user's typing");
            // What goes wrong is told on the test's standard error, not on the terminal.
            const int report = dup(2);
            const auto Expect = [&](bool holds, const char* what) {
                if (!holds)
                    dup2(report, 2);
                Check(holds, what);
            };
            dup2(terminal, 0);
            dup2(terminal, 2);
            Dialog dialog;
            int error = 0;
            Expect(dialog.Start({dialogProgram}, -1, -1, error), "the dialog did not start");
            const pid_t process = dialog.GetProcess();
            const bool ended = TestSupport::WaitUntil([&] {
                const char state = ProcessState(process);
                Expect(state != 'T', "the terminal stopped the dialog");
                return state == 'Z';
            });
            Expect(ended, "the dialog did not end");
            Expect(dialog.Finish() == 0, "the dialog failed");
            Expect(TestSupport::ReadFileText(dialogProgram + ".read").empty(),
                   "the dialog read the terminal");
            char typed[16] = {};
            Expect(::read(0, typed, sizeof typed) == 6 && std::string(typed) == "typed\n",
                   "the user's typing is gone");
            // The terminal hands on what is written to it a moment later.
            fcntl(user, F_SETFL, O_NONBLOCK);
            std::string shown;
            const bool warned = TestSupport::WaitUntil([&] {
                char part[4096];
                const ssize_t count = ::read(user, part, sizeof part);
                if (count > 0)
                    shown.append(part, static_cast<std::size_t>(count));
                return shown.find("a warning of the dialog") != std::string::npos;
            });
            Expect(warned, "the dialog's warning did not show on the terminal");
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// A dialog stopped meanwhile (here by itself) still ends when it is ended, alone or with all dialogs: the
// SIGTERM would stay pending on a stopped process. In a child process, as the end of all dialogs holds for
// the rest of the process.
TEST_F(DialogTest, EndingAStoppedDialogEndsIt) {
    const std::string dialogProgram = Program("dialog", "#!/bin/sh\nkill -STOP $$\nexec sleep 600\n");
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "EndDialogs" : "End");
        EXPECT_EXIT(
            {
                Dialog dialog;
                int error = 0;
                Check(dialog.Start({dialogProgram}, -1, -1, error), "the dialog did not start");
                Check(TestSupport::WaitUntil([&] { return ProcessState(dialog.GetProcess()) == 'T'; }),
                      "the dialog did not stop");
                if (all)
                    EndDialogs();
                else
                    dialog.End();
                const bool ended = Ends(dialog);
                // A stopped group outside the terminal's session would stay for ever.
                if (!ended)
                    ::kill(-dialog.GetProcess(), SIGKILL);
                Check(ended, "the stopped dialog did not end");
                Check(!dialog.Finish(), "the dialog exited by itself");
                std::_Exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace Platform::Shell
