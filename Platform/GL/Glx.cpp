/*
 * Checks that an X display can do GLX, picks a frame-buffer configuration, and makes contexts and
 * windows from it. ChooseFormat normally comes first: through IsAvailable it loads the function
 * pointers that the other calls go through, and its Format is then given to both Context and
 * Window so that they match. Both destructors ask LostDisplays and skip their own X and GLX
 * cleanup for a display it contains. ReadPixels stands apart and reads from whichever context is
 * current.
 */
#include "Platform/GL/Glx.h"

#include "Platform/GL/Extensions.h"
#include "Platform/GL/Loader.h"
#include "Platform/Graphics/LostDisplays.h"
#include "Platform/Graphics/WindowPresenter.h"

#include <GL/glx.h>

#include <algorithm>
#include <vector>

namespace Platform::GL {

// The loaded GLX functions, which only a source with GLX's header can name.
PLATFORM_GL_FUNCTIONS(PLATFORM_GL_SKIP, PLATFORM_GL_DECLARE)

namespace {

Display* AsDisplay(void* display) {
    return static_cast<Display*>(display);
}

using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, const int*);
using CopySubBufferFunction = void (*)(Display*, GLXDrawable, int, int, int, int);

} // namespace

Glx::Glx(void* display, const Faults& faults) : m_display(display), m_faults(faults) {}

bool Glx::IsAvailable(std::string& why) const {
    if (!m_display) {
        why = "no X display";
        return false;
    }
    // Must come before the query below, since glXQueryExtension is a pointer that stays null until
    // Load succeeds.
    if (!Load(why))
        return false;
    int errorBase = 0, eventBase = 0;
    if (m_faults.noGlx || !glXQueryExtension(AsDisplay(m_display), &errorBase, &eventBase)) {
        why = "the X display has no GLX";
        return false;
    }
    return true;
}

std::string Glx::GetExtensions() const {
    const char* extensions =
        glXQueryExtensionsString(AsDisplay(m_display), DefaultScreen(AsDisplay(m_display)));
    return extensions ? extensions : "";
}

bool Glx::HasExtension(const char* name) const {
    // The GL:: prefix reaches the free function; the bare name would find this member instead.
    return GL::HasExtension(GetExtensions(), name);
}

Format Glx::ChooseFormat(bool swapCopy, std::string& why) const {
    if (!IsAvailable(why))
        return {};
    // Pairs of name and value, ended by the None pushed below. The colour sizes are minimums, so a
    // deeper configuration can match too.
    std::vector<int> attributes{GLX_X_RENDERABLE,  True,
                                GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                                GLX_RENDER_TYPE,   GLX_RGBA_BIT,
                                GLX_DOUBLEBUFFER,  True,
                                GLX_RED_SIZE,      8,
                                GLX_GREEN_SIZE,    8,
                                GLX_BLUE_SIZE,     8};
    const bool oml = swapCopy && !m_faults.noSwapCopy && HasExtension("GLX_OML_swap_method");
    // A caller that asks for swap copy gets an empty Format when it cannot be requested, not a
    // configuration without it.
    if (swapCopy && !oml) {
        why = "no configuration keeps the back buffer when swapping";
        return {};
    }
    if (oml)
        attributes.insert(attributes.end(), {GLX_SWAP_METHOD_OML, GLX_SWAP_COPY_OML});
    attributes.push_back(None);
    Display* display = AsDisplay(m_display);
    int count = 0;
    GLXFBConfig* configs =
        m_faults.noConfig ? nullptr
                          : glXChooseFBConfig(display, DefaultScreen(display), attributes.data(), &count);
    // An array can come back with a count of 0, and it still has to be freed.
    if (!configs || count == 0) {
        if (configs)
            XFree(configs);
        why = "no GLX configuration for windows with RGBA, double buffering and 8 bits a colour";
        return {};
    }
    Format format;
    format.config = configs[0];
    // Frees only the array; the configuration handle taken from it stays valid.
    XFree(configs);
    int value = 0;
    if (!m_faults.noVisual && glXGetFBConfigAttrib(display, static_cast<GLXFBConfig>(format.config),
                                                   GLX_VISUAL_ID, &value) == Success)
        format.visualId = static_cast<uint64_t>(value);
    glXGetFBConfigAttrib(display, static_cast<GLXFBConfig>(format.config), GLX_DOUBLEBUFFER, &value);
    format.doubleBuffered = value != 0;
    // Read back from the chosen configuration, so swapCopy tells what it reports. Without a
    // request for swap copy it stays false, whatever the configuration does.
    if (oml && glXGetFBConfigAttrib(display, static_cast<GLXFBConfig>(format.config), GLX_SWAP_METHOD_OML,
                                    &value) == Success)
        format.swapCopy = value == GLX_SWAP_COPY_OML;
    return format;
}

