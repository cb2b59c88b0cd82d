/*
 * Checks how the application opens, places, closes and loses its main window, and how it keeps its
 * list of root windows. The fixture's tests run the application on an in-process window system
 * that records requests as text. Such a test makes an application, creates the main window,
 * schedules messages at set times, lets the run go to its end, and then looks at the requests, the
 * window list and the stored profile. Placement tests hand a record from one step to the next
 * through the profile folder. The list tests at the end work without a window system: root windows
 * report to recording services whose hooks act in the middle of a pass.
 */
#include "OVFramework/Application/ApplicationName.h"
#include "OVFramework/Application/WindowRules.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationCenter.h"
#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"
#include "OVFramework/Window/OSWindow.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "tests/Support/ErrorText.h"
#include "tests/Support/RecordingRenderer.h"
#include "tests/Support/RecordingWindowServices.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestApp.h"

#include <gtest/gtest.h>

namespace OV::Testing {
namespace {

using Platform::Window::TwinWindowSystem;

// The application with its main window on the in-process window system, its profile in a folder of the test.
struct MainWindowTest : testing::Test {
    // Declared before config, whose initializer reads the folder's path; members are initialized
    // in the order of declaration and destroyed in reverse, so the variable is restored before the
    // folder goes.
    TestSupport::TemporaryFolder home;
    TestSupport::ScopedEnvironment config{"XDG_CONFIG_HOME", home.Path().c_str()};
    // Borrowed from the application made last, which holds the window system. Another MakeApp call
    // points it at the new one.
    TwinWindowSystem* twin = nullptr;

