#include "Platform/Shell/MessageBox.h"
#include "Platform/Shell/ChildProcess.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Platform::Shell {
namespace {

TEST(MessageBoxTest, ZenityShowsTheTextsAsTheyAreInTheBoxOfTheirKind) {
    const struct {
        uint32_t flags;
        std::string text;
        const char* kind;
    } cases[] = {
        {kMessageBoxIconError, "plain", "--error"},
        {kMessageBoxIconWarning | 0x1, "plain", "--warning"},
        {kMessageBoxIconInformation, "plain", "--info"},
        {0, "plain", "--info"},
        {kMessageBoxIconError, "<b>a & b</b>", "--error"},
        {kMessageBoxIconError, "-x", "--error"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> expected = {"zenity", c.kind, "--title=Flashwell", "--text=" + c.text,
                                                   "--no-markup"};
        EXPECT_EQ(ZenityArguments(c.text, "Flashwell", c.flags), expected) << c.text;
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
    std::string Show(const char* display) {
        const TestSupport::ScopedEnvironment x11("DISPLAY", display);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ShowMessageBox("The text.", "Flashwell", kMessageBoxIconError), kMessageBoxOk);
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
    TestSupport::WriteProgramFile(m_folder / "zenity", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec /bin/sleep 600\n");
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

} // namespace
} // namespace Platform::Shell
