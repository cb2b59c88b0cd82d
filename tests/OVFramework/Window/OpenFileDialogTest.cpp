#include "OVFramework/Window/OpenFileDialog.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "tests/OVFramework/Window/StandInChooser.h"
#include "tests/Support/FakeApplication.h"
#include "tests/Support/RecordingWindowServices.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace OV::Testing {
namespace {

using namespace Platform::Window;
using TestSupport::WriteFileText;

// Records what reaches a window of the loop.
struct RecordingHandler final : MessageHandler {
    void OnMessage(const Message& message) override { ids.push_back(message.id); }
    std::vector<uint32_t> ids;
};

// Member order matters: the chooser puts its folder on the PATH before a dialog exists, and
// system, loop and dialog are each built from the one before. Destruction runs the other way, so
// the dialog goes before its loop.
struct OpenFileDialogTest : testing::Test {
    TestSupport::FakeApplication application;
    StandInChooser chooser;
    TestSupport::TemporaryFolder& bin = chooser.bin;
    TestSupport::TemporaryFolder& files = chooser.files;
    TwinWindowSystem system;
    MessageLoop loop{system};
    LOpenFileDialog dialog{loop};

    std::string Choose(const std::string& name) { return chooser.Choose(name); }
    std::vector<std::string> Arguments() { return chooser.Arguments(); }
};

TEST_F(OpenFileDialogTest, TheFilterBecomesTheChoosersFilterList) {
    // A filter is a list of label and pattern pairs split at "|". Semicolons between patterns
    // become blanks, so "*.led;*.bin" reaches the chooser as "*.led *.bin". A closing "|" adds no
    // entry, and a label without a pattern, like "Left over", is dropped.
    const struct {
        const char16_t* filter;
        std::vector<std::string> arguments;
    } cases[] = {
        {u"Firmware Files (*.led;*.bin)|*.led;*.bin|All Files (*.*)|*.*|",
         {"--file-filter=Firmware Files (*.led;*.bin) | *.led *.bin", "--file-filter=All Files (*.*) | *.*"}},
        {u"Images|*.png", {"--file-filter=Images | *.png"}},
        {u"Images|*.png|Left over", {"--file-filter=Images | *.png"}},
        {u"", {}},
    };
    // One choice serves every case, since the script reads the same answer file on each run.
    Choose("a.led");
    for (const auto& c : cases) {
        ASSERT_EQ(dialog.Show(c.filter, u"led", u"Open", false), S_OK);
        std::vector<std::string> expected{"--file-selection", "--title=Open"};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        std::vector<std::string> arguments = Arguments();
        // From the second Show on the chooser opens where the last file was chosen.
        std::erase(arguments, "--filename=" + files.Path() + "/");
        EXPECT_EQ(arguments, expected) << WString(c.filter).ToUTF8().GetBuffer();
    }
}

TEST_F(OpenFileDialogTest, AnExistingFileIsTheAnswerAndTheNextShowStartsInItsFolder) {
    const std::string chosen = Choose("KDSeries49.led");
    ASSERT_EQ(dialog.Show(u"All|*.*|", u"", u"Open", false), S_OK);
    EXPECT_EQ(dialog.GetFilePath().ToUTF8().GetBuffer(), chosen);
    EXPECT_EQ(Arguments(),
              (std::vector<std::string>{"--file-selection", "--title=Open", "--file-filter=All | *.*"}));

    // The answer file still names the chosen file, so the script prints a valid path and then ends
    // with 1. The exit code alone must make Show fail.
    WriteFileText(bin / "exit", "1");
    EXPECT_EQ(dialog.Show(u"All|*.*|", u"", u"Open", false), E_FAIL);
    // The folder argument comes from the earlier success and ends in a slash, so it names a folder
    // to open and not a file to preselect.
    EXPECT_EQ(Arguments().back(), "--filename=" + files.Path() + "/");
    EXPECT_EQ(dialog.GetFilePath().ToUTF8().GetBuffer(), chosen) << "a cancel keeps the last path";
}

TEST_F(OpenFileDialogTest, ACancelAMissingFileOrANameThatIsNoTextFails) {
    // Both ways of failing are covered: an exit code other than 0, and a code of 0 with output
    // that names no existing file, as in the second case.
    const struct {
        const char* answer;
        const char* exit;
    } cases[] = {{"", "1"}, {"/no/such/file.led", "0"}, {"", "0"}, {"", "5"}};
    for (const auto& c : cases) {
        WriteFileText(bin / "answer", c.answer);
        WriteFileText(bin / "exit", c.exit);
        EXPECT_EQ(dialog.Show(u"", u"", u"Open", false), E_FAIL) << c.answer << " " << c.exit;
        // No Show of this dialog has succeeded yet, so there is no earlier path to keep.
        EXPECT_TRUE(dialog.GetFilePath().IsEmpty());
    }
    Choose("\xff.led");
    EXPECT_EQ(dialog.Show(u"", u"", u"Open", false), E_FAIL) << "a name that is no UTF-8 text";
}

// Whether a folder, a FIFO or a device can serve is the caller's to judge: the choice is not dropped.
TEST_F(OpenFileDialogTest, AnythingThatExistsIsTheAnswer) {
    // Nothing ever writes to this FIFO. A Show that opened the choice for reading in the usual
    // blocking way would hang here, so it has to judge by existence alone.
    const std::string fifo = files / "fifo.led";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& chosen : {files.Path(), fifo, std::string("/dev/null")}) {
        // The answer is written directly because Choose would first write text into the named
        // path, which cannot work for a folder and would block on the FIFO.
        WriteFileText(bin / "answer", chosen);
        WriteFileText(bin / "exit", "0");
        ASSERT_EQ(dialog.Show(u"", u"", u"Open", false), S_OK) << chosen;
        EXPECT_EQ(dialog.GetFilePath().ToUTF8().GetBuffer(), chosen);
    }
}