    // Gives back an application that has started up but has no window yet, so a test can still
    // prepare the profile or the window system. The start-up is checked with EXPECT because the
    // fatal ASSERT forms need a function returning void.
    RCPtr<TestApp> MakeApp(const RCPtr<LControlFactory>& factory = FactoryWithMainControl()) {
        RCPtr<TestApp> app = TestApp::Create(factory);
        auto system = std::make_unique<TwinWindowSystem>();
        // Taken before the move below, which leaves the unique_ptr empty.
        twin = system.get();
        app->UseWindowSystem(std::move(system));
        app->recordMessageBoxes = true;
        // Start-up subscribes the application to the exit request.
        EXPECT_EQ(app->RunApplicationStartup(), S_OK);
        return app;
    }
    // Compares whole strings, so a request has to be spelled out in full; how often or in which
    // order it came is not looked at.
    bool Requested(const std::string& request) const {
        const auto& requests = twin->GetRequests();
        return std::find(requests.begin(), requests.end(), request) != requests.end();
    }
    // Serves both as the window class in the create request and as the profile section that holds
    // the "WP" record.
    std::string AppName() const { return GetApplicationName().ToUTF8().GetBuffer(); }
};

TEST(WindowRulesTest, TheMainWindowsStyleFollowsItsControlsSizeLimits) {
    using Limit = LLayoutDescriptor::SizeLimitRule;
    const Limit none{};
    // With its flag set the rule names its source instead of carrying a size, so the zeros after
    // the name are not limits of zero.
    const Limit named{true, u"Children", 0, 0};
    struct Row {
        const char* name;
        Limit xMin, yMin, xMax, yMax;
        // Read against the row without limits, 0x00CF0000: a maximum takes away bit 0x00010000,
        // giving 0x00CE0000, and limits that leave no room for sizing also take away 0x00040000,
        // giving 0x00CA0000.
        uint32_t style;
    } rows[] = {
        {"minimum = maximum (the updater)",
         {false, {}, 0, 400},
         {false, {}, 0, 311},
         {false, {}, 0, 400},
         {false, {}, 0, 311},
         0x00CA0000},
        {"no limits at all", none, none, none, none, 0x00CF0000},
        {"a maximum", none, none, {false, {}, 0, 800}, {false, {}, 0, 600}, 0x00CE0000},
        {"minimum below maximum",
         {false, {}, 0, 200},
         {false, {}, 0, 100},
         {false, {}, 0, 800},
         {false, {}, 0, 600},
         0x00CE0000},
        {"all limits from the children", named, named, named, named, 0x00CA0000},
        {"a maximum from the children", none, none, named, none, 0x00CE0000},
    };
    for (const Row& row : rows) {
        RCPtr<LLayoutDescriptor> layout = LLayoutDescriptor::Create();
        layout->xMinimum = row.xMin;
        layout->yMinimum = row.yMin;
        layout->xMaximum = row.xMax;
        layout->yMaximum = row.yMax;
        // The row's name goes into the message, as the line number is the same for each row.
        EXPECT_EQ(MainWindowStyle(*layout), row.style) << row.name;
    }
}

TEST(WindowRulesTest, AWindowIsKeptOnTheDesktop) {
    // Rectangles here are x, y, width and height, not two corners.
    const RectT<int32_t> desktop{0, 0, 1024, 768};
    struct Row {
        const char* name;
        // A window past the right and bottom is moved, not cut: 1024 - 400 = 624 and 768 - 311 =
        // 457. Only a size larger than the desktop is reduced, 1200x900 to 1024x768, and then the
        // origin is 0,0.
        RectT<int32_t> window, kept;
    } rows[] = {
        {"inside", {10, 20, 400, 311}, {10, 20, 400, 311}},
        {"off the left and top", {-50, -5, 400, 311}, {0, 0, 400, 311}},
        {"off the right and bottom", {900, 700, 400, 311}, {624, 457, 400, 311}},
        {"larger than the desktop", {10, 10, 1200, 900}, {0, 0, 1024, 768}},
        {"far away", {INT32_MAX - 10, INT32_MIN, 400, 311}, {624, 0, 400, 311}},
    };
    // The far away row guards the arithmetic: INT32_MAX - 10 plus a width of 400 does not fit in
    // 32 bits, so a right edge added up in int32_t would overflow.
    for (const Row& row : rows)
        EXPECT_EQ(KeepOnDesktop(row.window, desktop), row.kept) << row.name;
}

TEST_F(MainWindowTest, TheMainWindowComesFromTheMainControlWithItsRootWindow) {
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    ASSERT_NE(app->GetMainWindow(), nullptr);
    // The window's size and style are those of the row with minimum = maximum in the style test
    // above, 400x311 with 0x00CA0000.
    EXPECT_TRUE(
        Requested("create 1 class=" + AppName() + " title=Tandrel client=0,0 400x311 style=0x00CA0000"))
        << testing::PrintToString(twin->GetRequests());
    // Fatal on a wrong count, since the lines below dereference root window 0.
    ASSERT_EQ(app->GetRootWindowCount(), 1);
    EXPECT_EQ(app->GetRootWindow(0)->GetServices(), app->GetMainWindow());
    EXPECT_EQ(app->GetMeasurementRenderer().Get(), app->GetRootWindow(0)->GetRenderer().Get());
}

TEST_F(MainWindowTest, WithoutAMainControlOrADisplayThereIsNoMainWindow) {
    const RCPtr<TestApp> noSkin = TestApp::Create(FactoryWithSkins({}));
    noSkin->UseWindowSystem(std::make_unique<TwinWindowSystem>());
    // The two failures are reported differently: a missing main control comes as an error with a
    // text, a display that cannot be opened as the result E_FAIL. Neither may leave a main window
    // behind.
    EXPECT_NE(TestSupport::ErrorOf([&] { noSkin->CreateMainWindow(1); }).find("Invalid Control Name"),
              std::string::npos);
    EXPECT_EQ(noSkin->GetMainWindow(), nullptr);

    const RCPtr<TestApp> app = MakeApp();
    // Has to follow MakeApp, which sets twin, and come before the window is created.
    twin->SetCannotOpen(true);
    EXPECT_EQ(app->CreateMainWindow(1), E_FAIL);
    EXPECT_EQ(app->GetMainWindow(), nullptr);
    EXPECT_EQ(app->GetRootWindowCount(), 0);
}

TEST_F(MainWindowTest, TheClosedWindowsPlacementOpensTheNextRunWhereItWas) {
    {
        // The inner scope releases the first run before the second is made; what links the two is
        // the profile in the fixture's folder.
        const RCPtr<TestApp> app = MakeApp();
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        app->GetMainWindow()->SetWindowRect({50, 60, 400, 311});
        // Scheduled before Start, because Start returns only once the run has ended.
        twin->At(100, [] { Post(u"NID_APP_EXIT_REQ"); });
        EXPECT_EQ(app->Start(), 0);
        EXPECT_EQ(app->GetMainWindow(), nullptr);
        EXPECT_TRUE(app->IsExitRequested());
    }
    const RCPtr<TestApp> next = MakeApp();
    ASSERT_EQ(next->CreateMainWindow(1), S_OK);
    // Nothing moved this window, so 50,60 can only come from the record stored when the first one
    // closed.
    EXPECT_EQ(next->GetMainWindow()->GetWindowRect(), (RectT<int32_t>{50, 60, 400, 311}));
}

TEST_F(MainWindowTest, OnlyAWholePlacementIsAppliedAndItIsKeptOnTheDesktop) {
    WindowPlacement placement;
    placement.normal = {2000, 900, 400, 311};
    placement.showCommand = 2;
    std::vector<uint8_t> beyond = placement.ToBytes();
    // The two damaged records carry 30,40, a place different from the default 0,0, so a record
    // applied by mistake would show.
    placement.normal = {30, 40, 400, 311};
    std::vector<uint8_t> shortRecord = placement.ToBytes();
    shortRecord.pop_back();
    std::vector<uint8_t> saysForty = placement.ToBytes();
    // The length stays right and only the first byte disagrees, which is enough for the record to
    // be refused as a whole.
    saysForty[0] = 40;
    const struct {
        std::vector<uint8_t> record;
        RectT<int32_t> window;
    } rows[] = {
        {beyond, {624, 457, 400, 311}},
        {shortRecord, {0, 0, 400, 311}},
        {saysForty, {0, 0, 400, 311}},
    };
    for (const auto& row : rows) {
        const RCPtr<TestApp> app = MakeApp();
        // Written before the window is created, as the record is applied at the opening. Each
        // round overwrites the one before in the same folder.
        ASSERT_TRUE(app->WriteProfileBinary(AppName(), "WP", row.record));
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        EXPECT_EQ(app->GetMainWindow()->GetWindowRect(), row.window) << row.record.size();
        // Holds for the first row too, whose record is applied: its showCommand of 2 does not open
        // the window minimized.
        EXPECT_FALSE(app->GetMainWindow()->IsMinimized());
    }
}

TEST_F(MainWindowTest, TheCloseIsRefusedWhileTheApplicationCannotExitThenGranted) {
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    const Platform::Window::WindowId window = app->GetMainWindow()->GetWindowId();
    app->canExit = false;
    const Platform::Window::Message close{window, Platform::Window::WM_SYSCOMMAND, Platform::Window::SC_CLOSE,
                                          0};
    twin->At(100, [&] { twin->Inject(close); });
    bool stillOpen = false;
    // The state is noted inside the run, since the window is gone once Start returns. It is read
    // before canExit changes, and the same close message is then sent again, so only the
    // application's answer differs between 100 and 500.
    twin->At(500, [&] {
        stillOpen = app->GetMainWindow() != nullptr && !app->IsExitRequested();
        app->canExit = true;
        twin->Inject(close);
    });
    app->Start();
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(app->GetMainWindow(), nullptr);
    EXPECT_TRUE(Requested("destroy 1"));
}

TEST_F(MainWindowTest, AFurtherRootWindowIsAskedToCloseWhenTheExitIsGranted) {
    const RCPtr<TestApp> app = MakeApp();
    ASSERT_EQ(app->CreateMainWindow(1), S_OK);
    TestSupport::RecordingWindowServices services;
    const RCPtr<LRootWindow> further =
        LRootWindow::Create(TestSupport::RecordingRenderer::Create(), &services);
    // Index 1, as the main window's own root window holds index 0.
    EXPECT_EQ(app->AddRootWindow(further), 1);
    twin->At(100, [] { Post(u"NID_APP_EXIT_REQ"); });
    app->Start();
    EXPECT_EQ(app->GetMainWindow(), nullptr);
    const std::vector<std::string> calls = services.TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "EndModal(0)"), calls.end())
        << testing::PrintToString(calls);
    // The application was declared before services and so outlives it; a root window it may still
    // hold must not keep pointing at a destroyed local.
    further->DetachServices();
}

