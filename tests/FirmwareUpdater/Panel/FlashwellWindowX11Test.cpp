#include "FirmwareUpdater/Panel/art/SpriteSheetLayout.h"
#include "OVFramework/Application/ApplicationName.h"
#include "Platform/Shell/HostName.h"
#include "Platform/Shell/SingleInstance.h"
#include "tests/FirmwareUpdater/Panel/FlashwellRun.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/FirstSkinWindow.h"
#include "tests/Support/Golden.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

// After the test framework: Xlib's macros would break its headers.
#include "tests/Support/XClient.h"
#include <X11/extensions/XTest.h>

namespace {

using Rect = Platform::Graphics::Rect;
using namespace std::chrono_literals;

// How long a click on NEXT may take to start the transfer before it counts as one that came too early: far
// longer than the keyboard's restart, even on a busy machine.
constexpr std::chrono::milliseconds kNextPatience = 10s;

// Where the menu "File" lies in the window, and its first item, with its popup open; the colour of the
// popup's frame.
struct FileMenu {
    Rect title;
    Rect popup;
    Rect item;
    uint32_t frame;
};

// Where the window's parts lie: the program's embedded skin laid out in process, once for all the tests.
struct Layout {
    Rect update;
    Rect exit;
    Rect bar;
    // The bar's fill, in the bar.
    Rect fill;
    // The second of the version lines, empty while only one version shows; the labels from the first version
    // line down to the progress bar.
    Rect secondVersion;
    Rect labels;
    // Opened by a click in process; none when it does not open there.
    std::optional<FileMenu> fileMenu;
};

// The control's rectangle in its parent: in the window for the main control's children.
Rect PlaceOf(const OV::LControl& control) {
    const OV::RectT<int32_t> place = control.GetRect().GetRounded();
    return {place.x, place.y, place.width, place.height};
}

Rect PlaceInWindow(const OV::LControl& control) {
    const OV::PointT<int32_t> at = control.GetPositionInRoot().GetRounded();
    return {at.x, at.y, static_cast<int32_t>(control.GetRect().width),
            static_cast<int32_t>(control.GetRect().height)};
}

Layout LayOut() {
    TestSupport::FirstSkinWindow skin;
    skin.Open();
    Layout layout;
    layout.update = PlaceOf(skin.Child(u"buttonUpdateFirmware"));
    layout.exit = PlaceOf(skin.Child(u"buttonExit"));
    layout.bar = PlaceOf(skin.Child(u"progressBar"));
    layout.fill = PlaceOf(skin.Child(u"activeOverlay"));
    const Rect first = PlaceOf(skin.Child(u"labelDeviceFirmwareVersion"));
    layout.secondVersion = {first.x, first.y + first.height, first.width,
                            PlaceOf(skin.Child(u"labelFileFirmwareVersion")).height};
    layout.labels = {first.x, first.y, first.width, layout.bar.y - first.y};
    const Rect title = PlaceInWindow(skin.Child(u"File"));
    const OV::RCPtr<OV::LColorizer> frame = skin.factory->FindColorizer(u"MenuFrame");
    if (const OV::LPopupMenu* popup = TestSupport::OpenMenu(skin, u"File"); popup && frame) {
        const OV::PointT<int32_t> item = TestSupport::ItemInWindow(*popup, 0);
        layout.fileMenu =
            FileMenu{title, PlaceInWindow(*popup), {item.x, item.y, 1, 1}, frame->color.ToARGB()};
    }
    return layout;
}

// The program's window on the tests' X server, driven through XTest from a connection of the test's own, with
// the keyboard's record and the program's messages in a file.
class FlashwellWindowX11Test : public testing::Test {
protected:
    static void SetUpTestSuite() { s_layout.emplace(LayOut()); }
    static void TearDownTestSuite() { s_layout.reset(); }

    void SetUp() override {
        std::string reason;
        m_server = TestSupport::SharedXServer(reason);
        if (!m_server)
            GTEST_SKIP() << reason;
        m_display.emplace("DISPLAY", m_server->GetDisplayName().c_str());
        m_look = XOpenDisplay(m_server->GetDisplayName().c_str());
        ASSERT_NE(m_look, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_look, &event, &error, &major, &minor))
            GTEST_SKIP() << "the X server has no XTest";
        XTestFakeMotionEvent(m_look, DefaultScreen(m_look), 1000, 700, CurrentTime);
        XSync(m_look, False);
    }
    void TearDown() override {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
        if (m_look)
            XCloseDisplay(m_look);
        // What no case read may hold a report that undefined behaviour's sanitizer writes there.
        PassReports(true);
        std::filesystem::remove(m_errorFile);
    }

    void UpdateThroughTheWindow(bool restartFirst);
    void ExitAfterTheUpdate();