TEST_F(OpenFileDialogTest, BlanksQuotesAndOtherLettersReachTheChooserAndComeBackUnchanged) {
    const std::string chosen = Choose("Firmware \"neu\" für 'KD25'.led");
    ASSERT_EQ(dialog.Show(u"Dateien \"ü\" 'x'|*.led", u"", u"Öffnen \"Datei\" $HOME", false), S_OK);
    // Each text must arrive as one argument, byte for byte. An unexpanded $HOME and intact quotes
    // show that no shell reads the command line on its way to the program.
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"--file-selection", "--title=Öffnen \"Datei\" $HOME",
                                                     "--file-filter=Dateien \"ü\" 'x' | *.led"}));
    EXPECT_EQ(dialog.GetFilePath().ToUTF8().GetBuffer(), chosen);
}

TEST_F(OpenFileDialogTest, SeveralChosenFilesGiveTheFirst) {
    const std::string second = Choose("b.led");
    // The name holds a "|", zenity's usual separator between several files. Splitting the answer
    // there would give a path ending in "a" instead of this file.
    const std::string first = Choose("a|b.led");
    // This overwrites the answer left by Choose with both paths, joined by the newline that the
    // dialog asks for as separator.
    WriteFileText(bin / "answer", first + "\n" + second);
    ASSERT_EQ(dialog.Show(u"", u"", u"Open", true), S_OK);
    EXPECT_EQ(dialog.GetFilePath().ToUTF8().GetBuffer(), first);
    const std::vector<std::string> arguments = Arguments();
    EXPECT_EQ(std::vector<std::string>(arguments.end() - 2, arguments.end()),
              (std::vector<std::string>{"--multiple", "--separator=\n"}));
}

TEST_F(OpenFileDialogTest, WhileTheChooserIsOpenTheOwnerPaintsButTakesNoInput) {
    RecordingHandler owner;
    const WindowId window = system.CreateWindow({"Flashwell", "Tandrel", {0, 0, 100, 100}});
    loop.AddWindow(window, owner);
    TestSupport::RecordingWindowServices services;
    // Giving the services the window's id links the root window to it, so that the dialog can find
    // the owner through the application's root windows.
    services.hwnd = window;
    const RCPtr<LRootWindow> root = LRootWindow::Create(nullptr, &services);
    application.rootWindows = {root.Get()};
    // Both messages wait in the queue before Show starts, so the loop meets them while the chooser
    // is open.
    system.Inject({window, WM_LBUTTONDOWN, 1, 0});
    system.InjectExpose(window, {0, 0, 10, 10});
    Choose("a.led");

    ASSERT_EQ(dialog.Show(u"", u"", u"Open", false), S_OK);
    // The whole list is compared: the paint came through exactly once and the button press did not
    // reach the owner.
    EXPECT_EQ(owner.ids, std::vector<uint32_t>{WM_PAINT});
    EXPECT_TRUE(loop.IsEnabled(window));
    // The services live only in this test's body, while the application belongs to the fixture and
    // still lists the root window.
    root->DetachServices();
}

TEST_F(OpenFileDialogTest, WithoutTheChooserTheUserIsToldWhatToInstall) {
    const TestSupport::ScopedEnvironment noChooser("PATH", files.Path().c_str());
    EXPECT_EQ(dialog.Show(u"", u"", u"Open Firmware", false), E_FAIL);
    ASSERT_EQ(application.messageBoxes.size(), 1u);
    EXPECT_EQ(application.messageBoxes[0].text,
              WString(u"Choosing a file needs the program zenity (Debian package zenity)."));
    // The message box takes its caption from the title passed to Show.
    EXPECT_EQ(application.messageBoxes[0].caption, WString(u"Open Firmware"));
}

} // namespace
} // namespace OV::Testing