// A modeless window still open at the shut-down goes with the main window, and so does one still open when
// the application ends without its shut-down.
TEST_F(MainWindowTest, AModelessWindowStillOpenGoesAtTheShutDownOrWithTheApplication) {
    for (const bool shutDown : {true, false}) {
        SCOPED_TRACE(shutDown ? "shut down" : "ended");
        // The layout gains a second control, "side", of 200x100, from which the modeless window is
        // made.
        const RCPtr<LControlFactory> factory = FactoryWithMainControl(
            true, {}, {},
            "<SubControl Name=\"side\" Class=\"X\" XSizeToControl=\"Self\" XSizeAbs=\"200\" "
            "YSizeToControl=\"Self\" YSizeAbs=\"100\"/>");
        // Not const, unlike in the other tests, so that the reference can be dropped at the end of
        // the round.
        RCPtr<TestApp> app = MakeApp(factory);
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        RCPtr<LControl> side;
        factory->CreateControlByName(side, u"side", RCPtr<LRootWindow>());
        ASSERT_EQ(app->CreateModelessRootWindow(side, true, false, false), 1);
        EXPECT_TRUE(Requested("show 2 5")) << "shown when made";
        // Without the shut-down, releasing the application is all that is left to end the second
        // window.
        if (shutDown) {
            app->Shutdown();
            EXPECT_TRUE(Requested("destroy 2"));
            EXPECT_EQ(app->GetRootWindowCount(), 0);
            EXPECT_TRUE(app->GetProfileBinary(AppName(), "WP")) << "the main window's placement";
        }
        // Under LeakSanitizer a window left behind is a leak.
        app = nullptr;
    }
}