    void Start(const std::string& keyboard, const std::string& option = "") {
        PassReports(true);
        m_reportsRead = 0;
        const int error = ::open(m_errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(error, 0);
        m_child = TestSupport::StartFlashwell(keyboard, option, error);
        ::close(error);
        ASSERT_GT(m_child, 0);
    }
    // Waits until the condition holds while the program runs; false at once when it has ended, its messages
    // passed on, so that a sanitizer's report ends the case at once and shows. The cases wait so for whatever
    // the program shows.
    bool WaitWhileRunning(const std::function<bool()>& done,
                          std::chrono::milliseconds patience = TestSupport::kPatience) {
        bool held = false;
        TestSupport::WaitUntil([&] { return (held = done()) || HasEnded(); }, patience);
        if (!held)
            PassReports(HasEnded());
        return held;
    }
    // Whether the program has ended; it is left to be waited for.
    bool HasEnded() const {
        siginfo_t info{};
        return m_child > 0 &&
               ::waitid(P_PID, static_cast<id_t>(m_child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == m_child;
    }
    // Passes the program's messages that came since the last pass (whole lines but at its end) through the
    // sanitizers' reports, which each fail the case once.
    void PassReports(bool atEnd) const {
        const std::string text = TestSupport::ReadFileText(m_errorFile);
        const size_t end = atEnd ? text.size() : text.rfind('\n') + 1;
        if (end > m_reportsRead && end <= text.size()) {
            m_reports.Pass(text.substr(m_reportsRead, end - m_reportsRead));
            m_reportsRead = end;
        }
    }
    // Waits for the program's window: the shown top-level window titled "Flashwell".
    bool FindWindow() {
        return WaitWhileRunning([this] {
            m_window = TestSupport::FindShownWindow(m_look, "Flashwell");
            return m_window != 0;
        });
    }
    std::unique_ptr<Platform::Graphics::Image> Capture(const Rect& area) {
        return TestSupport::WindowPicture(m_look, m_window, area.x, area.y, area.width, area.height);
    }
    // Whether the button's face is shown: the blue of its fill beside its text.
    bool ButtonShown(const Rect& button) {
        const uint32_t pixel = TestSupport::WindowPixel(m_look, m_window, button.x + 4, button.y + 15);
        return pixel != 0xDEAD && IsBlue(pixel);
    }
    static bool IsBlue(uint32_t pixel) {
        return static_cast<int>(pixel & 255) - static_cast<int>(pixel >> 16 & 255) > 40;
    }
    // The bar's fill width: its blue run along the fill's last row; -1 while no track is shown.
    int FillWidth() {
        const Rect& bar = m_layout.bar;
        const Rect& fill = m_layout.fill;
        const std::unique_ptr<Platform::Graphics::Image> row =
            Capture({bar.x, bar.y + fill.y + fill.height - 1, bar.width, 1});
        if (!row)
            return -1;
        uint32_t edge = 0;
        row->GetPixel(0, 0, edge);
        if (!SameColour(edge, SpriteSheet::kTrackEdge))
            return -1;
        int width = 0;
        for (int32_t x = fill.x; x < bar.width - fill.x; ++x) {
            uint32_t pixel = 0;
            row->GetPixel(x, 0, pixel);
            if (IsBlue(pixel))
                width = x - fill.x + 1;
        }
        return width;
    }
    // The full fill's width: the track less its edge on both sides.
    int FullFillWidth() const { return m_layout.bar.width - 2 * m_layout.fill.x; }
    // The same colour, whatever the opacity: the window's pixels come without.
    static bool SameColour(uint32_t pixel, uint32_t colour) {
        return (pixel & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    // Whether the label shows text: a dark pixel.
    bool HasText(const Rect& label) {
        const std::unique_ptr<Platform::Graphics::Image> picture = Capture(label);
        if (!picture)
            return false;
        const uint32_t* pixels = picture->GetPixels();
        return std::any_of(pixels, pixels + label.width * label.height,
                           [](uint32_t pixel) { return (pixel >> 8 & 255) < 128; });
    }
    // Waits for the area to show its golden, then compares it, so that a mismatch leaves its picture and a
    // diff. While goldens are written there is none to wait for: the area is taken once it stays the same.
    void ExpectGolden(const Rect& area, const std::string& name) {
        const std::unique_ptr<Platform::Graphics::Image> golden = TestSupport::ReadGolden(name);
        const bool shown = WaitWhileRunning([&] {
            if (!golden || TestSupport::WritingGoldens())
                return Settled(area);
            const std::unique_ptr<Platform::Graphics::Image> picture = Capture(area);
            return picture && TestSupport::LooksLike(*picture, *golden, TestSupport::kTextTolerance);
        });
        const std::unique_ptr<Platform::Graphics::Image> picture = Capture(area);
        ASSERT_TRUE(picture) << "the window is gone";
        EXPECT_TRUE(TestSupport::MatchesGolden(*picture, name, TestSupport::kTextTolerance))
            << (shown ? "" : "never shown");
    }
    // Whether the area shows the same for a while, as a screen does between the program's steps.
    bool Settled(const Rect& area) {
        const std::unique_ptr<Platform::Graphics::Image> before = Capture(area);
        std::this_thread::sleep_for(300ms);
        const std::unique_ptr<Platform::Graphics::Image> after = Capture(area);
        return before && after &&
               std::equal(before->GetPixels(), before->GetPixels() + area.width * area.height,
                          after->GetPixels());
    }
    // Clicks UPDATE FIRMWARE and waits for the bar to move.
    void StartTheTransfer() {
        ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_update); })) << "no UPDATE FIRMWARE button";
        Click(m_update);
        ASSERT_TRUE(WaitWhileRunning([&] { return FillWidth() > 0; })) << "the transfer did not start";
    }
    // The desktop's zenity is the script given, first on the PATH for the rest of the test.
    void ZenityOnPath(const TestSupport::TemporaryFolder& place, const std::string& script) {
        std::filesystem::create_directory(place / "bin");
        TestSupport::WriteProgramFile(place / "bin/zenity", script);
        m_path.emplace("PATH", (place / "bin:" + std::getenv("PATH")).c_str());
    }
    void Click(const Rect& button) {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(m_look, m_window, DefaultRootWindow(m_look), button.x + button.width / 2,
                              button.y + button.height / 2, &x, &y, &child);
        XTestFakeMotionEvent(m_look, DefaultScreen(m_look), x, y, CurrentTime);
        XTestFakeButtonEvent(m_look, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_look, 1, False, CurrentTime);
        XSync(m_look, False);
    }
    // Opens the File menu and clicks its item, which starts the desktop's chooser; the stand-in chooser
    // writes the file it is given once it runs.
    void ChooseFromTheFileMenu(const std::string& writtenByTheChooser) {
        ASSERT_TRUE(m_layout.fileMenu) << "the file menu does not open in process, or has no frame colour";
        const FileMenu& menu = *m_layout.fileMenu;
        Click(menu.title);
        ASSERT_TRUE(WaitWhileRunning([&] { return MenuShown(menu); })) << "the menu did not open";
        Click(menu.item);
        ASSERT_TRUE(WaitWhileRunning([&] { return std::filesystem::exists(writtenByTheChooser); }))
            << "the chooser was not started; the menu is " << (MenuShown(menu) ? "open" : "closed") << "\n"
            << ProgramState();
    }
    // Starts the program with a keyboard that needs no update and opens the chooser from the File menu: a
    // stand-in that notes its process, given through `chooser`, and never answers.
    void OpenAChooserThatNeverAnswers(const TestSupport::TemporaryFolder& place, pid_t& chooser) {
        const std::string noted = place / "process";
        ZenityOnPath(place, "#!/bin/sh\necho $$ > '" + noted + ".new'\nmv '" + noted + ".new' '" + noted +
                                "'\nexec sleep 120\n");
        Start("normal:1.0.0.6");
        ASSERT_TRUE(FindWindow()) << "the window was not shown";
        ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit) && Settled(m_labels); }))
            << "the window did not settle";
        ASSERT_NO_FATAL_FAILURE(ChooseFromTheFileMenu(noted));
        chooser = std::stoi(TestSupport::ReadFileText(noted));
    }
    // The popup's frame along its left side.
    bool MenuShown(const FileMenu& menu) {
        return SameColour(
            TestSupport::WindowPixel(m_look, m_window, menu.popup.x, menu.popup.y + menu.popup.height / 2),
            menu.frame);
    }
    // What the program is doing, for a failure's message: where each of its threads waits, its children and
    // what it wrote.
    std::string ProgramState() const {
        const std::string process = "/proc/" + std::to_string(m_child);
        std::ostringstream state;
        std::error_code error;
        const auto line = [](const std::string& path) {
            std::string text = TestSupport::ReadFileText(path);
            text.erase(text.find_last_not_of(" \n") + 1);
            return text;
        };
        for (const auto& task : std::filesystem::directory_iterator(process + "/task", error)) {
            const std::string path = task.path().string();
            state << "thread " << task.path().filename().string() << " (" << line(path + "/comm")
                  << ") waits in " << line(path + "/wchan") << "; children: " << line(path + "/children")
                  << "\n";
        }
        state << "messages:\n" << Messages();
        return state.str();
    }
    // The program's exit code once it has ended; -1 when it did not end in time.
    int WaitForExit() {
        int status = 0;
        const bool ended =
            TestSupport::WaitUntil([&] { return ::waitpid(m_child, &status, WNOHANG) == m_child; });
        if (!ended)
            return -1;
        m_child = -1;
        return TestSupport::ExitCodeOf(status);
    }
    // What the program wrote on its standard error so far; the reports in it are passed on.
    std::string Messages() const {
        PassReports(m_child <= 0 || HasEnded());
        return TestSupport::ReadFileText(m_errorFile);
    }
    // Clicks EXIT until the program has ended (clicks are dropped while a dialog is open), its wait status
    // in `status`; false when it did not end in time.
    bool ClickExitUntilTheEnd(int& status) {
        const TestSupport::WindowsMayGo mayGo(m_look);
        const bool ended = TestSupport::WaitUntil([&] {
            Click(m_exit);
            std::this_thread::sleep_for(100ms);
            return ::waitpid(m_child, &status, WNOHANG) == m_child;
        });
        if (ended)
            m_child = -1;
        return ended;
    }
    // A run under the leak checker ends with no report, which would replace the program's exit code.
    void ExpectNothingLeft() const {
        const std::string messages = Messages();
        EXPECT_FALSE(TestSupport::Contains(messages, "LeakSanitizer")) << messages;
    }

    // The run's settings and single-instance rule are the test's own.
    const TestSupport::TemporaryFolder m_home;
    const TestSupport::ScopedEnvironment m_homeVariable{"HOME", m_home.Path().c_str()};
    const TestSupport::ScopedEnvironment m_config{"XDG_CONFIG_HOME", nullptr};
    const TestSupport::ScopedEnvironment m_data{"XDG_DATA_HOME", nullptr};
    const TestSupport::TemporaryFolder m_runtime;
    const TestSupport::ScopedEnvironment m_runtimeVariable{"XDG_RUNTIME_DIR", m_runtime.Path().c_str()};
    const std::string m_errorFile =
        (std::filesystem::temp_directory_path() / ("flashwell-window-" + std::to_string(getpid()))).string();
    TestSupport::XServer* m_server = nullptr;
    std::optional<TestSupport::ScopedEnvironment> m_display;
    std::optional<TestSupport::ScopedEnvironment> m_path;
    Display* m_look = nullptr;
    ::Window m_window = 0;
    pid_t m_child = -1;
    // The program's messages passed through the reports so far.
    mutable TestSupport::SanitizerReports m_reports;
    mutable size_t m_reportsRead = 0;
    static inline std::optional<Layout> s_layout;
    const Layout& m_layout = *s_layout;
    const Rect& m_update = m_layout.update;
    const Rect& m_exit = m_layout.exit;
    const Rect& m_secondVersion = m_layout.secondVersion;
    const Rect& m_labels = m_layout.labels;
};