Context::Context(const Glx& glx, const Format& format)
    : m_display(glx.GetDisplay()), m_failCurrent(glx.GetFaults().notCurrent) {
    if (glx.GetFaults().noContext || !format)
        return;
    Display* display = AsDisplay(m_display);
    const auto config = static_cast<GLXFBConfig>(format.config);
    // Versions below 3.2 are always of the compatibility profile.
    const auto createAttribs = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCreateContextAttribsARB")));
    // Both tests are needed: glXGetProcAddressARB may return an address even for a function that
    // the display does not support.
    if (createAttribs && glx.HasExtension("GLX_ARB_create_context")) {
        const int attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 2, GLX_CONTEXT_MINOR_VERSION_ARB, 1, None};
        m_context = createAttribs(display, config, nullptr, True, attributes);
    }
    // Reached when the extension is absent and also when its call returned null.
    if (!m_context)
        m_context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
}

Context::~Context() {
    if (!m_context)
        return;
    // Destroying the context would use the lost display, so it is handed to LostDisplays instead.
    if (Graphics::LostDisplays::Contains(m_display)) {
        Graphics::LostDisplays::Keep(m_context);
        return;
    }
    // GLX puts off destroying a context that is still current, so it is released first. The test
    // sees only this thread's current context.
    if (glXGetCurrentContext() == static_cast<GLXContext>(m_context))
        Release();
    glXDestroyContext(AsDisplay(m_display), static_cast<GLXContext>(m_context));
}

bool Context::MakeCurrent(uint64_t drawable) {
    if (!m_context || m_failCurrent || Graphics::LostDisplays::Contains(m_display))
        return false;
    return glXMakeCurrent(AsDisplay(m_display), drawable, static_cast<GLXContext>(m_context)) == True;
}

void Context::Release() {
    if (!Graphics::LostDisplays::Contains(m_display))
        glXMakeCurrent(AsDisplay(m_display), None, nullptr);
}

bool Context::IsAnyCurrent() {
    // None can be before GL is loaded.
    return glXGetCurrentContext && glXGetCurrentContext() != nullptr;
}

// These calls go through the loaded pointers, so GL must be loaded before a keeper is made.
CurrentKeeper::CurrentKeeper()
    : m_display(glXGetCurrentDisplay()), m_draw(glXGetCurrentDrawable()), m_read(glXGetCurrentReadDrawable()),
      m_context(glXGetCurrentContext()) {}

CurrentKeeper::~CurrentKeeper() {
    if (m_display && Graphics::LostDisplays::Contains(m_display))
        return;
    // glXMakeContextCurrent restores separate draw and read drawables, which glXMakeCurrent
    // cannot. When nothing was current at the start, whatever is current now is released through
    // its own display.
    if (m_context)
        glXMakeContextCurrent(AsDisplay(m_display), m_draw, m_read, static_cast<GLXContext>(m_context));
    else if (Display* display = glXGetCurrentDisplay())
        glXMakeCurrent(display, None, nullptr);
}