TEST_F(MainWindowTest, AnErrorInTheLoopOrTheFirstPassShowsTheErrorBoxAndTheRunEndsNormally) {
    for (const bool inFirstPass : {true, false}) {
        const RCPtr<TestApp> app = MakeApp();
        ASSERT_EQ(app->CreateMainWindow(1), S_OK);
        const RCPtr<FailingClient> failing = FailingClient::Create();
        // The centre is reached through a global instance and so outlives the round's application;
        // hence the UnsubscribeAll at the end of the round, without which the old client could
        // fail again in the next one.
        failing->Subscribe(LNotificationCenterManager::GetInstance()->GetCenter(u"application"), u"TEST_FAIL",
                           0);
        // Posted before Start, the failure is met in the first pass; scheduled at 100, it comes up
        // while the loop is running.
        if (inFirstPass)
            Post(u"TEST_FAIL");
        else
            twin->At(100, [] { Post(u"TEST_FAIL"); });
        app->Start();
        // Comparing the whole list also demands that the box is shown exactly once.
        EXPECT_EQ(app->messageBoxes,
                  std::vector<std::string>{
                      "The application encountered problems during startup and will now close."})
            << inFirstPass;
        EXPECT_TRUE(app->IsExitRequested());
        // The close posted after the loop had ended is dispatched at the shut-down: the window goes keeping
        // its place.
        app->Shutdown();
        EXPECT_EQ(app->GetMainWindow(), nullptr);
        EXPECT_TRUE(app->GetProfileBinary(AppName(), "WP"));
        failing->UnsubscribeAll();
    }
}