// The road of an update through the window: "UPDATE FIRMWARE", for a keyboard in its normal mode the
// screen that asks for its restart and "NEXT", then the transfer with the bar moving.
void FlashwellWindowX11Test::UpdateThroughTheWindow(bool restartFirst) {
    ASSERT_TRUE(FindWindow()) << "the window was not shown";
    ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_update); })) << "no UPDATE FIRMWARE button";
    Click(m_update);
    if (restartFirst) {
        // The keyboard's version goes away while it restarts, the image's alone is left; NEXT lies where
        // UPDATE FIRMWARE was.
        ASSERT_NO_FATAL_FAILURE(ExpectGolden(m_labels, "flashwell_window_restart_labels"));
        // NEXT does nothing until the keyboard is back from its restart, which the window does not show. A
        // user clicks it once the screen has settled, which may still come before; so one more click comes if
        // the first did not start the transfer within a while far longer than the keyboard's restart. A NEXT
        // that needs more clicks fails.
        ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_update) && Settled(m_labels); }))
            << "no NEXT button";
        bool started = false;
        for (int click = 0; click < 2 && !started; ++click) {
            ASSERT_TRUE(ButtonShown(m_update)) << "NEXT went away without starting the transfer";
            Click(m_update);
            started = WaitWhileRunning([&] { return FillWidth() >= 0; }, kNextPatience);
        }
        ASSERT_TRUE(started) << "two clicks on NEXT did not start the transfer";
    }
    // The bar's widths, sampled every 50 ms from the first shown track to the end of the transfer.
    std::set<int> widths;
    bool shown = false;
    const bool ended = WaitWhileRunning([&] {
        const int width = FillWidth();
        if (width >= 0) {
            shown = true;
            widths.insert(width);
        }
        std::this_thread::sleep_for(50ms);
        return shown && width < 0;
    });
    ASSERT_TRUE(shown) << "the progress bar was not shown";
    ASSERT_TRUE(ended) << "the progress bar did not go away";
    const auto between = std::count_if(widths.begin(), widths.end(),
                                       [&](int width) { return width > 0 && width < FullFillWidth(); });
    EXPECT_GE(between, 2) << "widths between empty and full";
}

