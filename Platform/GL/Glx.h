#pragma once

#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/Presenter.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Platform::GL {

// Steps that tests make fail, one switch each.
struct Faults {
    bool noGlx = false;           // the display has no GLX
    bool noConfig = false;        // no configuration fits
    bool noVisual = false;        // the configuration has no X visual
    bool noWindow = false;        // the X window cannot be made
    bool noContext = false;       // the context cannot be made
    bool notCurrent = false;      // the context cannot be made current
    bool noSwapCopy = false;      // no configuration keeps the back buffer when swapping
    bool noCopySubBuffer = false; // glXCopySubBufferMESA is missing
};

// A frame-buffer configuration for windows: RGBA, double-buffered, 8 bits a colour. Swap copy: a swap
// leaves the back buffer as it was, so that a paint may redraw only part of it.
struct Format {
    void* config = nullptr; // GLXFBConfig
    uint64_t visualId = 0;  // of its X visual; 0 for none
    bool doubleBuffered = false;
    bool swapCopy = false;

    explicit operator bool() const { return config != nullptr; }
};

// GLX on one X connection (a Display*, opaque), which the caller keeps open. Used on one thread.
class Glx {
public:
    Glx(void* display, const Faults& faults);

    // Whether the display is there, the GL libraries load (see Load) and the display has GLX; else false, and
    // why.
    bool IsAvailable(std::string& why) const;
    // The first fitting configuration, asking for swap copy when told to (only where GLX_OML_swap_method
    // is listed); none, and why, when nothing fits.
    Format ChooseFormat(bool swapCopy, std::string& why) const;
    // The GLX extensions of the display's screen, blank-separated.
    std::string GetExtensions() const;
    bool HasExtension(const char* name) const;

    void* GetDisplay() const { return m_display; }
    const Faults& GetFaults() const { return m_faults; }

private:
    void* m_display;
    Faults m_faults;
};

// A compatibility-profile context of a format: display lists, immediate mode and the fixed pipeline are
// there. Direct where the server allows it.
class Context {
public:
    Context(const Glx& glx, const Format& format);
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    explicit operator bool() const { return m_context != nullptr; }
    // On a window of the context's format; false when that fails.
    bool MakeCurrent(uint64_t drawable);
    // No context current on the thread.
    void Release();
    // Whether any context is current on this thread.
    static bool IsAnyCurrent();

private:
    void* m_display;
    void* m_context = nullptr;
    bool m_failCurrent;
};

// Whatever context is current on this thread when this is made (or none) is current again when it goes.
class CurrentKeeper {
public:
    CurrentKeeper();
    ~CurrentKeeper();
    CurrentKeeper(const CurrentKeeper&) = delete;
    CurrentKeeper& operator=(const CurrentKeeper&) = delete;

private:
    void* m_display;
    uint64_t m_draw;
    uint64_t m_read;
    void* m_context;
};

// An X window of a format's visual and colormap (GL draws into it), mapped or hidden. It is also a
// presenter of surfaces, through cairo-xlib.
class Window final : public Graphics::Presenter {
public:
    enum class State { kReady, kNoVisual, kNoWindow };

    Window(const Glx& glx, const Format& format, const Graphics::Rect& area, bool mapped);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    State GetState() const { return m_state; }
    uint64_t GetDrawable() const { return m_window; }
    uint64_t GetVisualId() const { return m_visualId; }
    void* GetDisplay() const { return m_display; }

    void Present(const Graphics::Surface& surface, std::span<const Graphics::Rect> areas) override;
    // Shows the back buffer (the current context's, on this window).
    void SwapBuffers();
    // Copies an area of the back buffer to the front (y up from the bottom, as GL counts); false without
    // glXCopySubBufferMESA.
    bool CopySubBuffer(int32_t x, int32_t y, int32_t width, int32_t height);

private:
    void* m_display;
    uint64_t m_window = 0;
    uint64_t m_colormap = 0;
    uint64_t m_visualId = 0;
    void* m_visual = nullptr;
    State m_state = State::kNoVisual;
    bool m_noCopySubBuffer;
    std::unique_ptr<Graphics::Presenter> m_presenter;
};

// What the current context's back buffer shows in the area (x, y from the top left), as straight ARGB
// with rows top down.
std::unique_ptr<Graphics::Image> ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height,
                                            int32_t bufferHeight);

} // namespace Platform::GL