// The state records how far construction got: kNoVisual until a visual is found, kNoWindow until
// the window exists, then kReady. An early return leaves the unset ids at 0, and the destructor
// frees only those that are not.
Window::Window(const Glx& glx, const Format& format, const Graphics::Rect& area, bool mapped)
    : m_display(glx.GetDisplay()), m_noCopySubBuffer(glx.GetFaults().noCopySubBuffer) {
    Display* display = AsDisplay(m_display);
    XVisualInfo* info = format && format.visualId != 0
                            ? glXGetVisualFromFBConfig(display, static_cast<GLXFBConfig>(format.config))
                            : nullptr;
    if (!info)
        return;
    // Taken out before info is freed. The Visual itself belongs to the display, so the pointer
    // outlives info.
    m_visualId = info->visualid;
    m_visual = info->visual;
    const int depth = info->depth;
    XFree(info);
    m_state = State::kNoWindow;
    if (glx.GetFaults().noWindow)
        return;
    const ::Window root = DefaultRootWindow(display);
    // The visual or depth may differ from the root window's. X then refuses a window that inherits
    // the root's colormap or border, so both are given explicitly.
    m_colormap = XCreateColormap(display, root, static_cast<Visual*>(m_visual), AllocNone);
    XSetWindowAttributes attributes{};
    attributes.colormap = m_colormap;
    attributes.border_pixel = 0;
    // With no background the server does not paint over exposed areas before they are drawn.
    attributes.background_pixmap = None;
    // X rejects a side of 0, so an area of 0 by 0 makes a window of 1 by 1.
    m_window =
        XCreateWindow(display, root, area.x, area.y, static_cast<unsigned>(std::max(area.width, 1)),
                      static_cast<unsigned>(std::max(area.height, 1)), 0, depth, InputOutput,
                      static_cast<Visual*>(m_visual), CWColormap | CWBorderPixel | CWBackPixmap, &attributes);
    if (!m_window)
        return;
    if (mapped)
        XMapWindow(display, m_window);
    // Waits until the server has handled the requests above, before the presenter is built on the
    // window.
    XSync(display, False);
    m_presenter = std::make_unique<Graphics::WindowPresenter>(m_display, m_window, m_visual);
    m_state = State::kReady;
}

Window::~Window() {
    // Goes first, while the window it was built on still exists.
    m_presenter.reset();
    if (Graphics::LostDisplays::Contains(m_display))
        return;
    Display* display = AsDisplay(m_display);
    if (m_window)
        XDestroyWindow(display, m_window);
    if (m_colormap)
        XFreeColormap(display, m_colormap);
    if (m_window || m_colormap)
        XSync(display, False);
}

void Window::Present(const Graphics::Surface& surface, std::span<const Graphics::Rect> areas) {
    if (m_presenter)
        m_presenter->Present(surface, areas);
}

void Window::SwapBuffers() {
    if (!Graphics::LostDisplays::Contains(m_display))
        glXSwapBuffers(AsDisplay(m_display), m_window);
}

bool Window::CopySubBuffer(int32_t x, int32_t y, int32_t width, int32_t height) {
    // Looked up once, on the first call for any window, and shared by them all.
    static const auto copy = reinterpret_cast<CopySubBufferFunction>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    Glx glx(m_display, {});
    // The extension test stands last because it queries the display, which the test before it has
    // found not to be lost.
    if (m_noCopySubBuffer || !copy || Graphics::LostDisplays::Contains(m_display) ||
        !glx.HasExtension("GLX_MESA_copy_sub_buffer"))
        return false;
    copy(AsDisplay(m_display), m_window, x, y, width, height);
    return true;
}

// Turns the top-left y into GL's count from the bottom: with bufferHeight 100, y 10 and height 20,
// reading starts at GL row 70.
std::unique_ptr<Graphics::Image> ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height,
                                            int32_t bufferHeight) {
    auto image = std::make_unique<Graphics::Image>(width, height);
    // Image turns negative sides into 0, so this also keeps them from the size_t casts below.
    if (image->GetWidth() == 0 || image->GetHeight() == 0)
        return image;
    std::vector<uint32_t> rows(static_cast<size_t>(width) * static_cast<size_t>(height));
    // Pack settings belong to the context and may have been changed, so they are set here to match
    // rows, which has no padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    // BGRA bytes are 0xAARRGGBB words on a little-endian machine; GL counts rows from the bottom.
    glReadPixels(x, bufferHeight - y - height, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    uint32_t* pixels = image->WritablePixels();
    // Flips the rows: with height 20, image row 0 takes GL row 19.
    for (int32_t row = 0; row < height; ++row)
        std::copy_n(rows.data() + static_cast<size_t>(height - 1 - row) * width, width,
                    pixels + static_cast<size_t>(row) * width);
    return image;
}

} // namespace Platform::GL
