/*
 * Drives OS windows on an in-process window system and checks what they ask of that system, of
 * their host and of the renderer. Messages are injected into the twin or posted to the loop, which
 * hands them to the window and runs the host's passes when idle; the tests then read the twin's
 * requests, the host's records and the renderer's log. Time is the twin's own clock. Windows have
 * to go while the host is there, so those still open are deleted in TearDown. The byte record of a
 * window placement is tested without a window.
 */
#include "OVFramework/Window/OSWindow.h"
#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/Notification/NotificationCenter.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "Platform/Window/Log.h"
#include "Platform/Window/MemoryClipboard.h"
#include "tests/OVFramework/Window/WindowHost.h"
#include "tests/Support/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace OV::Testing {
namespace {

using namespace Platform::Window;

// Counts what reaches the "application" centre.
class ExitRequests final : public LNotificationClient {
public:
    static RCPtr<ExitRequests> Create() { return RCPtr<ExitRequests>(new ExitRequests); }
    void Receive(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) override { ++count; }
    int count = 0;
};

WindowDescription MainWindowDescription() {
    WindowDescription description;
    description.className = "Flashwell";
    description.title = "Tandrel";
    // Left, top, width and height of the client area on the screen: its point 5,6 lies at 105,56.
    description.client = {100, 50, 400, 311};
    description.style = 0x00CA0000;
    description.focusWhenMapped = true;
    return description;
}

// OS windows on the in-process window system, with a loop whose idle passes are the application's (at most
// three per idle period).
struct OSWindowTest : testing::Test {
    TestSupport::FakeApplication services;
    WindowHost host;
    TwinWindowSystem twin;
    // Made from the twin, so it has to be declared after it; members are destroyed in the reverse
    // order, the loop first.
    MessageLoop loop{twin};
    std::vector<std::string> log;

    void SetUp() override {
        SetLogSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        // Windows the test left open go now, while the host is there.
        while (!host.rootWindows.empty()) {
            // The services of an open root window are the OS window itself. For anything else the
            // cast gives null, and the loop has to stop, since nothing would shorten the list.
            auto* window = dynamic_cast<OSWindow*>(host.rootWindows.back()->GetServices());
            if (!window)
                break;
            // The loop relies on this to take the root window off the host's list; otherwise the
            // next round would meet a window already deleted.
            delete window;
        }
        // The sink writes to this fixture's log and must not outlive it. It goes after the
        // windows, so that lines logged during their destruction are still caught.
        SetLogSink(nullptr);
        LNotificationCenterManager::ReleaseInstance();
    }

