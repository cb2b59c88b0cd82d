/*
 * Tests the splash screen's progress arithmetic, its thread and its picture. The thread tests use
 * an in-memory window system and look at the shown progress, the debug output and how fast Stop
 * returns; the last test reads pixels from a real X server. Start launches the thread, which
 * builds its window system through the maker passed in, and later calls reach it as posts that
 * must wake it. A replacement for eventfd lets a test make that wake-up impossible to create.
 */
#include "OVFramework/Window/SplashScreen.h"
#include "OVFramework/Window/SplashProgress.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "Platform/Window/X11WindowSystem.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <new>
#include <stdexcept>
#include <vector>

#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>
// After the test framework: Xlib's macros would break its headers.
#include "tests/Support/XClient.h"

namespace {

// While set, no eventfd can be had, as when the program has used up its descriptors.
std::atomic<bool> eventfdFails{false};

} // namespace

// Takes the place of the C library's for the whole test program.
extern "C" int eventfd(unsigned int count, int flags) noexcept {
    if (eventfdFails) {
        // errno is set as the real call would set it, since the expected debug line ends with its
        // text, "Too many open files".
        errno = EMFILE;
        return -1;
    }
    // Goes to the kernel directly, because calling eventfd by name would end up in this function
    // again. eventfd2 is the system call that takes flags.
    return static_cast<int>(syscall(SYS_eventfd2, count, flags));
}

namespace OV {
namespace {

using Clock = std::chrono::steady_clock;

// The fill is plain red, which the X11 test reads back as 0xFF0000.
RCPtr<LBitmap> Image(int32_t width, int32_t height) {
    return LBitmap::CreateFilledBitmap(width, height, {1, 0, 0, 1});
}

TEST(SplashProgressTest, EightSecondsFromNoneToAllAre32StepsOf3) {
    // 32 ticks in 8 seconds are four a second. 100 / 32 is 3.125, of which the whole 3 is added at
    // each tick, so the positions run 3, 6, 9 and so on up to 96.
    SplashProgress progress;
    ASSERT_TRUE(progress.Animate(0, 100, 8));
    EXPECT_EQ(progress.GetPosition(), 0);
    std::vector<int32_t> positions;
    bool more = true;
    // The limit of 100 ends the loop even if Tick never reports the end.
    while (more && positions.size() < 100) {
        more = progress.Tick();
        // Recorded also when Tick returned false, since the last tick still moves the position.
        positions.push_back(progress.GetPosition());
    }
    ASSERT_EQ(positions.size(), 32u);
    for (std::size_t step = 0; step < positions.size(); ++step)
        EXPECT_EQ(positions[step], 3 * static_cast<int32_t>(step + 1));
}

TEST(SplashProgressTest, NoTimeGoesToTheEndAtOnce) {
    // A time of zero or less leaves nothing to tick: Animate sets the end position itself and
    // returns false. INT32_MIN guards against arithmetic that negates or scales the seconds.
    for (const int32_t seconds : {0, -1, INT32_MIN}) {
        SplashProgress progress;
        EXPECT_FALSE(progress.Animate(10, 70, seconds));
        EXPECT_EQ(progress.GetPosition(), 70) << seconds;
    }
}

TEST(SplashScreenTest, AProgressPostedRightAfterTheStartIsShown) {
    SplashScreen splash([] {
        auto system = std::make_unique<Platform::Window::TwinWindowSystem>();
        // Between posts the thread sleeps until the next one wakes it.
        system->SetSleepPatience(TestSupport::kPatience);
        return system;
    });
    splash.SetImage(Image(200, 100));
    splash.Start();
    // The thread may not have reached its loop yet, so a value posted this early must be kept
    // until it does.
    splash.SetProgress(40);
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return splash.GetShownProgress() == 40; }));
    // With zero seconds the position jumps straight to 60, without passing through 0 and the steps
    // between.
    splash.Animate(0, 60, 0);
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return splash.GetShownProgress() == 60; }));
    // The thread is asleep with a long patience by now, so a quick return shows that Stop wakes it
    // and does not wait for the sleep to run out.
    const auto start = Clock::now();
    splash.Stop();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

