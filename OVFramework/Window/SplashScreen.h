#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "Platform/Window/WindowSystem.h"

#include <functional>
#include <memory>
#include <thread>

namespace OV {

// A splash window with a progress bar, run by a thread of its own on a display connection of its own while
// start-up works on the UI thread. The UI thread only posts to it (and waits for it at Start and Stop).
// Problems are told on the debug output and never stop start-up.
class SplashScreen {
public:
    // Posted messages: the bar's position, a timed run (from in the low and to in the high 16 bits of
    // wParam, seconds in lParam) and the bar's colour (lParam, 0x00BBGGRR).
    static constexpr uint32_t kSetProgress = 0x0400 + 2;
    static constexpr uint32_t kAnimate = 0x0400 + 4;
    static constexpr uint32_t kSetBarColor = 0x0400 + 9;

    // The splash thread's window system; by default the X server's on a connection of the thread's own.
    using WindowSystemMaker = std::function<std::unique_ptr<Platform::Window::WindowSystem>()>;
    explicit SplashScreen(WindowSystemMaker makeWindowSystem = {});
    ~SplashScreen();
    SplashScreen(const SplashScreen&) = delete;
    SplashScreen& operator=(const SplashScreen&) = delete;

    // Starts the thread unless it runs, and waits up to 5000 ms until its window is shown (or the thread
    // ended, as it does when its window system has no wake-up to be told of a post by).
    void Start();
    // Takes the bitmap's image when none is set yet; answers the one that is set.
    RCPtr<LBitmap> SetImage(const RCPtr<LBitmap>& bitmap);
    void SetProgress(int32_t position);
    void Animate(int32_t from, int32_t to, int32_t seconds);
    // Ends the thread, waiting up to 1000 ms; then forgets the image and the title.
    void Stop();

    // The bar's position as the thread last set it (for tests).
    int32_t GetShownProgress() const;

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);
    // The window and its loop, until the quit.
    static void Show(Shared& shared);
    void Post(uint32_t id, uint64_t wParam, int64_t lParam);

    // What the thread uses, held by it too: a late thread outlives Stop safely.
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
    WindowSystemMaker m_makeWindowSystem;
    RCPtr<LBitmap> m_image;
};

} // namespace OV
