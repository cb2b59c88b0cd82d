#include "OVFramework/Window/SplashScreen.h"

#include "OVFramework/System/DebugOutput.h"
#include "OVFramework/Window/SplashProgress.h"
#include "Platform/Graphics/Surface.h"
#include "Platform/Graphics/WindowPresenter.h"
#include "Platform/Window/MessageLoop.h"
#include "Platform/Window/WindowStyle.h"
#include "Platform/Window/X11WindowSystem.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

namespace OV {

namespace {

using namespace Platform::Window;

constexpr uint32_t kQuit = 0x0012;
constexpr uint32_t kAnimationTimer = 10;
constexpr uint32_t kAnimationPeriod = 250;

// The bar's colours: the desktop's highlight blue until the bar is given its own, on a light trough.
constexpr uint32_t kDefaultBar = 0xFF0078D7;
constexpr uint32_t kTrough = 0xFFE6E6E6;
constexpr uint32_t kTroughFrame = 0xFFBCBCBC;

uint32_t FromColorRef(int64_t color) {
    const auto value = static_cast<uint32_t>(color);
    return 0xFF000000 | (value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF);
}

// The splash window on its thread: the image with the bar over its foot.
class SplashWindow final : public MessageHandler {
public:
    SplashWindow(MessageLoop& loop, const Platform::Graphics::Image& image) : m_loop(loop), m_image(image) {}

    bool Create() {
        WindowSystem& system = m_loop.GetSystem();
        const Rect work = system.GetWorkArea();
        const int32_t width = m_image.GetWidth();
        const int32_t height = m_image.GetHeight();
        WindowDescription description{
            "SplashWnd",
            "",
            {work.x + (work.width - width) / 2, work.y + (work.height - height) / 2, width, height}};
        description.style = WS_POPUP;
        description.splash = true;
        m_window = system.CreateWindow(description);
        if (m_window == 0)
            return false;
        m_loop.AddWindow(m_window, *this);
        const DrawingTarget target = system.GetDrawingTarget(m_window);
        if (target.display)
            m_presenter = std::make_unique<Platform::Graphics::WindowPresenter>(
                target.display, target.drawable, target.visual);
        system.Show(m_window, SW_SHOWNOACTIVATE);
        return true;
    }
    void Destroy() { m_loop.DestroyWindow(m_window); }

    // One message of the thread's queue.
    void Take(const Message& message) {
        switch (message.id) {
        case SplashScreen::kSetProgress:
            m_hasBar = true;
            m_progress.SetPosition(static_cast<int32_t>(message.wParam));
            break;
        case SplashScreen::kAnimate: {
            const auto from = static_cast<int32_t>(message.wParam & 0xFFFF);
            const auto to = static_cast<int32_t>(message.wParam >> 16 & 0xFFFF);
            if (m_progress.Animate(from, to, static_cast<int32_t>(message.lParam)))
                m_loop.SetTimer(m_window, kAnimationTimer, kAnimationPeriod);
            break;
        }
        case SplashScreen::kSetBarColor:
            m_hasBar = true;
            m_barColor = FromColorRef(message.lParam);
            break;
        case kQuit:
            m_loop.PostQuit(0);
            return;
        default:
            return;
        }
        InvalidateBar();
    }
    int32_t GetPosition() const { return m_progress.GetPosition(); }

private:
    void OnMessage(const Message& message) override {
        if (message.id == WM_TIMER && message.wParam == kAnimationTimer) {
            if (!m_progress.Tick())
                m_loop.KillTimer(m_window, kAnimationTimer);
            InvalidateBar();
        } else if (message.id == WM_PAINT) {
            Paint();
        }
    }
    Rect BarRect() const { return {4, m_image.GetHeight() - 20, m_image.GetWidth() - 8, 16}; }
    void InvalidateBar() { m_loop.Invalidate(m_window, BarRect()); }
    void Paint() {
        const Rect update = m_loop.TakeUpdateRect(m_window);
        if (!m_presenter || update.IsEmpty())
            return;
        // The image is drawn once, and again only once it has changed: the bar's opaque colours cover what
        // they drew before.
        Rect shown = update;
        if (!m_surface || m_drawnGeneration != m_image.GetGeneration()) {
            m_surface =
                std::make_unique<Platform::Graphics::Surface>(m_image.GetWidth(), m_image.GetHeight());
            m_surface->DrawImage(m_image, m_image.GetBounds(), 0, 0);
            m_drawnGeneration = m_image.GetGeneration();
            shown = m_image.GetBounds();
        }
        if (m_hasBar) {
            const Rect bar = BarRect();
            m_surface->FillRect(bar, kTroughFrame);
            m_surface->FillRect({bar.x + 1, bar.y + 1, bar.width - 2, bar.height - 2}, kTrough);
            const int32_t filled = (bar.width - 2) * m_progress.GetPosition() / 100;
            m_surface->FillRect({bar.x + 1, bar.y + 1, filled, bar.height - 2}, m_barColor);
        }
        m_surface->Flush();
        // Only what changed goes to the server: a step of the bar is a strip of the picture.
        m_presenter->Present(*m_surface, {&shown, 1});
        m_loop.GetSystem().Flush();
    }

