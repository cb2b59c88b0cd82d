#include "Platform/Shell/MessageBox.h"
#include "Platform/Shell/Dialog.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

namespace Platform::Shell {
namespace {

// From here on pidfd_open fails in this process and its children, as on a kernel before 5.3 or under a
// filter that refuses it. False when the filter could not be set.
bool RefuseProcessDescriptors() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0 &&
           syscall(SYS_pidfd_open, getpid(), 0) < 0;
}

// A box with an owner window is its modal dialog, which the window manager keeps above it.
TEST(MessageBoxTest, ZenityShowsTheTextsAsTheyAreInTheBoxOfTheirKindAboveItsOwner) {
    const struct {
        uint32_t flags;
        std::string text;
        uint64_t owner;
        const char* kind;
    } cases[] = {
        {kMessageBoxIconError, "plain", 0, "--error"},
        {kMessageBoxIconWarning | 0x1, "plain", 0, "--warning"},
        {kMessageBoxIconInformation, "plain", 0, "--info"},
        {0, "plain", 0, "--info"},
        {kMessageBoxIconError, "<b>a & b</b>", 0, "--error"},
        {kMessageBoxIconError, "-x", 0, "--error"},
        {kMessageBoxIconError, "plain", 0x2a00007, "--error"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> expected = {"zenity", c.kind, "--title=Flashwell", "--text=" + c.text,
                                             "--no-markup"};
        if (c.owner != 0) {
            expected.push_back("--modal");
            expected.push_back("--attach=44040199");
        }
        EXPECT_EQ(ZenityArguments(c.text, "Flashwell", c.flags, c.owner), expected) << c.text;
    }
}

// Stand-ins for the desktop's viewers on a PATH of their own: each writes its arguments, and what it read,
// beside itself.
class MessageBoxViewerTest : public testing::Test {
protected:
    void AddViewer(const std::string& name, int status) {
        const std::string path = m_folder / name;
        TestSupport::WriteFileText(path,
                                   "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.args\"\n" +
                                       std::string(name == "xmessage" ? "/bin/cat > \"$0.input\"\n" : "") +
                                       "exit " + std::to_string(status) + "\n");
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    std::optional<std::string> Arguments(const std::string& name) const {
        if (!std::filesystem::exists(m_folder / (name + ".args")))
            return std::nullopt;
        return TestSupport::ReadFileText(m_folder / (name + ".args"));
    }
    std::string Show(const char* display, DialogHost& host = WindowlessDialogHost()) {
        const TestSupport::ScopedEnvironment x11("DISPLAY", display);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ShowMessageBox("The text.", "Flashwell", kMessageBoxIconError, host), kMessageBoxOk);
        return TestSupport::CapturedStandardError();
    }

    TestSupport::TemporaryFolder m_folder;
    TestSupport::ScopedEnvironment m_path{"PATH", m_folder.Path().c_str()};
    TestSupport::ScopedEnvironment m_wayland{"WAYLAND_DISPLAY", nullptr};
};

TEST_F(MessageBoxViewerTest, ZenityShowsTheBox) {
    AddViewer("zenity", 0);
    AddViewer("xmessage", 0);
    EXPECT_EQ(Show(":7"), "Flashwell: The text.\n");
    EXPECT_EQ(Arguments("zenity"), "--error\n--title=Flashwell\n--text=The text.\n--no-markup\n");
    EXPECT_EQ(Arguments("xmessage"), std::nullopt);
}

TEST_F(MessageBoxViewerTest, XmessageStandsInForAZenityThatFailsOrIsMissing) {
    for (const bool zenity : {true, false}) {
        SCOPED_TRACE(zenity ? "zenity fails" : "no zenity");
        std::filesystem::remove(m_folder / "zenity");
        if (zenity)
            AddViewer("zenity", 255);
        AddViewer("xmessage", 0);
        Show(":7");
        EXPECT_EQ(Arguments("xmessage"), "-file\n-\n");
        EXPECT_EQ(TestSupport::ReadFileText(m_folder / "xmessage.input"), "The text.");
        std::filesystem::remove(m_folder / "xmessage.args");
    }
}

TEST_F(MessageBoxViewerTest, WithoutADisplayOnlyStandardErrorHearsOfIt) {
    AddViewer("zenity", 0);
    AddViewer("xmessage", 0);
    EXPECT_EQ(Show(nullptr), "Flashwell: The text.\n");
    EXPECT_EQ(Show(""), "Flashwell: The text.\n");
    EXPECT_EQ(Arguments("zenity"), std::nullopt);
    EXPECT_EQ(Arguments("xmessage"), std::nullopt);
}

// A program asked to end while its box is open, here a stand-in zenity that nobody answers, ends the box from
// the thread that hears the signal: the box returns, its process is gone, and no viewer stands in for it. In
// a child process, as that end holds for the rest of the process.
TEST_F(MessageBoxViewerTest, EndingTheDialogsClosesTheOpenBoxAndNoViewerStandsInForIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The number is read only once whole: written under another name first.
    TestSupport::WriteProgramFile(m_folder / "zenity",
                                  "#!/bin/sh\necho $$ > \"$0.pid.new\"\n/bin/mv \"$0.pid.new\" \"$0.pid\"\n"
                                  "exec /bin/sleep 600\n");
    AddViewer("xmessage", 0);
    EXPECT_EXIT(
        {
            std::thread ender([this] {
                TestSupport::WaitUntil([this] { return std::filesystem::exists(m_folder / "zenity.pid"); });
                EndDialogs();
            });
            Show(":7");
            ender.join();
            const pid_t box = std::stoi(TestSupport::ReadFileText(m_folder / "zenity.pid"));
            if (::kill(box, 0) == 0 || errno != ESRCH)
                std::_Exit(2);
            std::_Exit(Arguments("xmessage") ? 3 : 0);
        },
        testing::ExitedWithCode(0), "");
}

// The window that owns the box, whose loop ends its wait (a quit, the display's loss) once the box runs.
struct EndingHost final : DialogHost {
    const std::filesystem::path running;
    pid_t waitedFor = 0;

    explicit EndingHost(std::filesystem::path running) : running(std::move(running)) {}
    uint64_t GetOwner() const override { return 77; }
    bool Wait(int, pid_t process, const std::function<bool()>&) override {
        waitedFor = process;
        TestSupport::WaitUntil([&] { return std::filesystem::exists(running); });
        return false;
    }
};

// The box belongs to the host's window, and a wait that ends first closes it: no viewer stands in for it.
TEST_F(MessageBoxViewerTest, TheBoxBelongsToItsHostsWindowAndClosesWhenTheHostsWaitEnds) {
    TestSupport::WriteProgramFile(m_folder / "zenity",
                                  "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"$0.new\"\n"
                                  "/bin/mv \"$0.new\" \"$0.args\"\nexec /bin/sleep 600\n");
    AddViewer("xmessage", 0);
    EndingHost host(m_folder / "zenity.args");
    EXPECT_EQ(Show(":7", host), "Flashwell: The text.\n");
    EXPECT_EQ(Arguments("zenity"),
              "--error\n--title=Flashwell\n--text=The text.\n--no-markup\n--modal\n--attach=77\n");
    ASSERT_GT(host.waitedFor, 0);
    EXPECT_TRUE(::kill(host.waitedFor, 0) != 0 && errno == ESRCH) << "the box's process is left";
    EXPECT_EQ(Arguments("xmessage"), std::nullopt);
}

// The window's loop, which waits for the box's end among its other work, noting that it did.
struct LoopHost final : DialogHost {
    bool waited = false;

    uint64_t GetOwner() const override { return 0; }
    bool Wait(int descriptor, pid_t, const std::function<bool()>& step) override {
        waited = descriptor >= 0 && TestSupport::WaitUntil([&] {
                     pollfd entry{descriptor, POLLIN, 0};
                     return ::poll(&entry, 1, 100) == 1 && step();
                 });
        return waited;
    }
};

// Where the system gives no descriptor for a process, the box is still waited for in the host, whose loop
// keeps the window painted meanwhile, rather than in a wait that blocks it. In a child process, as the
// filter that refuses the call holds for the rest of the process.
TEST_F(MessageBoxViewerTest, WithoutProcessDescriptorsTheBoxIsStillWaitedForInItsHost) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    AddViewer("zenity", 0);
    AddViewer("xmessage", 0);
    EXPECT_EXIT(
        {
            if (!RefuseProcessDescriptors())
                std::_Exit(2);
            LoopHost host;
            Show(":7", host);
            std::_Exit(!host.waited ? 3 : Arguments("zenity") ? 0 : 4);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace Platform::Shell