    // A window with its root window, painted by the recording renderer.
    OSWindow*
    Make(const WindowDescription& description = MainWindowDescription(),
         const RCPtr<TestSupport::RecordingRenderer>& renderer = TestSupport::RecordingRenderer::Create()) {
        // Stays a raw pointer: TearDown deletes a window that is still open, and a test that calls
        // DestroyWindow itself deletes the object afterwards.
        auto* window = new OSWindow(host, loop);
        // EXPECT and not ASSERT, whose fatal form works only in functions that return void.
        EXPECT_TRUE(window->Create(description));
        EXPECT_EQ(window->AttachRenderer(renderer), S_OK);
        return window;
    }
    // Count 0 marks the start of an idle period. Another pass follows while the host has work and
    // the count is below 2, so the counts 0, 1 and 2 make three passes at most. The host's call
    // stands first, or the pass at count 2 would be skipped.
    int Idle(int count) { return host.ProcessNotifications(count == 0) && count < 2; }
    // Runs the loop for the milliseconds of the twin's clock; answers the loop's result.
    int RunFor(uint32_t milliseconds) {
        // The quit is due relative to the clock's present time, so a run of 50 and then one of
        // 1000 end at 1050 after the start of the first.
        twin.At(twin.Now() + milliseconds, [this] { loop.PostQuit(0); });
        return loop.Run([this](int count) { return Idle(count) != 0; });
    }
    int Count(const std::string& request) const {
        const auto& requests = twin.GetRequests();
        return static_cast<int>(std::count(requests.begin(), requests.end(), request));
    }
    // Counts the lines that begin with the prefix, while the overload above needs the whole
    // request to be equal. With position 0, rfind can match only at the start of the line.
    static int Count(const std::vector<std::string>& lines, const std::string& prefix) {
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(OSWindowTest, TheRenderersTimerBringsAnIdlePeriodEvery33Milliseconds) {
    auto* window = new OSWindow(host, loop);
    ASSERT_TRUE(window->Create(MainWindowDescription()));
    ASSERT_EQ(window->CreateRenderer(LRenderer::kGDIPlus), S_OK);
    ASSERT_EQ(host.rootWindows.size(), 1u);
    EXPECT_EQ(host.rootWindows[0]->GetServices(), window);
    EXPECT_EQ(window->GetRootWindow(), host.rootWindows[0]);

    // The host now reports work after each pass, so only the limit in Idle ends a period.
    host.moreWork = true;
    RunFor(10000);
    // One period at the start, then one per tick; never more than three passes in one.
    EXPECT_GE(host.periods, 300);
    // 10000 / 33 gives 303 whole ticks, and with the period at the start 304 is the most. The
    // lower bound leaves a few to spare.
    EXPECT_LE(host.periods, 304);
    EXPECT_LE(host.passes, 3 * host.periods);
}

TEST_F(OSWindowTest, TheSystemCloseOfTheMainWindowOnlyAsksTheApplicationToExit) {
    OSWindow* window = Make();
    const RCPtr<ExitRequests> requests = ExitRequests::Create();
    requests->Subscribe(LNotificationCenterManager::GetInstance()->GetCenter(u"application"),
                        u"NID_APP_EXIT_REQ", 0);
    twin.Inject({window->GetWindowId(), WM_SYSCOMMAND, SC_CLOSE, 0});
    RunFor(100);
    EXPECT_EQ(requests->count, 1);
    // The window stays as it is: whoever answers the request decides about the exit.
    EXPECT_EQ(Count("destroy 1"), 0);
    EXPECT_TRUE(host.deleted.empty());
    requests->UnsubscribeAll();
}

TEST_F(OSWindowTest, TheSystemCloseOfAnotherRootWindowClosesItThroughItsRootWindow) {
    OSWindow* main = Make();
    WindowDescription second = MainWindowDescription();
    // The owner is the one field in which this window differs from the main one.
    second.owner = main->GetWindowId();
    OSWindow* other = Make(second);
    twin.Inject({other->GetWindowId(), WM_SYSCOMMAND, SC_CLOSE, 0});
    RunFor(100);
    EXPECT_EQ(host.deleted, std::vector<OSWindow*>{other});
    // The twin numbers its windows from 1 in the order of their creation, so 2 is the owned
    // window.
    EXPECT_EQ(Count("destroy 2"), 1);
    ASSERT_EQ(host.rootWindows.size(), 1u);
    EXPECT_EQ(host.rootWindows[0], main->GetRootWindow());
    EXPECT_TRUE(host.placements.empty()) << "only the main window keeps its placement";
}

TEST_F(OSWindowTest, ACloseDestroysTheWindowOnceKeepsItsPlacementAndLeavesAHeldRootWindowSafe) {
    OSWindow* window = Make();
    // Keeps the root window alive beyond its OS window, for the calls at the end of the test.
    const RCPtr<LRootWindow> held = window->GetRootWindow();
    // WM_CLOSE closes even the main window, whereas SC_CLOSE on it only sends the exit request.
    loop.Post({window->GetWindowId(), WM_CLOSE, 0, 0});
    RunFor(100);

    EXPECT_EQ(Count("destroy 1"), 1);
    EXPECT_EQ(Count(log, "Window 1 is destroyed already"), 0) << testing::PrintToString(log);
    EXPECT_EQ(host.deleted, std::vector<OSWindow*>{window});
    EXPECT_TRUE(host.rootWindows.empty());
    ASSERT_EQ(host.placements.size(), 1u);
    const std::optional<WindowPlacement> placement = WindowPlacement::FromBytes(host.placements[0]);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->normal, (RectT<int32_t>{100, 50, 400, 311}));
    EXPECT_EQ(placement->showCommand, SW_SHOWNORMAL);

    EXPECT_EQ(held->GetServices(), nullptr);
    EXPECT_EQ(held->RequestClose(0), E_FAIL);
    // The window was 400 wide, so 1024 is not its last size but the answer of a root window
    // without services.
    EXPECT_EQ(held->GetScreenRect().width, 1024);
    EXPECT_FALSE(held->ProcessIdle(true));
}

TEST_F(OSWindowTest, AnInvalidatedAreaIsPaintedOnceAndAQuietTickPaintsNothing) {
    const RCPtr<TestSupport::RecordingRenderer> renderer = TestSupport::RecordingRenderer::Create();
    OSWindow* window = Make(MainWindowDescription(), renderer);
    // Whatever the window paints at its start is done in this run and then taken out of the log,
    // so that only later paints count.
    RunFor(50);
    renderer->TakeLog();
    EXPECT_EQ(window->InvalidateRect({10, 10, 20, 20}), S_OK);
    twin.InjectExpose(window->GetWindowId(), {0, 0, 5, 5});
    // Both areas, the window's own and the one the server exposed, have to go into a single paint;
    // the long run gives later ticks the chance to add a second.
    RunFor(1000);
    const std::vector<std::string> painted = renderer->TakeLog();
    EXPECT_EQ(Count(painted, "RenderStart"), 1) << testing::PrintToString(painted);
    EXPECT_EQ(Count(painted, "RenderFinish"), 1);

    EXPECT_EQ(window->RedrawNow(), S_OK);
    EXPECT_EQ(Count(renderer->TakeLog(), "RenderStart"), 1) << "at once, without the loop";
}

// The server exposes nothing of a window that shrank: the resize itself asks for the one repaint, and a later
// small change paints only itself.
TEST_F(OSWindowTest, AResizeRepaintsOnceAndLeavesNothingForTheNextPaint) {
    const RCPtr<TestSupport::RecordingRenderer> renderer = TestSupport::RecordingRenderer::Create();
    OSWindow* window = Make(MainWindowDescription(), renderer);
    RunFor(50);
    renderer->TakeLog();
    // Smaller in both directions, from 400 x 311 to 300 x 200, so no area is uncovered that the
    // server could expose.
    twin.SetClientArea(window->GetWindowId(), {100, 50, 300, 200});
    RunFor(1000);
    EXPECT_EQ(Count(renderer->TakeLog(), "RenderStart"), 1);
    EXPECT_EQ(window->InvalidateRect({0, 0, 5, 5}), S_OK);
    RunFor(1000);
    EXPECT_EQ(Count(renderer->TakeLog(), "RenderStart"), 1);
}

TEST_F(OSWindowTest, OnceTheDisplayIsGoneNothingIsPaintedNorAPlacementKept) {
    const RCPtr<TestSupport::RecordingRenderer> renderer = TestSupport::RecordingRenderer::Create();
    OSWindow* window = Make(MainWindowDescription(), renderer);
    // The area is invalidated in the same callback that loses the display, so the loop gets no
    // turn to paint it in between.
    twin.At(200, [&] {
        window->InvalidateAll();
        twin.LoseDisplay();
    });
    renderer->TakeLog();
    // The loss ends the loop with -1, not with the 0 that RunFor gives to PostQuit.
    EXPECT_EQ(RunFor(1000), -1);
    EXPECT_EQ(window->RedrawNow(), E_FAIL);
    EXPECT_EQ(Count(renderer->TakeLog(), "RenderStart"), 0);
    window->DestroyWindow();
    EXPECT_TRUE(host.placements.empty());
    delete window;
}

TEST_F(OSWindowTest, TheServicesWorkOnTheWindowAndFailWithoutOne) {
    OSWindow* window = Make();
    EXPECT_EQ(window->ClientToScreen({5, 6}), (PointT<int32_t>{105, 56}));
    EXPECT_EQ(window->ScreenToClient({105, 56}), (PointT<int32_t>{5, 6}));
    RectT<int32_t> client{};
    window->GetClientRect(client);
    EXPECT_EQ(client, (RectT<int32_t>{0, 0, 400, 311}));
    // Show answers whether the window was visible before the call: false the first time, true the
    // second.
    EXPECT_FALSE(window->Show(SW_SHOW));
    EXPECT_TRUE(window->Show(SW_SHOW));
    EXPECT_TRUE(window->HasFocus()) << "the main window takes the focus when it is shown";
    EXPECT_TRUE(window->IsActive());
    EXPECT_EQ(window->SetClientRect({10, 20, 300, 200}), S_OK);
    EXPECT_EQ(window->SetTitle(u"Flashwell"), S_OK);
    EXPECT_EQ(window->BringToTop(), S_OK);
    EXPECT_EQ(window->SetTopMost(true), S_OK);
    EXPECT_EQ(window->GetHWND(), window->GetWindowId());
    for (const char* request : {"client 1 10,20 300x200", "title 1 Flashwell", "top 1", "topmost 1 1"})
        EXPECT_EQ(Count(request), 1) << request;

    // Only the window goes here; the object lives on until the delete, and its services have to
    // answer with a failure.
    window->DestroyWindow();
    EXPECT_EQ(window->SetTitle(u"x"), E_FAIL);
    EXPECT_EQ(window->BringToTop(), E_FAIL);
    EXPECT_EQ(window->SetTopMost(false), E_FAIL);
    EXPECT_EQ(window->SetFocus(), E_FAIL);
    EXPECT_EQ(window->RedrawNow(), E_FAIL);
    // GetClientRect returns nothing that could tell of a failure. Four distinct values show that
    // it leaves the caller's rectangle untouched.
    client = {1, 2, 3, 4};
    window->GetClientRect(client);
    EXPECT_EQ(client, (RectT<int32_t>{1, 2, 3, 4}));
    window->DestroyWindow();
    EXPECT_EQ(Count("destroy 1"), 1);
    delete window;
}

TEST_F(OSWindowTest, AHandedOverCommandLineBringsTheWindowBackAndReachesTheApplicationWhileEnabled) {
    OSWindow* window = Make();
    window->Show(SW_MINIMIZE);
    window->TakeHandOver(UTF8String("flashwell -x"));
    for (const char* request : {"show 1 9", "top 1", "focus 1"})
        EXPECT_EQ(Count(request), 1) << request;
    EXPECT_EQ(host.handedOver, std::vector<std::string>{"flashwell -x"});

    // A disabled window takes no command line, so the list below keeps its one entry.
    loop.SetEnabled(window->GetWindowId(), false);
    window->TakeHandOver(UTF8String("flashwell -y"));
    EXPECT_EQ(host.handedOver.size(), 1u);
}

// While the desktop's dialog keeps the window disabled (a process of its own), a hand-over raises the window
// and then the dialog above it, leaving it the focus; the disabled window takes no command line.
TEST_F(OSWindowTest, AHandOverWhileADialogIsOpenRaisesTheDialogAboveTheWindow) {
    OSWindow* window = Make();
    // The pipe plays the dialog's process: RunDialog waits until the read end has something to
    // read.
    int dialogEnd[2];
    ASSERT_EQ(::pipe(dialogEnd), 0);
    std::vector<std::string> requests;
    twin.At(10, [&] {
        // The number of requests so far marks where those of the hand-over begin, so that they can
        // be compared alone and in order.
        const std::size_t before = twin.GetRequests().size();
        window->TakeHandOver(UTF8String("flashwell -x"));
        requests.assign(twin.GetRequests().begin() + static_cast<std::ptrdiff_t>(before),
                        twin.GetRequests().end());
        // Written after the hand-over, because this byte ends the dialog and with it the time the
        // window is disabled.
        EXPECT_EQ(::write(dialogEnd[1], "x", 1), 1);
    });
    EXPECT_TRUE(loop.RunDialog(window->GetWindowId(), dialogEnd[0], 4321, [] { return true; }));
    ::close(dialogEnd[0]);
    ::close(dialogEnd[1]);
    EXPECT_EQ(requests, (std::vector<std::string>{"top 1", "top process 4321"}));
    EXPECT_TRUE(host.handedOver.empty());
}

TEST_F(OSWindowTest, AModalLoopRunsIdlePassesDropsInputToItsOwnerAndEndsWithTheResult) {
    OSWindow* main = Make();
    WindowDescription dialogDescription = MainWindowDescription();
    dialogDescription.owner = main->GetWindowId();
    OSWindow* dialog = Make(dialogDescription);
    const RCPtr<ExitRequests> requests = ExitRequests::Create();
    requests->Subscribe(LNotificationCenterManager::GetInstance()->GetCenter(u"application"),
                        u"NID_APP_EXIT_REQ", 0);
    // A reference of the test's own keeps the root window alive through the close that is
    // requested on it.
    const RCPtr<LRootWindow> dialogRoot = dialog->GetRootWindow();
    // Wakes the loop every 33 ms, so that idle passes go on while no other message comes.
    loop.SetTimer(main->GetWindowId(), 1, 33);
    // At 100 the dialog's modal loop has the owner disabled, so this close is dropped. At 200 the
    // dialog closes with 7, the value RunModalLoop returns.
    twin.At(100, [&] { twin.Inject({main->GetWindowId(), WM_SYSCOMMAND, SC_CLOSE, 0}); });
    twin.At(200, [&] { dialogRoot->RequestClose(7); });
    const int passesBefore = host.passes;

    EXPECT_EQ(dialog->RunModalLoop(), 7);
    EXPECT_GT(host.passes, passesBefore);
    EXPECT_EQ(requests->count, 0) << "the owner took no input while the dialog ran";
    EXPECT_EQ(host.deleted, std::vector<OSWindow*>{dialog});
    EXPECT_EQ(Count("destroy 2"), 1);
    EXPECT_TRUE(loop.IsEnabled(main->GetWindowId()));
    requests->UnsubscribeAll();
}

// Another program took the clipboard: the object the program held there goes.
TEST_F(OSWindowTest, TheLossOfTheClipboardDropsTheHeldContent) {
    MemoryClipboard system;
    SetSystemClipboard(&system);
    services.clipboard = LClipboard::Create();
    OSWindow* window = Make();
    const RCPtr<LRefCountedObject> object(new LTaggableObject);
    ASSERT_EQ(services.clipboard->SetContent(object), S_OK);
    ASSERT_EQ(services.clipboard->GetContent(), object);
    twin.Inject({window->GetWindowId(), WM_DESTROYCLIPBOARD, 0, 0});
    RunFor(10);
    EXPECT_FALSE(services.clipboard->GetContent());
    // The program's clipboard goes first, then the pointer to the system one, which is a local
    // object and ends with this test.
    services.clipboard = nullptr;
    SetSystemClipboard(nullptr);
}

TEST(WindowPlacementTest, OnlyARecordOf44BytesThatSaysSoIsRead) {
    WindowPlacement placement;
    placement.normal = {-20, 30, 400, 311};
    const std::vector<uint8_t> bytes = placement.ToBytes();
    ASSERT_EQ(bytes.size(), 44u);
    const std::optional<WindowPlacement> back = WindowPlacement::FromBytes(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->normal, placement.normal);
    // Never set above, so this is the default of a new placement, carried through the bytes.
    EXPECT_EQ(back->showCommand, 1);

    std::vector<uint8_t> shortRecord(bytes.begin(), bytes.end() - 1);
    std::vector<uint8_t> longRecord = bytes;
    longRecord.push_back(0);
    std::vector<uint8_t> saysForty = bytes;
    // The record starts with its own length, low byte first: this one has 44 bytes but says 40.
    saysForty[0] = 40;
    std::vector<uint8_t> inverted = bytes;
    inverted[36] = 0; // right edge 0, left of the left edge -20 + 400
    // Low byte first, the four bytes now read 0x80808000, a large negative number far to the left
    // of -20, so the width would be negative.
    inverted[36 + 1] = inverted[36 + 2] = inverted[36 + 3] = 0x80;
    // The sizes printed on a failure are 43, 45, 44, 44 and 0, in this order; the two of 44 bytes
    // are wrong in their content only.
    for (const auto& record : {shortRecord, longRecord, saysForty, inverted, std::vector<uint8_t>{}})
        EXPECT_FALSE(WindowPlacement::FromBytes(record)) << record.size();
}

} // namespace
} // namespace OV::Testing
