#pragma once

#include "Platform/Graphics/Image.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
// What a test does to the program's windows from a connection of its own. Xlib's macros (None, Status, Bool)
// would break the test framework's headers: this goes after them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace TestSupport {

// The program's windows may go at any moment: while this lives, an error of a request about one is no
// reason for Xlib to end the test (the request's result tells). The handler before comes back after.
class WindowsMayGo {
public:
    explicit WindowsMayGo(Display* display) : m_display(display), m_before(XSetErrorHandler(Ignore)) {}
    ~WindowsMayGo() {
        XSync(m_display, False);
        XSetErrorHandler(m_before);
    }
    WindowsMayGo(const WindowsMayGo&) = delete;
    WindowsMayGo& operator=(const WindowsMayGo&) = delete;

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }

    Display* m_display;
    XErrorHandler m_before;
};

// The colour (0xRRGGBB) of a pixel of an image read from a window, whatever the window's depth: each channel
// of the pixel, by the masks of the window's visual, widened or narrowed to 8 bits.
inline uint32_t ImageColour(XImage* image, int x, int y) {
    const unsigned long pixel = XGetPixel(image, x, y);
    // A visual of colour maps has no masks: its pixel is an index, given as it is.
    if (!image->red_mask || !image->green_mask || !image->blue_mask)
        return static_cast<uint32_t>(pixel) & 0xFFFFFF;
    uint32_t colour = 0;
    for (const unsigned long mask : {image->red_mask, image->green_mask, image->blue_mask}) {
        const unsigned long maximum = mask >> std::countr_zero(mask);
        const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
        colour = colour << 8 | static_cast<uint32_t>((value * 255 + maximum / 2) / maximum);
    }
    return colour;
}

// The pixel value of a colour (0xRRGGBB) on the display's screen, for drawing on its windows.
inline unsigned long ScreenPixel(Display* display, uint32_t rgb) {
    XColor colour{};
    colour.red = static_cast<unsigned short>((rgb >> 16 & 0xFF) * 257);
    colour.green = static_cast<unsigned short>((rgb >> 8 & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour);
    return colour.pixel;
}

// The colour (0xRRGGBB) of a window's pixel as the X server has it; 0xDEAD when it cannot be read.
inline uint32_t WindowPixel(Display* display, ::Window window, int x, int y) {
    const WindowsMayGo mayGo(display);
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    const uint32_t pixel = image ? ImageColour(image, 0, 0) : 0xDEAD;
    if (image)
        XDestroyImage(image);
    return pixel;
}

// An area of the window as the X server has it, opaque; null when it cannot be read.
inline std::unique_ptr<Platform::Graphics::Image> WindowPicture(Display* display, ::Window window, int x,
                                                                int y, int width, int height) {
    const WindowsMayGo mayGo(display);
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return nullptr;
    auto picture = std::make_unique<Platform::Graphics::Image>(width, height);
    uint32_t* pixels = picture->WritablePixels();
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels[row * width + column] = 0xFF000000u | ImageColour(image, column, row);
    XDestroyImage(image);
    return picture;
}

// The shown top-level window of that title; 0 while there is none.
inline ::Window FindShownWindow(Display* display, const std::string& title) {
    const WindowsMayGo mayGo(display);
    ::Window root = 0, parent = 0, found = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    for (unsigned index = 0; index < count && found == 0; ++index) {
        char* name = nullptr;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[index], &attributes))
            continue;
        if (XFetchName(display, children[index], &name) && name) {
            if (title == name && attributes.map_state == IsViewable)
                found = children[index];
            XFree(name);
        }
    }
    if (children)
        XFree(children);
    return found;
}

// Whether the window is mapped with all its ancestors, so that the server shows it.
inline bool IsShown(Display* display, ::Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Whether the first top-level window lies above the second in the root's stacking order.
inline bool IsAbove(Display* display, ::Window upper, ::Window lower) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
    int upperAt = -1;
    int lowerAt = -1;
    for (unsigned index = 0; index < count; ++index) {
        if (children[index] == upper)
            upperAt = static_cast<int>(index);
        if (children[index] == lower)
            lowerAt = static_cast<int>(index);
    }
    if (children)
        XFree(children);
    return lowerAt >= 0 && upperAt > lowerAt;
}

// A window for the process, as its toolkit would make one: it names the process and the machine (null: no
// machine), shown on top or not.
inline ::Window MakeWindowOfProcess(Display* display, long process, const char* machine, bool shown) {
    const ::Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 20, 20, 300, 200, 0, 0, 0);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&process), 1);
    char* names[] = {const_cast<char*>(machine)};
    XTextProperty text{};
    if (machine && XStringListToTextProperty(names, 1, &text)) {
        XSetWMClientMachine(display, window, &text);
        XFree(text.value);
    }
    if (shown)
        XMapRaised(display, window);
    XSync(display, False);
    return window;
}

// Leaves the window as a window manager leaves one it minimized (IconicState) or let go (WithdrawnState):
// unmapped, with the state in its WM_STATE.
inline void SetWindowManagerState(Display* display, ::Window window, long state) {
    XUnmapWindow(display, window);
    // The state and the icon window, none.
    long words[2] = {state, 0};
    const Atom type = XInternAtom(display, "WM_STATE", False);
    XChangeProperty(display, window, type, type, 32, PropModeReplace, reinterpret_cast<unsigned char*>(words),
                    2);
    XSync(display, False);
}

// Closes the window as a window manager does: WM_DELETE_WINDOW of WM_PROTOCOLS, sent to its owner.
inline void SendWindowClose(Display* display, ::Window window) {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, window, False, NoEventMask, &close);
    XFlush(display);
}

} // namespace TestSupport