TEST(SplashScreenTest, StopWithoutStartAndPostsWithoutAThreadDoNothing) {
    SplashScreen splash([] { return std::make_unique<Platform::Window::TwinWindowSystem>(); });
    splash.SetProgress(50);
    splash.Stop();
    EXPECT_EQ(splash.GetShownProgress(), 0);
    const RCPtr<LBitmap> first = Image(2, 2);
    // SetImage returns the image in use after the call, which is how the second call reveals that
    // its own image was refused.
    EXPECT_EQ(splash.SetImage(first), first);
    EXPECT_EQ(splash.SetImage(Image(3, 3)), first) << "the first image stays";
}

// A failing splash thread ends with one debug line and leaves the program running: Stop returns at once.
TEST(SplashScreenTest, AnErrorOnTheThreadEndsOnlyTheThread) {
    using Platform::Window::TwinWindowSystem;
    // Set on the splash thread and read by the test's thread, hence atomic.
    std::atomic<bool> thrown{false};
    const struct {
        const char* what;
        // The maker runs on the splash thread, so an exception thrown inside it is reported in
        // that thread's error line, just like one from the loop.
        SplashScreen::WindowSystemMaker make;
        const char* line;
    } cases[] = {
        {"no window system",
         [&]() -> std::unique_ptr<Platform::Window::WindowSystem> {
             thrown = true;
             throw std::runtime_error("no display");
         },
         "Error in SplashThread: no display\n"},
        {"out of memory while shown",
         [&] {
             auto system = std::make_unique<TwinWindowSystem>();
             // The loop's first wait.
             system->At(1, [&] {
                 thrown = true;
                 throw std::bad_alloc();
             });
             return system;
         },
         "Error in SplashThread: std::bad_alloc\n"},
    };
    for (const auto& c : cases) {
        // Both cases share the flag; left set, it would let the second case go on before its
        // thread had failed.
        thrown = false;
        testing::internal::CaptureStderr();
        {
            // The inner block destroys the splash before the captured text is read, so output from
            // its destructor would be caught too.
            SplashScreen splash(c.make);
            splash.SetImage(Image(20, 20));
            splash.Start();
            EXPECT_TRUE(TestSupport::WaitUntil([&] { return thrown.load(); })) << c.what;
            // A post to a thread that has failed must neither block nor add a line to the output.
            splash.SetProgress(10);
            const auto start = Clock::now();
            splash.Stop();
            EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500)) << c.what;
        }
        EXPECT_EQ(TestSupport::CapturedStandardError(), c.line) << c.what;
    }
}

TEST(SplashScreenTest, NoDisplayIsOneDebugLineAtOnce) {
    SplashScreen splash([] {
        auto system = std::make_unique<Platform::Window::TwinWindowSystem>();
        system->SetCannotOpen(true);
        return system;
    });
    splash.SetImage(Image(20, 20));
    testing::internal::CaptureStderr();
    splash.Start();
    // Stop follows Start without a wait, yet both lines are expected afterwards. The thread must
    // therefore get as far as trying to create its window, and Stop must not return before it has
    // ended.
    splash.Stop();
    EXPECT_EQ(TestSupport::CapturedStandardError(),
              "No window: the display \"twin\" cannot be opened\nUnable to create SplashWnd\n");
}

// Without its wake-up the thread could never be told to end: it ends at once, with one debug line, and
// shows nothing.
TEST(SplashScreenTest, NoWakeMeansNoThread) {
    SplashScreen splash([] { return std::make_unique<Platform::Window::TwinWindowSystem>(); });
    splash.SetImage(Image(20, 20));
    testing::internal::CaptureStderr();
    // The flag is up only during Start, so the wake-up has to be created, or fail, before Start
    // returns. It is cleared at once because the replacement serves the whole program.
    eventfdFails = true;
    splash.Start();
    eventfdFails = false;
    splash.SetProgress(30);
    const auto start = Clock::now();
    splash.Stop();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(500));
    // The posted 30 is dropped, as no thread is there to show it.
    EXPECT_EQ(splash.GetShownProgress(), 0);
    EXPECT_EQ(TestSupport::CapturedStandardError(),
              "Error in SplashThread: The loop's wake-up signal cannot be made: Too many open files\n");
}