// A window's idle pass may end windows and so shorten the list: every window listed at the pass's start has
// its pass. Here the later window's end takes the earlier one with it.
TEST(RootWindowListTest, AnIdlePassThatEndsWindowsStillReachesEveryWindowListedAtItsStart) {
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}));
    TestSupport::RecordingWindowServices firstServices, secondServices;
    const RCPtr<LRootWindow> first = LRootWindow::Create(nullptr, &firstServices);
    const RCPtr<LRootWindow> second = LRootWindow::Create(nullptr, &secondServices);
    app->AddRootWindow(first);
    app->AddRootWindow(second);
    std::vector<std::string> ended;
    // Removes both windows while the pass is still going through them, so the list is empty when
    // the first window's turn comes.
    secondServices.endModalHook = [&](int32_t) {
        ended.push_back("second");
        app->RemoveRootWindow(second);
        app->RemoveRootWindow(first);
    };
    firstServices.endModalHook = [&](int32_t) {
        ended.push_back("first");
    };
    first->RequestClose(0);
    second->RequestClose(0);
    app->ProcessNotifications(true);
    // The order shows two things: RequestClose ends nothing by itself, or "first" would lead, and
    // the pass goes from the last listed window to the first. That "first" appears at all shows it
    // had its turn after leaving the list.
    EXPECT_EQ(ended, (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(app->GetRootWindowCount(), 0);
    first->DetachServices();
    second->DetachServices();
}

TEST(RootWindowListTest, TheListTheActiveSearchAndTheMeasurementRenderer) {
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}));
    TestSupport::RecordingWindowServices firstServices, secondServices;
    firstServices.clientOrigin = {100, 50};
    const RCPtr<TestSupport::RecordingRenderer> firstRenderer = TestSupport::RecordingRenderer::Create();
    const RCPtr<LRootWindow> first = LRootWindow::Create(firstRenderer, &firstServices);
    const RCPtr<LRootWindow> second =
        LRootWindow::Create(TestSupport::RecordingRenderer::Create(), &secondServices);
    EXPECT_EQ(app->AddRootWindow(first), 0);
    EXPECT_EQ(app->AddRootWindow(second), 1);
    // Adding again returns the index the window already has, and the count stays at 2.
    EXPECT_EQ(app->AddRootWindow(first), 0) << "a root window is listed once";
    EXPECT_EQ(app->GetRootWindowCount(), 2);
    EXPECT_EQ(app->GetRootWindow(2), nullptr);
    EXPECT_EQ(app->GetRootWindow(-1), nullptr);
    EXPECT_EQ(GetApplicationMeasurementRenderer().Get(), firstRenderer.Get());

    // Both services count as active here, so the search has to start from the end of the list.
    EXPECT_EQ(app->GetActiveRootWindow(), second.Get()) << "the last active one";
    secondServices.active = false;
    EXPECT_EQ(app->GetActiveRootWindow(), first.Get());
    // Starts at a value the answer cannot be, so a point left untouched would show. The expected
    // 100,50 is the first window's client origin.
    PointT<int32_t> pointer{-1, -1};
    app->GetCursorPos(pointer);
    EXPECT_EQ(pointer, (PointT<int32_t>{100, 50})) << "the active window's pointer on the screen";
    EXPECT_EQ(app->GetMouseButtons(), 0u);
    firstServices.active = false;
    EXPECT_EQ(app->GetActiveRootWindow(), nullptr);

    EXPECT_EQ(app->RemoveRootWindow(first), 0);
    EXPECT_EQ(app->RemoveRootWindow(first), -1);
    // The measurement renderer follows the head of the list: with the first window gone the second
    // one's takes over, and an empty list has none.
    EXPECT_EQ(GetApplicationMeasurementRenderer().Get(), second->GetRenderer().Get());
    EXPECT_EQ(app->RemoveRootWindow(second), 0);
    EXPECT_EQ(app->GetMeasurementRenderer(), nullptr);
    first->DetachServices();
    second->DetachServices();
}

} // namespace
} // namespace OV::Testing