    MessageLoop& m_loop;
    const Platform::Graphics::Image& m_image;
    WindowId m_window = 0;
    std::unique_ptr<Platform::Graphics::Presenter> m_presenter;
    // The image with the bar as last painted, and the image's generation it was drawn from.
    std::unique_ptr<Platform::Graphics::Surface> m_surface;
    uint64_t m_drawnGeneration = 0;
    SplashProgress m_progress;
    bool m_hasBar = false;
    uint32_t m_barColor = kDefaultBar;
};

} // namespace

struct SplashScreen::Shared {
    explicit Shared(WindowSystemMaker make, RCPtr<LBitmap> image)
        : makeWindowSystem(std::move(make)), image(std::move(image)) {}

    const WindowSystemMaker makeWindowSystem;
    const RCPtr<LBitmap> image;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Message> queue;
    // The thread's loop, which a post wakes, while it exists.
    MessageLoop* loop = nullptr;
    bool ready = false;
    bool ended = false;
    std::atomic<int32_t> shown{0};
};

SplashScreen::SplashScreen(WindowSystemMaker makeWindowSystem)
    : m_makeWindowSystem(std::move(makeWindowSystem)) {
    if (!m_makeWindowSystem)
        m_makeWindowSystem = [] {
            return std::make_unique<X11WindowSystem>();
        };
}

SplashScreen::~SplashScreen() {
    Stop();
}

void SplashScreen::Start() {
    if (m_thread.joinable())
        return;
    // The queue exists before the thread, so that nothing posted from now on is lost.
    m_shared = std::make_shared<Shared>(m_makeWindowSystem, m_image);
    m_thread = std::thread(&SplashScreen::Run, m_shared);
    std::unique_lock lock(m_shared->mutex);
    // A thread that ended without a window is not waited for.
    if (!m_shared->changed.wait_for(lock, std::chrono::milliseconds(5000),
                                    [&] { return m_shared->ready || m_shared->ended; }))
        DebugOutput::Narrow() << "Error starting SplashThread" << std::endl;
}

RCPtr<LBitmap> SplashScreen::SetImage(const RCPtr<LBitmap>& bitmap) {
    if (!m_image)
        m_image = bitmap;
    return m_image;
}

void SplashScreen::SetProgress(int32_t position) {
    Post(kSetProgress, static_cast<uint64_t>(position), 0);
}

void SplashScreen::Animate(int32_t from, int32_t to, int32_t seconds) {
    Post(kAnimate, (static_cast<uint64_t>(from) & 0xFFFF) | (static_cast<uint64_t>(to) & 0xFFFF) << 16,
         seconds);
}

void SplashScreen::Post(uint32_t id, uint64_t wParam, int64_t lParam) {
    if (!m_shared)
        return;
    const std::lock_guard lock(m_shared->mutex);
    m_shared->queue.push_back({0, id, wParam, lParam});
    // Before the loop runs, its first wait takes what is queued.
    if (m_shared->loop)
        m_shared->loop->Wake();
}

void SplashScreen::Stop() {
    if (m_thread.joinable()) {
        Post(kQuit, 0, 0);
        std::unique_lock lock(m_shared->mutex);
        const bool ended = m_shared->changed.wait_for(lock, std::chrono::milliseconds(1000),
                                                      [&] { return m_shared->ended; });
        lock.unlock();
        // A thread that is late goes on with what it holds and ends by itself.
        if (ended)
            m_thread.join();
        else
            m_thread.detach();
    }
    m_image = nullptr;
}

int32_t SplashScreen::GetShownProgress() const {
    return m_shared ? m_shared->shown.load() : 0;
}

void SplashScreen::Run(std::shared_ptr<Shared> shared) {
    // The splash is decoration: whatever goes wrong on its thread ends the thread, never the program.
    try {
        Show(*shared);
    } catch (const std::exception& error) {
        DebugOutput::Narrow() << "Error in SplashThread: " << error.what() << std::endl;
    } catch (...) {
        DebugOutput::Narrow() << "Error in SplashThread" << std::endl;
    }
    const std::lock_guard lock(shared->mutex);
    shared->ended = true;
    shared->changed.notify_all();
}

void SplashScreen::Show(Shared& shared) {
    const Platform::Graphics::Image* image = shared.image ? shared.image->GetSourceImage() : nullptr;
    if (!image)
        return;
    const std::unique_ptr<WindowSystem> system = shared.makeWindowSystem();
    MessageLoop loop(*system);
    SplashWindow window(loop, *image);
    if (!window.Create()) {
        DebugOutput::Narrow() << "Unable to create SplashWnd" << std::endl;
        return;
    }
    // What was posted is taken before every wait; a post wakes the loop for it.
    loop.SetWaitHandler([&] {
        std::deque<Message> messages;
        {
            const std::lock_guard lock(shared.mutex);
            messages.swap(shared.queue);
        }
        for (const Message& message : messages) {
            window.Take(message);
            shared.shown = window.GetPosition();
        }
    });
    // Posts wake the loop from now on, and never once it is gone, however the thread ends.
    struct Published {
        Shared& shared;
        ~Published() {
            const std::lock_guard lock(shared.mutex);
            shared.loop = nullptr;
        }
    } published{shared};
    {
        const std::lock_guard lock(shared.mutex);
        shared.loop = &loop;
        shared.ready = true;
        shared.changed.notify_all();
    }
    loop.Run([&](int) {
        shared.shown = window.GetPosition();
        return false;
    });
    window.Destroy();
    system->Flush();
}

} // namespace OV
