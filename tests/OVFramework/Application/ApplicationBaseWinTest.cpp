/*
 * Drives a scripted process through start-up, the main window's run, idle work and shut-down, and
 * checks the exit code, the order of the recorded calls and the text left on standard error. A
 * test sets the scripted application's fields first, then runs the process or calls one step of
 * it, then reads the records. Without a display a message box is written to standard error, which
 * is why its expected text is a plain string.
 */
#include "OVFramework/Application/ApplicationBaseWin.h"
#include "OVFramework/Application/ApplicationName.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationCenter.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/ScriptedProcess.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV::Testing {
namespace {

// The start-up box as standard error shows it: caption, colon, text, line end. The same wording is
// used when no string table supplies one, and the error's own line comes straight after it.
const std::string kBox = "Error: The application encountered problems during startup and will now close.\n";

TEST(ApplicationBaseWinTest, RunEndsEveryPathWithShutdownAndItsExitCode) {
    // No display: the main window cannot be made.
    TestSupport::ScopedEnvironment display("DISPLAY", nullptr);
    TestSupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    // The rows leave the run at successive points. 0x8000A020 has the failure bit set, yet ends
    // with exit code 7 and no box, while E_FAIL prints as 80004005. A raise is reported with its
    // own message instead of a result line. Only the last row gets as far as the window, and there
    // the window system's complaint comes ahead of the box.
    const struct {
        const char* name;
        OVRESULT startupResult;
        bool raise;
        int exitCode;
        std::vector<std::string> calls;
        std::string error;
    } cases[] = {
        {"quiet exit", static_cast<OVRESULT>(0x8000A020u), false, 7, {"startup", "shutdown"}, ""},
        {"start-up failed",
         E_FAIL,
         false,
         9,
         {"startup", "shutdown"},
         kBox + "Failed Result : OVRESULT = 80004005 : OV::MFCFrameworkApp<LApplication>::Run : "
                "Application/ApplicationBaseWin : Line 368\n"},
        {"start-up raised", S_OK, true, 9, {"startup", "shutdown"}, kBox + "the engine is gone\n"},
        {"no main window",
         S_OK,
         false,
         9,
         {"startup", "window 1", "shutdown"},
         "No window: the X display \"\" cannot be opened (DISPLAY is not set)\n" + kBox +
             "Failed Result : OVRESULT = 80004005 : OV::MFCFrameworkApp<LApplication>::Run : "
             "Application/ApplicationBaseWin : Line 349\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new process for each row, since the calls pile up in the application and the exact
        // list is compared.
        ScriptedProcess process;
        process.app->startupResult = c.startupResult;
        process.app->raise = c.raise;
        const Ended ended = RunProcess(process);
        EXPECT_EQ(ended.exitCode, c.exitCode);
        EXPECT_EQ(process.app->calls, c.calls);
        EXPECT_EQ(ended.error, c.error);
        EXPECT_FALSE(process.app->GetControlFactory()) << "shut down";
    }
}

// The whole run of the main window on the in-process window system, ended in the ways a run ends.
TEST(ApplicationBaseWinTest, TheMainWindowRunsWithItsMainControlAndGoesKeepingItsPlacement) {
    enum class End { ExitRequest, ErrorInTheLoop, DisplayLost, NoMainControl };
    const struct {
        const char* name;
        End end;
        int exitCode;
        bool placementKept;
        std::vector<std::string> boxes;
    } cases[] = {
        {"exit request", End::ExitRequest, 1, true, {}},
        // The last pass asks for the close after the loop ended: the shut-down carries it out.
        {"error in the loop",
         End::ErrorInTheLoop,
         1,
         true,
         {"The application encountered problems during startup and will now close."}},
        {"display lost", End::DisplayLost, 11, false, {}},
        {"no main control", End::NoMainControl, 9, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile is written below this folder; a new one per case keeps a placement stored by
        // one run from satisfying the check in the next.
        TestSupport::TemporaryFolder home;
        TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", home.Path().c_str());
        ScriptedProcess process(FactoryWithMainControl(c.end != End::NoMainControl));
        auto system = std::make_unique<Platform::Window::TwinWindowSystem>();
        // Taken before the move: ownership passes to the application, but the object stays where
        // it is, so the reference can still script events and read requests afterwards.
        Platform::Window::TwinWindowSystem& twin = *system;
        process.app->UseWindowSystem(std::move(system));
        const RCPtr<FailingClient> failing = FailingClient::Create();
        failing->Subscribe(LNotificationCenterManager::GetInstance()->GetCenter(u"application"), u"TEST_FAIL",
                           0);
        bool rootControlSet = false;
        // Runs during the process's run and captures locals by reference, which holds because
        // RunProcess returns before they go.
        twin.At(100, [&] {
            const LRootWindow* first = process.app->GetRootWindow(0);
            rootControlSet =
                first && first->GetRootControl() && first->GetRootControl()->GetName() == u"mainControl";
            // A case without a main control would also take the last branch, but its row expects 9
            // and one destroy request, so that run has to end before the display is lost.
            if (c.end == End::ExitRequest)
                Post(u"NID_APP_EXIT_REQ");
            else if (c.end == End::ErrorInTheLoop)
                Post(u"TEST_FAIL");
            else
                twin.LoseDisplay();
        });
        const Ended ended = RunProcess(process);
        failing->UnsubscribeAll();
        EXPECT_EQ(ended.exitCode, c.exitCode) << ended.error;
        EXPECT_EQ(process.app->calls.back(), "shutdown");
        EXPECT_EQ(process.app->GetMainWindow(), nullptr);
        EXPECT_EQ(process.app->messageBoxes, c.boxes);
        EXPECT_EQ(process.app->GetProfileBinary(GetApplicationName().ToUTF8().GetBuffer(), "WP").has_value(),
                  c.placementKept);
        const std::vector<std::string>& requests = twin.GetRequests();
        // After a lost display no destroy request is expected. The other cases need exactly one,
        // which catches both a window left behind and a second destroy.
        EXPECT_EQ(std::count(requests.begin(), requests.end(), "destroy 1"),
                  c.end == End::DisplayLost ? 0 : 1)
            << testing::PrintToString(requests);
        if (c.end != End::NoMainControl) {
            EXPECT_TRUE(rootControlSet);
            EXPECT_NE(std::find(requests.begin(), requests.end(), "show 1 5"), requests.end())
                << testing::PrintToString(requests);
        }
    }
}

TEST(ApplicationBaseWinTest, OnlyASplashFileOfARealFolderIsShown) {
    const TestSupport::TemporaryFolder folder;
    const WString path(UTF8String(folder.Path().c_str()));
    EXPECT_TRUE(MFCFrameworkAppCore::SplashImageName(path).IsEmpty()) << "no file there";
    // An empty file is enough: the name is given for a file that exists, whatever it holds.
    TestSupport::WriteFileText(folder / "Splash.png", "");
    EXPECT_EQ(MFCFrameworkAppCore::SplashImageName(path), path + u"/Splash.png");
    EXPECT_TRUE(MFCFrameworkAppCore::SplashImageName(u"::").IsEmpty()) << "the program's embedded documents";
}

TEST(ApplicationBaseWinTest, OnIdleRunsAtMostThreePassesAndNoneAfterTheExitRequest) {
    ScriptedProcess process;
    EXPECT_FALSE(process.OnIdle(0)) << "no application runs";
    // OnIdle returns false without a current application, so the test sets one by hand and clears
    // it again before the process goes.
    process.SetCurrentApplication(process.app);
    process.app->workRemains = true;
    int count = 0;
    // The work flag never drops here, so the rising count alone has to stop the passes. Count 0
    // gives the first pass, 1 and 2 the plain ones.
    while (process.OnIdle(count))
        ++count;
    EXPECT_EQ(process.app->calls, (std::vector<std::string>{"first pass", "pass", "pass"}));

    process.app->calls.clear();
    process.app->workRemains = false;
    EXPECT_FALSE(process.OnIdle(0));
    EXPECT_EQ(process.app->calls, std::vector<std::string>{"first pass"}) << "no work left, no further pass";

    process.app->calls.clear();
    process.app->workRemains = true;
    // Work still remains, so the empty list shows that the exit request wins.
    process.app->exitRequested = true;
    EXPECT_FALSE(process.OnIdle(0));
    EXPECT_TRUE(process.app->calls.empty());
    process.SetCurrentApplication(nullptr);
}

TEST(ApplicationBaseWinTest, TheStartupBoxTakesTheFrameworkTablesTexts) {
    const std::runtime_error error("Runtime Error : what went wrong");
    // Caption and text are looked up one by one. With only STARTUP_ERROR in the table the text
    // changes and the caption stays Error; a table with neither key behaves like no table.
    const struct {
        const char* name;
        RCPtr<LStringTable> strings;
        std::string expected;
    } cases[] = {
        {"no table", nullptr, kBox},
        {"neither text", LStringTable::Create({{u"OTHER", u"x"}}), kBox},
        {"both texts",
         LStringTable::Create({{u"STARTUP_ERROR", u"Kaputt."}, {u"STARTUP_ERROR_CAPTION", u"Fehler"}}),
         "Fehler: Kaputt.\n"},
        {"the text only", LStringTable::Create({{u"STARTUP_ERROR", u"Kaputt."}}), "Error: Kaputt.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        MFCFrameworkAppCore::ShowStartupError(c.strings, error);
        EXPECT_EQ(TestSupport::CapturedStandardError(), c.expected + "Runtime Error : what went wrong\n");
    }
}

// This test program carries no documents, so loading fails: the box, and the process ends with -1 before
// any application exists.
TEST(ApplicationBaseWinTest, DocumentsThatDoNotLoadEndTheProcessWithMinusOne) {
    TestSupport::TemporaryFolder runtime;
    TestSupport::ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    TestSupport::ScopedEnvironment display("DISPLAY", nullptr);
    TestSupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    ScriptedProcess process;
    testing::internal::CaptureStderr();
    EXPECT_EQ(process.StartupCore(0x0409), -1);
    const std::string error = TestSupport::CapturedStandardError();
    // Searched for and not compared whole, as other output may surround the box.
    EXPECT_NE(error.find(kBox + "Failed Result : OVRESULT = 80004005 : OV::MFCFrameworkApp<LApplication>::"
                                "InitApplication : Application/ApplicationBaseWin : Line 0\n"),
              std::string::npos)
        << error;
    EXPECT_TRUE(process.app->calls.empty());
    EXPECT_FALSE(process.GetControlFactory()) << "released at the end";
    EXPECT_EQ(process.GetLanguageId(), 0x0409);
}

} // namespace
} // namespace OV::Testing