void FlashwellWindowX11Test::ExitAfterTheUpdate() {
    // Back from its restart, the keyboard shows its new version.
    ASSERT_NO_FATAL_FAILURE(ExpectGolden(m_labels, "flashwell_window_updated_labels"));
    ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit); })) << "no EXIT button after the update";
    Click(m_exit);
    EXPECT_EQ(WaitForExit(), 1) << "the program did not end with its code";
    TestSupport::ExpectSampleReceived(Messages());
    ExpectNothingLeft();
}

TEST_F(FlashwellWindowX11Test, AClickOnUpdateFirmwareSendsTheImageWithTheBarMovingAndExitEndsTheProgram) {
    Start("update");
    UpdateThroughTheWindow(false);
    ExitAfterTheUpdate();
}

TEST_F(FlashwellWindowX11Test, AKeyboardInItsNormalModeIsRestartedAfterNextAndUpdated) {
    Start("normal:1.0.0.5");
    UpdateThroughTheWindow(true);
    ExitAfterTheUpdate();
}

// The window goes with its X server; the transfer under way still ends, and the program with it.
TEST_F(FlashwellWindowX11Test, AnXServerThatEndsDuringTheTransferLeavesTheUpdateToFinish) {
    TestSupport::XServer own;
    std::string reason;
    if (!own.Start(reason))
        GTEST_SKIP() << reason;
    XCloseDisplay(m_look);
    m_look = XOpenDisplay(own.GetDisplayName().c_str());
    ASSERT_NE(m_look, nullptr);
    const TestSupport::ScopedEnvironment display("DISPLAY", own.GetDisplayName().c_str());
    Start("update,replyDelay=50");
    ASSERT_TRUE(FindWindow()) << "the window was not shown";
    ASSERT_NO_FATAL_FAILURE(StartTheTransfer());
    XCloseDisplay(m_look);
    m_look = nullptr;
    own.Stop();
    EXPECT_EQ(WaitForExit(), 1) << "the program did not end with its code";
    const std::string messages = Messages();
    EXPECT_TRUE(TestSupport::Contains(messages, " installed, transfer installed, ")) << messages;
    EXPECT_TRUE(TestSupport::Contains(messages, ", no violations\n")) << messages;
}