// The splash window as the test's own connection sees it; None when there is none.
Window FindSplash(Display* display) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = None;
    // Lists the root's direct children, which are the top-level windows when no window manager
    // puts them into frames.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return None;
    for (unsigned int index = 0; index < count; ++index) {
        XClassHint hint{};
        if (XGetClassHint(display, children[index], &hint)) {
            XWindowAttributes attributes{};
            XGetWindowAttributes(display, children[index], &attributes);
            // The class name alone is not enough: a window that was created but is not yet mapped
            // would count as shown. With several matches the last one, highest in the stacking
            // order, wins.
            if (std::string(hint.res_class) == "SplashWnd" && attributes.map_state == IsViewable)
                found = children[index];
            // Xlib allocates both strings for the caller, so they are freed for each window
            // whether it matched or not.
            XFree(hint.res_name);
            XFree(hint.res_class);
        }
    }
    XFree(children);
    return found;
}

TEST(SplashScreenX11Test, TheWindowIsCentredShowsTheBarAndGoesAtStop) {
    std::string reason;
    TestSupport::XServer* server = TestSupport::SharedXServer(reason);
    if (!server)
        GTEST_SKIP() << reason;
    // The test looks through its own connection, so it sees what the server really has, and no
    // connection is shared between the two threads.
    Display* look = XOpenDisplay(server->GetDisplayName().c_str());
    ASSERT_NE(look, nullptr);
    const std::string name = server->GetDisplayName();
    // The name is captured by value because the maker is called on the splash thread.
    SplashScreen splash([name] { return std::make_unique<Platform::Window::X11WindowSystem>(name); });
    splash.SetImage(Image(200, 100));
    splash.Start();
    Window window = None;
    ASSERT_TRUE(TestSupport::WaitUntil([&] { return (window = FindSplash(look)) != None; }));
    XWindowAttributes attributes{};
    XGetWindowAttributes(look, window, &attributes);
    int x = 0;
    int y = 0;
    Window child = None;
    // Converts the window's top left corner to screen coordinates, whatever its parent is.
    XTranslateCoordinates(look, window, DefaultRootWindow(look), 0, 0, &x, &y, &child);
    // On the 1024 by 768 screen a 200 by 100 image belongs at x = 412 and y = 334.
    EXPECT_EQ((std::vector<int>{x, y, attributes.width, attributes.height}),
              (std::vector<int>{(1024 - 200) / 2, (768 - 100) / 2, 200, 100}));

    splash.SetProgress(50);
    // The bar (4, 80, 192, 16) is filled inside its frame to half its inner width, 95 pixels.
    EXPECT_TRUE(
        TestSupport::WaitUntil([&] { return TestSupport::WindowPixel(look, window, 99, 88) == 0x0078D7; }));
    // The frame takes one pixel on each side, which leaves 190 inside, starting at x = 5. Half of
    // that is 95, so 5 to 99 are blue: 99 is the last filled pixel and 101 lies just beyond. Row
    // 88 is the middle of the bar.
    EXPECT_EQ(TestSupport::WindowPixel(look, window, 101, 88), 0xE6E6E6u);
    EXPECT_EQ(TestSupport::WindowPixel(look, window, 100, 50), 0xFF0000u) << "the image";
    // Back to a quarter, 47 pixels: the bar is drawn anew over the picture kept, under the image as it was.
    splash.SetProgress(25);
    // Pixel 99 was blue at 50, so its return to grey shows that the new bar has been drawn before
    // the other pixels are read.
    EXPECT_TRUE(
        TestSupport::WaitUntil([&] { return TestSupport::WindowPixel(look, window, 99, 88) == 0xE6E6E6; }));
    // 190 / 4 is 47.5, cut to 47, so the fill covers 5 to 51.
    EXPECT_EQ(TestSupport::WindowPixel(look, window, 51, 88), 0x0078D7u);
    EXPECT_EQ(TestSupport::WindowPixel(look, window, 53, 88), 0xE6E6E6u);
    EXPECT_EQ(TestSupport::WindowPixel(look, window, 100, 50), 0xFF0000u) << "the image";

    const auto start = Clock::now();
    splash.Stop();
    EXPECT_TRUE(TestSupport::WaitUntil([&] { return FindSplash(look) == None; }, std::chrono::seconds(1)));
    // The time includes the wait for the window to vanish, not just the call to Stop.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    XCloseDisplay(look);
}

} // namespace
} // namespace OV