// Another client destroys the window, during a transfer or while the window waits: the program ends as when
// its display goes away, once the transfer has ended, with one line and no X error about the window, and
// gives up its single instance: a later start opens a window of its own.
TEST_F(FlashwellWindowX11Test, AWindowDestroyedByAnotherClientEndsTheProgramOnceTheTransferHasEnded) {
    for (const bool transferring : {true, false}) {
        SCOPED_TRACE(transferring ? "during a transfer" : "waiting");
        Start(transferring ? "update,replyDelay=50" : "normal:1.0.0.6");
        ASSERT_TRUE(FindWindow()) << "the window was not shown";
        if (transferring) {
            ASSERT_NO_FATAL_FAILURE(StartTheTransfer());
        } else {
            ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit); })) << "no EXIT button";
        }
        XDestroyWindow(m_look, m_window);
        XSync(m_look, False);
        EXPECT_EQ(WaitForExit(), 1) << "the program did not end with its code";
        const std::string messages = Messages();
        EXPECT_TRUE(
            TestSupport::Contains(messages, " was destroyed by another X client: nothing more is shown\n"))
            << messages;
        EXPECT_FALSE(TestSupport::Contains(messages, "X error")) << messages;
        EXPECT_TRUE(TestSupport::Contains(messages, transferring ? " installed, transfer installed, "
                                                                 : " not installed, transfer none, "))
            << messages;
        EXPECT_TRUE(TestSupport::Contains(messages, ", no violations\n")) << messages;
        ExpectNothingLeft();

        Start("normal:1.0.0.6");
        ASSERT_TRUE(FindWindow()) << "a later start opened no window";
        ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit); })) << "no EXIT button";
        Click(m_exit);
        EXPECT_EQ(WaitForExit(), 1) << "the later start did not end with its code";
    }
}

// A second signal while the window waits for the block in flight after the first ends the program at once,
// as the signal ends any program: the keyboard withholds that block's acknowledgement, which the program
// would wait seconds for.
TEST_F(FlashwellWindowX11Test, ASecondSignalDuringTheWaitAfterTheFirstEndsTheProgramAtOnce) {
    Start("update,noAckAfterBlock=3");
    ASSERT_TRUE(FindWindow()) << "the window was not shown";
    ASSERT_NO_FATAL_FAILURE(StartTheTransfer());
    ::kill(m_child, SIGTERM);
    // Signals of one kind that wait together count once: the second goes once the first has arrived.
    ASSERT_TRUE(WaitWhileRunning([&] { return !TestSupport::SignalPending(m_child, SIGTERM); }));
    ::kill(m_child, SIGTERM);
    EXPECT_EQ(WaitForExit(), 128 + SIGTERM) << Messages();
}

// A signal to the window (also the hang-up of a closed terminal or a dropped session) stops the transfer
// after the block in flight, lets the window show it and ends the program with the silent mode's line and
// code; the keyboard got whole blocks only and installed nothing.
TEST_F(FlashwellWindowX11Test, ASignalStopsTheTransferAfterTheBlockInFlightAndEndsWithTwo) {
    for (const auto& [signal, name] : TestSupport::kStopSignals) {
        SCOPED_TRACE(name);
        // Slow acknowledgements keep the transfer going for seconds.
        Start("update,replyDelay=300");
        ASSERT_TRUE(FindWindow()) << "the window was not shown";
        ASSERT_NO_FATAL_FAILURE(StartTheTransfer());
        ::kill(m_child, signal);
        const int exitCode = WaitForExit();
        const std::string messages = Messages();
        EXPECT_EQ(exitCode, 2) << messages;
        const std::string line =
            std::string("flashwell: the firmware was not updated: the update was stopped by ") + name + "\n";
        EXPECT_EQ(messages.rfind(line, 0), 0u) << messages;
        EXPECT_EQ(messages.find(line), messages.rfind(line)) << messages;
        EXPECT_TRUE(TestSupport::Contains(messages, " blocks received, not installed, ")) << messages;
        EXPECT_FALSE(TestSupport::Contains(messages, " 0 blocks received")) << messages;
        // Every message that reached the keyboard was whole.
        EXPECT_FALSE(TestSupport::Contains(messages, "no image chunk")) << messages;
        EXPECT_FALSE(TestSupport::Contains(messages, "inside block")) << messages;
    }
}

// With nothing running, a signal ends the program as its close button does: the placement is kept.
TEST_F(FlashwellWindowX11Test, ASignalWithNothingRunningEndsAsTheCloseButtonDoes) {
    const std::string profile = m_home / ".config/Tandrel/Flashwell/Profile.ini";
    for (const auto& [signal, name] : TestSupport::kStopSignals) {
        SCOPED_TRACE(name);
        std::filesystem::remove(profile);
        Start("normal:1.0.0.6");
        ASSERT_TRUE(FindWindow()) << "the window was not shown";
        ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit); })) << "no EXIT button";
        ::kill(m_child, signal);
        EXPECT_EQ(WaitForExit(), 1) << "the program did not end with its code";
        EXPECT_TRUE(TestSupport::Contains(TestSupport::ReadFileText(profile), "WP=")) << profile;
        EXPECT_EQ(Messages(),
                  "simulated KD25: mode normal, version 1.0.0.6, 0 blocks received, not installed, "
                  "transfer none, no violations\n");
    }
}

// The desktop's chooser is a stand-in on the PATH that notes its arguments and answers with a copy of the
// sample image in a folder whose name has a blank. The menu is opened in a window that has lost the focus.
TEST_F(FlashwellWindowX11Test, TheFileMenuChoosesAnotherImageThroughTheDesktopsChooser) {
    const TestSupport::TemporaryFolder place;
    std::filesystem::create_directory(place / "my images");
    const std::string image = place / "my images/KDSeries49.led";
    std::filesystem::copy_file(FLASHWELL_SAMPLE_IMAGE, image);
    const std::string log = place / "arguments";
    ZenityOnPath(place, "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; done > '" + log +
                            ".new'\nmv '" + log + ".new' '" + log + "'\nprintf '%s\\n' '" + image + "'\n");

    Start("normal:1.0.0.5", "-FIRMWARE_IMAGE_NAME=absent.led");
    ASSERT_TRUE(FindWindow()) << "the window was not shown";
    // Without an image the update button stays hidden.
    ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit) && Settled(m_labels); }))
        << "the window did not settle";
    EXPECT_FALSE(ButtonShown(m_update));
    // What the labels read with the image found, in process.
    const std::unique_ptr<Platform::Graphics::Image> golden = TestSupport::ReadGolden("updater_s3_ready");
    ASSERT_TRUE(golden);
    const std::unique_ptr<Platform::Graphics::Image> expected = golden->CloneArea(m_labels);
    EXPECT_FALSE(TestSupport::LooksLike(*Capture(m_labels), *expected, TestSupport::kTextTolerance));
    // The window is not the active one (as when another program has the focus): the click on the menu's title
    // activates it as well, and X tells the program of that only after the press.
    XSetInputFocus(m_look, None, RevertToNone, CurrentTime);
    ASSERT_NO_FATAL_FAILURE(ChooseFromTheFileMenu(log));
    std::ifstream file(log);
    std::vector<std::string> arguments;
    for (std::string line; std::getline(file, line);)
        arguments.push_back(line);
    EXPECT_EQ(arguments, (std::vector<std::string>{"--file-selection", "--title=Select Firmware File",
                                                   "--file-filter=Firmware Files (*.led;*.bin) | *.led *.bin",
                                                   "--file-filter=All files (*.*) | *.*", "--modal",
                                                   "--attach=" + std::to_string(m_window)}));

    // The labels then read as those of the window in process with the image found.
    EXPECT_TRUE(WaitWhileRunning([&] {
        const std::unique_ptr<Platform::Graphics::Image> labels = Capture(m_labels);
        return labels && TestSupport::LooksLike(*labels, *expected, TestSupport::kTextTolerance);
    })) << "the labels do not show the chosen image";
    EXPECT_TRUE(ButtonShown(m_update)) << "no UPDATE FIRMWARE button for the chosen image";
    Click(m_exit);
    EXPECT_EQ(WaitForExit(), 1) << "the program did not end with its code";
    ExpectNothingLeft();
}

// Blacks the area of the window out and has the server expose it, which the program must paint again.
void BlackOutAndExpose(Display* look, ::Window window, const Rect& area) {
    const GC black = XCreateGC(look, window, 0, nullptr);
    XSetForeground(look, black, BlackPixel(look, DefaultScreen(look)));
    const auto width = static_cast<unsigned>(area.width);
    const auto height = static_cast<unsigned>(area.height);
    XFillRectangle(look, window, black, area.x, area.y, width, height);
    XFreeGC(look, black);
    XClearArea(look, window, area.x, area.y, width, height, True);
    XSync(look, False);
}

// The desktop's chooser is open over the window when a later start hands its command line over: the window
// comes up and the chooser above it, as the one to answer first, whether the user brought the window up over
// the chooser or had the window manager minimize both (as "show the desktop" does). The stand-in chooser
// notes its process and waits; the test shows its window, which names that process and this machine as a
// toolkit's window does.
struct FlashwellChooserX11Test : FlashwellWindowX11Test, testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Places, FlashwellChooserX11Test, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "TheWindowAndTheChooserMinimized"
                                               : "TheChooserBeneathTheWindow";
                         });

TEST_P(FlashwellChooserX11Test, ALaterStartRaisesTheOpenChooserAboveTheWindow) {
    const TestSupport::TemporaryFolder place;
    pid_t chooser = 0;
    ASSERT_NO_FATAL_FAILURE(OpenAChooserThatNeverAnswers(place, chooser));
    const ::Window dialog =
        TestSupport::MakeWindowOfProcess(m_look, chooser, Platform::Shell::HostName().c_str(), true);
    // The user brought the window up over the chooser.
    XRaiseWindow(m_look, m_window);
    XSync(m_look, False);
    ASSERT_TRUE(TestSupport::IsAbove(m_look, m_window, dialog));
    const bool minimized = GetParam();
    if (minimized) {
        for (const ::Window shown : {m_window, dialog})
            TestSupport::SetWindowManagerState(m_look, shown, IconicState);
    }

    const std::string laterErrors = m_errorFile + "-later";
    const int error = ::open(laterErrors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(error, 0);
    const pid_t later = TestSupport::StartFlashwell("normal:1.0.0.6", "", error);
    ::close(error);
    int status = 0;
    const bool handedOver = WaitWhileRunning([&] { return ::waitpid(later, &status, WNOHANG) == later; });
    if (!handedOver) {
        ::kill(later, SIGKILL);
        ::waitpid(later, &status, 0);
    }
    EXPECT_TRUE(handedOver) << "the later start did not end";
    EXPECT_EQ(TestSupport::ExitCodeOf(status), 255)
        << TestSupport::ShowSanitizerReports(TestSupport::ReadFileText(laterErrors));
    std::filesystem::remove(laterErrors);
    {
        const TestSupport::WindowsMayGo mayGo(m_look);
        const auto shown = [&](::Window window) {
            return TestSupport::IsShown(m_look, window);
        };
        EXPECT_TRUE(WaitWhileRunning([&] {
            return TestSupport::IsAbove(m_look, dialog, m_window) && shown(dialog) && shown(m_window);
        })) << "the chooser was not shown above the window: the chooser is "
            << (shown(dialog) ? "shown" : "not shown") << ", the window "
            << (shown(m_window) ? "shown" : "not shown");
    }
    if (minimized) {
        // The disabled window, brought back, leaves the focus to the window manager (none here), which would
        // give it to the chooser. The program paints an area that the test blacks out and exposes after it
        // read the window's map, and so after any focus it took there.
        const TestSupport::WindowsMayGo mayGo(m_look);
        BlackOutAndExpose(m_look, m_window, m_exit);
        EXPECT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit); })) << "the window was not painted";
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_look, &focus, &revert);
        EXPECT_NE(focus, m_window) << "the disabled window took the focus";
    }

    // Once the chooser has gone, EXIT ends the program; clicks until then are dropped.
    ::kill(chooser, SIGTERM);
    XDestroyWindow(m_look, dialog);
    XSync(m_look, False);
    EXPECT_TRUE(ClickExitUntilTheEnd(status)) << "EXIT did not end the program";
    EXPECT_EQ(TestSupport::ExitCodeOf(status), 1);
    ExpectNothingLeft();
}

// A signal while the desktop's chooser is open (the hang-up of a closed terminal, or another stop) ends the
// chooser, a stand-in that never answers, and then the program as its close button does; no chooser is left.
TEST_F(FlashwellWindowX11Test, ASignalWhileTheChooserIsOpenEndsTheChooserAndThenTheProgram) {
    for (const auto& [signal, name] : {std::pair{SIGHUP, "SIGHUP"}, std::pair{SIGTERM, "SIGTERM"}}) {
        SCOPED_TRACE(name);
        const TestSupport::TemporaryFolder place;
        pid_t chooser = 0;
        ASSERT_NO_FATAL_FAILURE(OpenAChooserThatNeverAnswers(place, chooser));
        ::kill(m_child, signal);
        const int exitCode = WaitForExit();
        const bool chooserLeft = ::kill(chooser, 0) == 0;
        if (chooserLeft)
            ::kill(chooser, SIGKILL);
        EXPECT_EQ(exitCode, 1) << (exitCode == -1 ? ProgramState() : Messages());
        EXPECT_FALSE(chooserLeft) << "the chooser's process is left";
        EXPECT_EQ(Messages(),
                  "simulated KD25: mode normal, version 1.0.0.6, 0 blocks received, not installed, "
                  "transfer none, no violations\n");
    }
}

// A silent run whose update cannot happen, for want of a keyboard or of the image, opens the window on a
// desktop; closed without an update there, the run ends as it would have without a display, with 2 and why.
TEST_F(FlashwellWindowX11Test, ASilentRunWhoseWindowClosesWithoutAnUpdateEndsWithTwoAndWhy) {
    const std::string line = "flashwell: the firmware was not updated: ";
    for (const auto& [keyboard, options, reason] :
         {std::tuple{"off", "-SILENT", "no KD25 was found\n"},
          std::tuple{"update", "-SILENT -ABSOLUTE_FIRMWARE_FILE_PATH=/nonexistent.led",
                     "the firmware image /nonexistent.led was not found\n"}}) {
        SCOPED_TRACE(options);
        Start(keyboard, options);
        ASSERT_TRUE(FindWindow()) << "the window was not shown";
        ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit) && Settled(m_labels); }))
            << "the window did not settle";
        TestSupport::SendWindowClose(m_look, m_window);
        EXPECT_EQ(WaitForExit(), 2) << Messages();
        const std::string messages = Messages();
        EXPECT_EQ(messages.rfind(line + reason, 0), 0u) << messages;
        EXPECT_TRUE(TestSupport::Contains(messages, " 0 blocks received, not installed, transfer none, "))
            << messages;
        ExpectNothingLeft();
    }
}

// A silent run without its image opens the window, where the desktop's chooser gives the image and the update
// goes out whole: the run ends as an update through the window does, with 1.
TEST_F(FlashwellWindowX11Test, ASilentRunWhoseUpdateWentOutInTheWindowEndsWithOne) {
    const TestSupport::TemporaryFolder place;
    const std::string log = place / "arguments";
    ZenityOnPath(place, "#!/bin/sh\n: > '" + log + "'\nprintf '%s\\n' '" + FLASHWELL_SAMPLE_IMAGE + "'\n");
    Start("update", "-SILENT -FIRMWARE_IMAGE_NAME=absent.led");
    ASSERT_TRUE(FindWindow()) << "the window was not shown";
    ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit) && Settled(m_labels); }))
        << "the window did not settle";
    ASSERT_NO_FATAL_FAILURE(ChooseFromTheFileMenu(log));
    UpdateThroughTheWindow(false);
    ExitAfterTheUpdate();
}

// Without a font file that it can read the window would show no text: the start fails through the start-up
// error instead, after a line that names the font.
TEST_F(FlashwellWindowX11Test, WithoutAReadableFontTheStartFailsNamingTheFont) {
    const TestSupport::TemporaryFolder place;
    {
        std::ofstream configuration(place / "fonts.conf");
        configuration << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>" << place.Path()
                      << "/cache</cachedir></fontconfig>\n";
    }
    const TestSupport::ScopedEnvironment fonts("FONTCONFIG_FILE", (place / "fonts.conf").c_str());
    // The desktop's message box is a stand-in on the PATH that notes its arguments.
    const std::string box = place / "box";
    ZenityOnPath(place, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + box + "'\n");

    Start("off");
    // A window shown all the same is closed, so that the run ends.
    int status = 0;
    ASSERT_TRUE(TestSupport::WaitUntil([&] {
        if (const ::Window shown = TestSupport::FindShownWindow(m_look, "Flashwell"))
            TestSupport::SendWindowClose(m_look, shown);
        return ::waitpid(m_child, &status, WNOHANG) == m_child;
    })) << "the program did not end";
    m_child = -1;
    EXPECT_EQ(TestSupport::ExitCodeOf(status), 1);
    const std::string messages = Messages();
    EXPECT_EQ(
        messages.rfind("No usable font: no readable font file for \"Arial\", so the window would show no "
                       "text\n",
                       0),
        0u)
        << messages;
    EXPECT_TRUE(TestSupport::Contains(TestSupport::ReadFileText(box),
                                      "The application encountered problems during startup"));
}

// The desktop's message box over the window, here the one that says the chooser is missing (no zenity; a
// stand-in xmessage that notes its process and stays open until told): the window keeps painting an area
// uncovered meanwhile, a later start's hand-over is answered within a second, and clicks reach the window
// again once the box has closed.
TEST_F(FlashwellWindowX11Test, AMessageBoxOverTheWindowLeavesItPaintedAndALaterStartAnswered) {
    const TestSupport::TemporaryFolder place;
    std::filesystem::create_directory(place / "bin");
    const std::string noted = place / "box";
    const std::string close = place / "close";
    TestSupport::WriteProgramFile(place / "bin/xmessage",
                                  "#!/bin/sh\necho $$ > '" + noted + ".new'\n/bin/mv '" + noted + ".new' '" +
                                      noted + "'\ni=0\nwhile [ ! -e '" + close +
                                      "' ] && [ $i -lt 2400 ]; do /bin/sleep 0.05; i=$((i + 1)); done\n");
    m_path.emplace("PATH", (place / "bin").c_str());
    Start("normal:1.0.0.6");
    ASSERT_TRUE(FindWindow()) << "the window was not shown";
    ASSERT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit) && Settled(m_labels); }))
        << "the window did not settle";
    ASSERT_NO_FATAL_FAILURE(ChooseFromTheFileMenu(noted));
    const pid_t box = std::stoi(TestSupport::ReadFileText(noted));

    // An area uncovered: the test blacks it out and has the server expose it.
    BlackOutAndExpose(m_look, m_window, m_exit);
    EXPECT_TRUE(WaitWhileRunning([&] { return ButtonShown(m_exit); }))
        << "the window was not painted while the box is open";

    const Platform::Shell::SingleInstance later(OV::GetApplicationName().ToUTF8().GetBuffer());
    EXPECT_EQ(later.HandOverCommandLine("flashwell", 1s), Platform::Shell::SingleInstance::HandOver::Handed)
        << "the hand-over was not answered within a second";
    EXPECT_EQ(::kill(box, 0), 0) << "the box closed";

    TestSupport::WriteFileText(close, "");
    int status = 0;
    EXPECT_TRUE(ClickExitUntilTheEnd(status)) << "EXIT did not end the program";
    EXPECT_EQ(TestSupport::ExitCodeOf(status), 1) << Messages();
    ExpectNothingLeft();
}

} // namespace
