#include "Platform/Window/X11WindowSystem.h"

#include "Platform/Graphics/LostDisplays.h"
#include "Platform/Shell/HostName.h"
#include "Platform/Window/CursorGlyph.h"
#include "Platform/Window/Log.h"
#include "Platform/Window/WindowStyle.h"
#include "Platform/Window/X11ConnectionLoss.h"
#include "Platform/Window/X11Input.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <poll.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Platform::Window {

namespace {

enum AtomIndex {
    kWmProtocols,
    kWmDeleteWindow,
    kNetWmName,
    kUtf8String,
    kMotifWmHints,
    kNetWmIcon,
    kNetFrameExtents,
    kNetWorkArea,
    kNetWmState,
    kNetWmStateAbove,
    kNetWmStateModal,
    kNetActiveWindow,
    kClipboard,
    kNetWmWindowType,
    kNetWmWindowTypeSplash,
    kNetWmPid,
    kNetClientList,
    kWmState,
    kAtomCount
};

const char* const kAtomNames[kAtomCount] = {
    "WM_PROTOCOLS",        "WM_DELETE_WINDOW",    "_NET_WM_NAME",
    "UTF8_STRING",         "_MOTIF_WM_HINTS",     "_NET_WM_ICON",
    "_NET_FRAME_EXTENTS",  "_NET_WORKAREA",       "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL", "_NET_ACTIVE_WINDOW",
    "CLIPBOARD",           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_PID",         "_NET_CLIENT_LIST",    "WM_STATE"};

std::string Hex(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

// The log line of an X error.
std::string DescribeXError(Display* display, const XErrorEvent& error) {
    char text[160] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    char number[16];
    std::snprintf(number, sizeof number, "%d", error.request_code);
    char request[80] = "";
    XGetErrorDatabaseText(display, "XRequest", number, number, request, sizeof request);
    return std::string("X error ") + text + " (code " + std::to_string(error.error_code) + ") in request " +
           request + " (" + std::to_string(error.request_code) + "." + std::to_string(error.minor_code) +
           ") for resource " + Hex(error.resourceid);
}

int OnIOError(Display* display) {
    WriteLogLine(std::string("The connection to the X display \"") + DisplayString(display) +
                 "\" broke: nothing more is shown");
    return 0;
}

// Reads a property of 32-bit items of the type (cardinals, windows); empty when it is missing or of another
// kind.
std::vector<long> ReadItems(Display* display, ::Window window, Atom property, Atom kind, long count) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, count, False, kind, &type, &format, &items, &after,
                           &data) == Success &&
        data && type == kind && format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + items);
    if (data)
        XFree(data);
    return values;
}

// The root's child that the event tells was made, shown, or taken into a window manager's frame, unless it
// is one that no window manager manages; 0 for another event.
::Window ChildComing(const XEvent& event) {
    switch (event.type) {
    case CreateNotify:
        return event.xcreatewindow.override_redirect ? 0 : event.xcreatewindow.window;
    case MapNotify:
        return event.xmap.override_redirect ? 0 : event.xmap.window;
    case ReparentNotify:
        // Given back to the root, the window is no longer managed: it is going.
        return event.xreparent.override_redirect || event.xreparent.parent == event.xreparent.event
                   ? 0
                   : event.xreparent.window;
    default:
        return 0;
    }
}

} // namespace

struct X11WindowSystem::Connection {
    struct State {
        uint32_t style = 0;
        bool modal = false;
        bool focusWhenMapped = false;
        Rect client;
        SizeLimits limits;
        bool visible = false;
        bool mapped = false;
        bool minimized = false;
        // Shown again by the program while the window manager keeps it minimized (unmapped): its map brings
        // it back from there.
        bool restoring = false;
        bool focus = false;
        bool focusPending = false;
        bool topMost = false;
    };

    Display* display = nullptr;
    ::Window root = 0;
    Atom atoms[kAtomCount] = {};
    Rect desktop;
    std::map<::Window, State> windows;
    bool gone = false;
    unsigned long lastInputTime = 0;
    X11Input input;
    std::map<Shell::CursorHandle, Cursor> cursors;
    bool fixes = false;

    // Given up when another client destroyed one of the windows.
    bool givenUp = false;
    // The lines of the X errors read since the events were last translated.
    std::vector<std::string> errors;
    // BadWindow errors are expected while windows of other clients are looked at, which may go at any moment.
    bool probingOthers = false;
    // The server tells the process of a client of this machine (X Resource extension), as it does of ours.
    bool knowsProcesses = false;
    // The process groups of the dialogs that run (each led by the dialog's process), with the window that
    // owns each one's windows.
    std::map<long, ::Window> dialogOwners;

    explicit Connection(Display* opened) : display(opened) {
        const std::lock_guard lock(RegistryMutex());
        Registry().push_back(this);
    }
    ~Connection() {
        WriteErrors();
        {
            const std::lock_guard lock(RegistryMutex());
            std::erase(Registry(), this);
        }
        if (display && !gone)
            XCloseDisplay(display);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Every open connection, for the error handler, which Xlib keeps one of for the whole process. Never
    // destroyed: an error may still come while static objects go.
    static std::mutex& RegistryMutex() {
        static auto* const mutex = new std::mutex;
        return *mutex;
    }
    static std::vector<Connection*>& Registry() {
        static auto* const open = new std::vector<Connection*>;
        return *open;
    }

    // The program goes on after every X error. An error of a connection of ours waits until the events read
    // before it have been translated: a window of ours that another client destroyed tells of it first, and
    // the errors of requests still made about it are then of no concern. Errors arrive on the thread that
    // uses the connection.
    static int OnError(Display* display, XErrorEvent* error) {
        Connection* connection = nullptr;
        {
            const std::lock_guard lock(RegistryMutex());
            const auto found = std::find_if(Registry().begin(), Registry().end(),
                                            [&](const Connection* open) { return open->display == display; });
            connection = found == Registry().end() ? nullptr : *found;
        }
        if (!connection)
            WriteLogLine(DescribeXError(display, *error));
        else if (!connection->givenUp && !(connection->probingOthers && error->error_code == BadWindow))
            connection->errors.push_back(DescribeXError(display, *error));
        return 0;
    }

    void WriteErrors() {
        if (!givenUp) {
            for (const std::string& line : errors)
                WriteLogLine(line);
        }
        errors.clear();
    }

    // Another client destroyed one of the windows (ours are forgotten before they are destroyed): the
    // connection is given up as a broken one is. Nothing is drawn on the window or asked of it again, nor of
    // the connection, and the loop ends; what the program still runs finishes without a window.
    void GiveUp(::Window window) {
        gone = true;
        givenUp = true;
        Graphics::LostDisplays::Add(display);
        WriteLogLine("X window " + Hex(window) + " was destroyed by another X client: nothing more is shown");
    }

    State* Find(WindowId window) {
        const auto found = windows.find(window);
        return gone || found == windows.end() ? nullptr : &found->second;
    }

    void SetSizeHints(::Window window, const State& state) {
        XSizeHints hints{};
        // Static gravity: a window's position is its client area's, whatever frame the window manager adds.
        hints.flags = PPosition | USPosition | PSize | USSize | PWinGravity;
        hints.x = state.client.x;
        hints.y = state.client.y;
        hints.width = state.client.width;
        hints.height = state.client.height;
        hints.win_gravity = StaticGravity;
        if (!IsResizable(state.style)) {
            hints.flags |= PMinSize | PMaxSize;
            hints.min_width = hints.max_width = state.client.width;
            hints.min_height = hints.max_height = state.client.height;
        } else {
            const SizeLimits& limits = state.limits;
            hints.flags |= PMinSize;
            hints.min_width = std::max(limits.minWidth, 1);
            hints.min_height = std::max(limits.minHeight, 1);
            if (limits.maxWidth > 0 || limits.maxHeight > 0) {
                // The hint limits both axes: one without a limit gets the largest size X knows.
                constexpr int kLargest = 32767;
                hints.flags |= PMaxSize;
                hints.max_width = limits.maxWidth > 0 ? std::max(limits.maxWidth, hints.min_width) : kLargest;
                hints.max_height =
                    limits.maxHeight > 0 ? std::max(limits.maxHeight, hints.min_height) : kLargest;
            }
        }
        XSetWMNormalHints(display, window, &hints);
    }

    void SetStateList(::Window window, const State& state) {
        std::vector<Atom> list;
        if (state.modal)
            list.push_back(atoms[kNetWmStateModal]);
        if (state.topMost)
            list.push_back(atoms[kNetWmStateAbove]);
        XChangeProperty(display, window, atoms[kNetWmState], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
    }

    void SendToRoot(::Window window, Atom type, long a, long b, long c, long d) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = a;
        event.xclient.data.l[1] = b;
        event.xclient.data.l[2] = c;
        event.xclient.data.l[3] = d;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    void TakeFocus(::Window window, State& state) {
        state.focusPending = false;
        XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }

    std::vector<::Window> TopLevelWindows();
    pid_t ClientProcess(XID resource);
    bool NamesProcessHere(::Window window, long process);
    bool IsOfProcessGroup(::Window window, long group);
    void OwnIfOfDialog(::Window window);
    bool BringProcessBack(long process);
    void Translate(XEvent& event, std::deque<Event>& events);
    void TranslateConfigure(const XConfigureEvent& configure, State& state, std::deque<Event>& events);
};

// The top-level windows of the clients, those the window manager lists (in its order) or without one the
// root's children (lowest first).
std::vector<::Window> X11WindowSystem::Connection::TopLevelWindows() {
    std::vector<long> clients = ReadItems(display, root, atoms[kNetClientList], XA_WINDOW, 4096);
    if (!clients.empty())
        return {clients.begin(), clients.end()};
    ::Window rootReturn = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::vector<::Window> windows;
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) && children)
        windows.assign(children, children + count);
    if (children)
        XFree(children);
    return windows;
}

// The process of the client that made the resource, as the server knows it; -1 when it does not.
pid_t X11WindowSystem::Connection::ClientProcess(XID resource) {
    XResClientIdSpec wanted{resource, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    pid_t process = -1;
    if (XResQueryClientIds(display, 1, &wanted, &count, &ids) == Success) {
        for (long index = 0; index < count && process <= 0; ++index)
            process = XResGetClientPid(&ids[index]);
    }
    if (ids)
        XResClientIdsDestroy(count, ids);
    return process;
}

// Whether the window names the process as its own (_NET_WM_PID), which means this machine's process only
// where the window says it comes from here.
bool X11WindowSystem::Connection::NamesProcessHere(::Window window, long process) {
    const std::vector<long> pid = ReadItems(display, window, atoms[kNetWmPid], XA_CARDINAL, 1);
    if (pid.empty() || pid[0] != process)
        return false;
    const std::string host = Shell::HostName();
    XTextProperty machine{};
    const bool here = !host.empty() && XGetWMClientMachine(display, window, &machine) && machine.value &&
                      machine.format == 8 &&
                      std::string(reinterpret_cast<const char*>(machine.value), machine.nitems) == host;
    if (machine.value)
        XFree(machine.value);
    return here;
}

// Whether a process of the group (a dialog leads its own, so that a window of a program it runs counts)
// made the window: by the client's process that the server knows, whatever the window says, or else by the
// process that the window names.
bool X11WindowSystem::Connection::IsOfProcessGroup(::Window window, long group) {
    if (knowsProcesses) {
        const pid_t process = ClientProcess(window);
        if (process > 0 && (process == group || getpgid(process) == group))
            return true;
    }
    return NamesProcessHere(window, group);
}

// A window of a dialog that runs is marked as its owner's (WM_TRANSIENT_FOR), as a modal dialog is owned:
// the window manager keeps it above the owner, whatever the dialog program asked for.
void X11WindowSystem::Connection::OwnIfOfDialog(::Window window) {
    probingOthers = true;
    for (const auto& [group, owner] : dialogOwners) {
        if (!gone && IsOfProcessGroup(window, group)) {
            XSetTransientForHint(display, window, owner);
            // The window may be gone meanwhile: its error comes while this still probes.
            XSync(display, False);
            break;
        }
    }
    probingOthers = false;
}

// Raises the top-level windows of the process group and asks the window manager to activate the last: those
// shown, and those the window manager keeps unmapped for the user (minimized, or hidden to show the
// desktop), whose WM_STATE says normal or iconic. These are mapped first: by ICCCM a client leaves the
// iconic state by mapping its window, which a window manager takes as its request to show it again. False
// when the group has no such window.
bool X11WindowSystem::Connection::BringProcessBack(long process) {
    ::Window last = 0;
    probingOthers = true;
    for (const ::Window window : TopLevelWindows()) {
        if (gone)
            break;
        XWindowAttributes attributes{};
        if (!IsOfProcessGroup(window, process) || !XGetWindowAttributes(display, window, &attributes))
            continue;
        if (attributes.map_state != IsViewable) {
            const std::vector<long> state = ReadItems(display, window, atoms[kWmState], atoms[kWmState], 1);
            if (state.empty() || (state[0] != NormalState && state[0] != IconicState))
                continue;
            XMapWindow(display, window);
        }
        XRaiseWindow(display, window);
        last = window;
    }
    // Source 2: a request the user made (through the second start of the program).
    if (last && !gone)
        SendToRoot(last, atoms[kNetActiveWindow], 2, CurrentTime, 0, 0);
    if (!gone)
        XSync(display, False);
    probingOthers = false;
    return last != 0 && !gone;
}

void X11WindowSystem::Connection::Translate(XEvent& event, std::deque<Event>& events) {
    if (event.type == ConfigureNotify && event.xconfigure.window == root) {
        const Rect size{0, 0, event.xconfigure.width, event.xconfigure.height};
        if (size == desktop)
            return;
        desktop = size;
        const int depth = DefaultDepth(display, DefaultScreen(display));
        for (const auto& entry : windows)
            events.push_back({{entry.first, WM_DISPLAYCHANGE, static_cast<uint64_t>(depth),
                               MakeLParam(size.width, size.height)},
                              {}});
        return;
    }
    // While dialogs run the root's children are watched: a dialog's window is owned before the window manager
    // shows it, and again once shown, whatever its program set meanwhile.
    if (event.xany.window == root) {
        if (const ::Window child = ChildComing(event))
            OwnIfOfDialog(child);
        return;
    }
    const auto found = windows.find(event.xany.window);
    if (found == windows.end())
        return;
    const WindowId id = found->first;
    State& state = found->second;
    switch (event.type) {
    case Expose:
        events.push_back({{id, WM_PAINT, 0, 0},
                          {event.xexpose.x, event.xexpose.y, event.xexpose.width, event.xexpose.height}});
        break;
    case ConfigureNotify:
        TranslateConfigure(event.xconfigure, state, events);
        break;
    case MapNotify: {
        // A window brought back from minimized, by the window manager or by the program, gets the focus from
        // the window manager, which may go to a dialog above the window instead: taking it here would race
        // that. Whoever wants it for the window asks for it (SetFocus).
        const bool wasMinimized = std::exchange(state.minimized, false);
        const bool restored = std::exchange(state.restoring, false) || wasMinimized;
        state.mapped = true;
        if ((state.focusWhenMapped && !restored) || state.focusPending)
            TakeFocus(id, state);
        break;
    }
    case UnmapNotify:
        state.mapped = false;
        // Unmapped while meant to be shown: the window manager iconified it.
        state.minimized = state.visible;
        break;
    case FocusIn:
    case FocusOut:
        if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior ||
            event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab)
            break;
        state.focus = event.type == FocusIn;
        // Keys released while another window had the focus never came here: the key states are read again.
        events.push_back({{id, state.focus ? WM_SETFOCUS : WM_KILLFOCUS, 0, 0},
                          {},
                          state.focus ? input.RefreshKeys(id) : std::vector<KeyChange>{}});
        break;
    case ButtonPress:
        lastInputTime = event.xbutton.time;
        // A click activates a window, as on Windows; without a window manager nobody else would give it the
        // focus, and input to an inactive window is dropped.
        if (event.xbutton.button <= Button3 && !state.focus) {
            TakeFocus(id, state);
            state.focus = true;
        }
        input.Translate(event, id, state.client, events);
        break;
    case ButtonRelease:
    case KeyPress:
    case KeyRelease:
        // Buttons and keys share the time's place in their events.
        lastInputTime = event.type == ButtonRelease ? event.xbutton.time : event.xkey.time;
        input.Translate(event, id, state.client, events);
        break;
    case LeaveNotify:
        input.Translate(event, id, state.client, events);
        break;
    case ClientMessage:
        if (event.xclient.message_type == atoms[kWmProtocols] && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == atoms[kWmDeleteWindow])
            events.push_back({{id, WM_SYSCOMMAND, SC_CLOSE, 0}, {}});
        break;
    case MotionNotify: {
        const unsigned mask = event.xmotion.state;
        uint64_t flags = 0;
        flags |= (mask & Button1Mask) ? MK_LBUTTON : 0;
        flags |= (mask & Button2Mask) ? MK_MBUTTON : 0;
        flags |= (mask & Button3Mask) ? MK_RBUTTON : 0;
        flags |= (mask & ShiftMask) ? MK_SHIFT : 0;
        flags |= (mask & ControlMask) ? MK_CONTROL : 0;
        events.push_back({{id, WM_MOUSEMOVE, flags, MakeLParam(event.xmotion.x, event.xmotion.y)}, {}});
        break;
    }
    case DestroyNotify:
        GiveUp(id);
        break;
    case SelectionClear:
        if (event.xselectionclear.selection == atoms[kClipboard])
            events.push_back({{id, WM_DESTROYCLIPBOARD, 0, 0}, {}});
        break;
    default:
        break;
    }
}

void X11WindowSystem::Connection::TranslateConfigure(const XConfigureEvent& configure, State& state,
                                                     std::deque<Event>& events) {
    const WindowId id = configure.window;
    if (configure.width != state.client.width || configure.height != state.client.height) {
        state.client.width = configure.width;
        state.client.height = configure.height;
        events.push_back({{id, WM_SIZE, SIZE_RESTORED, MakeLParam(configure.width, configure.height)}, {}});
    }
    // A real configuration is relative to the parent, which a window manager's frame may be; a synthetic one
    // (from the window manager) is in root coordinates already.
    Point origin{configure.x, configure.y};
    if (!configure.send_event) {
        ::Window child = 0;
        XTranslateCoordinates(display, configure.window, root, 0, 0, &origin.x, &origin.y, &child);
    }
    if (origin.x != state.client.x || origin.y != state.client.y) {
        state.client.x = origin.x;
        state.client.y = origin.y;
        events.push_back({{id, WM_MOVE, 0, MakeLParam(origin.x, origin.y)}, {}});
    }
}

X11WindowSystem::X11WindowSystem(std::string displayName) : m_displayName(std::move(displayName)) {}

X11WindowSystem::~X11WindowSystem() = default;

X11WindowSystem::Connection* X11WindowSystem::Open() {
    if (m_connection)
        return Live();
    const char* name = m_displayName.empty() ? nullptr : m_displayName.c_str();
    Display* display = XOpenDisplay(name);
    if (!display) {
        const char* shown = name ? name : std::getenv("DISPLAY");
        WriteLogLine(std::string("No window: the X display \"") + (shown ? shown : "") +
                     "\" cannot be opened" + (shown ? "" : " (DISPLAY is not set)"));
        return nullptr;
    }
    XSetErrorHandler(Connection::OnError);
    XSetIOErrorHandler(OnIOError);
    m_connection = std::make_unique<Connection>(display);
    Connection& x = *m_connection;
    WatchForConnectionLoss(display, x.gone);
    x.root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    x.desktop = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
    XInternAtoms(display, const_cast<char**>(kAtomNames), kAtomCount, False, x.atoms);
    x.input.Open(display);
    // The cursor is hidden and named through XFixes, which wants to hear the client's version first.
    int fixesEvent = 0;
    int fixesError = 0;
    int fixesMajor = 4;
    int fixesMinor = 0;
    x.fixes = XFixesQueryExtension(display, &fixesEvent, &fixesError) &&
              XFixesQueryVersion(display, &fixesMajor, &fixesMinor) && fixesMajor >= 4;
    // The server tells the processes of this machine's clients alone, and not across a forwarded connection
    // or from another process namespace: it must tell this one's own.
    int resEvent = 0;
    int resError = 0;
    int resMajor = 0;
    int resMinor = 0;
    x.knowsProcesses = XResQueryExtension(display, &resEvent, &resError) &&
                       XResQueryVersion(display, &resMajor, &resMinor) &&
                       (resMajor > 1 || (resMajor == 1 && resMinor >= 2)) &&
                       x.ClientProcess(XAllocID(display)) == getpid();
    // The root's own configuration tells a change of the screen size.
    XSelectInput(display, x.root, StructureNotifyMask);
    return Live();
}

X11WindowSystem::Connection* X11WindowSystem::Live() const {
    return m_connection && !m_connection->gone ? m_connection.get() : nullptr;
}

WindowId X11WindowSystem::CreateWindow(const WindowDescription& description) {
    Connection* x = Open();
    if (!x)
        return 0;
    Connection::State state;
    state.style = description.style;
    state.modal = description.modal;
    state.focusWhenMapped = description.focusWhenMapped;
    state.client = {description.client.x, description.client.y, std::max(description.client.width, 1),
                    std::max(description.client.height, 1)};

    XSetWindowAttributes attributes{};
    // No background: the server does not clear exposed areas, the window paints them.
    attributes.background_pixmap = None;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = ExposureMask | StructureNotifyMask | FocusChangeMask | PointerMotionMask |
                            KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            LeaveWindowMask;
    const ::Window window = XCreateWindow(
        x->display, x->root, state.client.x, state.client.y, static_cast<unsigned>(state.client.width),
        static_cast<unsigned>(state.client.height), 0, CopyFromParent, InputOutput, CopyFromParent,
        CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
    if (!window || x->gone)
        return 0;
    x->windows[window] = state;

    std::string className = description.className;
    XClassHint classHint{className.data(), className.data()};
    XSetClassHint(x->display, window, &classHint);
    Atom deleteWindow = x->atoms[kWmDeleteWindow];
    XSetWMProtocols(x->display, window, &deleteWindow, 1);
    XWMHints wmHints{};
    wmHints.flags = InputHint | StateHint;
    wmHints.input = description.splash ? False : True;
    wmHints.initial_state = NormalState;
    XSetWMHints(x->display, window, &wmHints);
    x->SetSizeHints(window, state);
    MotifHints motif = MotifHintsForStyle(description.style);
    if (description.splash) {
        motif.decorations = 0;
        Atom type = x->atoms[kNetWmWindowTypeSplash];
        XChangeProperty(x->display, window, x->atoms[kNetWmWindowType], XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&type), 1);
    }
    long motifWords[5] = {motif.flags, motif.functions, motif.decorations, 0, 0};
    XChangeProperty(x->display, window, x->atoms[kMotifWmHints], x->atoms[kMotifWmHints], 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motifWords), 5);
    if (description.owner)
        XSetTransientForHint(x->display, window, description.owner);
    if (description.modal)
        x->SetStateList(window, state);
    SetTitle(window, description.title);
    return window;
}

void X11WindowSystem::DestroyWindow(WindowId window) {
    Connection* x = Live();
    if (!x)
        return;
    if (!x->windows.erase(window)) {
        WriteLogLine("X window " + Hex(window) + " is destroyed already: not destroyed again");
        return;
    }
    XDestroyWindow(x->display, window);
}

void X11WindowSystem::SetTitle(WindowId window, const std::string& title) {
    Connection* x = Live();
    if (!x || !x->Find(window))
        return;
    XChangeProperty(x->display, window, x->atoms[kNetWmName], x->atoms[kUtf8String], 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XStoreName(x->display, window, title.c_str());
}

void X11WindowSystem::SetIcons(WindowId window, std::span<const Graphics::Image* const> icons) {
    Connection* x = Live();
    if (!x || !x->Find(window))
        return;
    // Width, height, then the straight ARGB pixels, one 32-bit item (a long) each.
    std::vector<long> words;
    for (const Graphics::Image* icon : icons) {
        words.push_back(icon->GetWidth());
        words.push_back(icon->GetHeight());
        const uint32_t* pixels = icon->GetPixels();
        words.insert(words.end(), pixels, pixels + static_cast<size_t>(icon->GetWidth()) * icon->GetHeight());
    }
    XChangeProperty(x->display, window, x->atoms[kNetWmIcon], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(words.data()), static_cast<int>(words.size()));
}

bool X11WindowSystem::Show(WindowId window, int command) {
    Connection* x = Live();
    Connection::State* state = x ? x->Find(window) : nullptr;
    if (!state)
        return false;
    const bool wasVisible = state->visible;
    if (command == SW_HIDE) {
        state->visible = false;
        XUnmapWindow(x->display, window);
    } else if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED || command == SW_SHOWMINNOACTIVE) {
        state->visible = true;
        state->minimized = true;
        XIconifyWindow(x->display, window, DefaultScreen(x->display));
    } else {
        state->visible = true;
        // The window manager still keeps it minimized until the map reaches it.
        state->restoring = state->restoring || (state->minimized && !state->mapped);
        state->minimized = false;
        XMapWindow(x->display, window);
    }
    return wasVisible;
}

bool X11WindowSystem::IsVisible(WindowId window) const {
    Connection* x = Live();
    const Connection::State* state = x ? x->Find(window) : nullptr;
    return state && state->visible;
}

bool X11WindowSystem::IsMinimized(WindowId window) const {
    Connection* x = Live();
    const Connection::State* state = x ? x->Find(window) : nullptr;
    return state && state->minimized;
}

void X11WindowSystem::SetClientArea(WindowId window, const Rect& client) {
    Connection* x = Live();
    Connection::State* state = x ? x->Find(window) : nullptr;
    if (!state)
        return;
    // The area kept is what the server's configuration tells (with WM_MOVE and WM_SIZE), not what was asked.
    Connection::State asked = *state;
    asked.client = {client.x, client.y, std::max(client.width, 1), std::max(client.height, 1)};
    // A window of fixed size would be held at its old size by its own hints.
    if (asked.client.width != state->client.width || asked.client.height != state->client.height)
        x->SetSizeHints(window, asked);
    XMoveResizeWindow(x->display, window, asked.client.x, asked.client.y,
                      static_cast<unsigned>(asked.client.width), static_cast<unsigned>(asked.client.height));
}

void X11WindowSystem::SetSizeLimits(WindowId window, const SizeLimits& limits) {
    Connection* x = Live();
    Connection::State* state = x ? x->Find(window) : nullptr;
    if (!state)
        return;
    state->limits = limits;
    if (IsResizable(state->style))
        x->SetSizeHints(window, *state);
}

Rect X11WindowSystem::GetClientArea(WindowId window) const {
    Connection* x = Live();
    const Connection::State* state = x ? x->Find(window) : nullptr;
    return state ? state->client : Rect{};
}

FrameExtents X11WindowSystem::GetFrameExtents(WindowId window) {
    Connection* x = Live();
    if (!x || !x->Find(window))
        return {};
    const std::vector<long> extents =
        ReadItems(x->display, window, x->atoms[kNetFrameExtents], XA_CARDINAL, 4);
    if (extents.size() < 4)
        return {};
    return {static_cast<int32_t>(extents[0]), static_cast<int32_t>(extents[1]),
            static_cast<int32_t>(extents[2]), static_cast<int32_t>(extents[3])};
}

void X11WindowSystem::BringToTop(WindowId window) {
    Connection* x = Live();
    if (!x || !x->Find(window))
        return;
    XRaiseWindow(x->display, window);
    // Source 2: a request the user made (through the second start of the program).
    x->SendToRoot(window, x->atoms[kNetActiveWindow], 2, CurrentTime, 0, 0);
}

bool X11WindowSystem::BringProcessToTop(int process) {
    Connection* x = Live();
    return x && process > 0 && x->BringProcessBack(process);
}

void X11WindowSystem::SetDialogOwner(int process, WindowId owner) {
    Connection* x = Live();
    if (!x || process <= 0)
        return;
    if (x->Find(owner))
        x->dialogOwners[process] = owner;
    else
        x->dialogOwners.erase(process);
    // The root's children are watched only while dialogs run: every other window's moves would come here too.
    XSelectInput(x->display, x->root,
                 StructureNotifyMask | (x->dialogOwners.empty() ? NoEventMask : SubstructureNotifyMask));
    // Those it made already; those it makes from now on are told by the root's events.
    if (x->Find(owner)) {
        for (const ::Window window : x->TopLevelWindows())
            x->OwnIfOfDialog(window);
    }
}

void X11WindowSystem::SetTopMost(WindowId window, bool topMost) {
    Connection* x = Live();
    Connection::State* state = x ? x->Find(window) : nullptr;
    if (!state)
        return;
    state->topMost = topMost;
    // A mapped window's state belongs to the window manager: it is asked; an unmapped one's is set directly.
    if (state->mapped)
        x->SendToRoot(window, x->atoms[kNetWmState], topMost ? 1 : 0,
                      static_cast<long>(x->atoms[kNetWmStateAbove]), 0, 1);
    else
        x->SetStateList(window, *state);
}

void X11WindowSystem::SetFocus(WindowId window) {
    Connection* x = Live();
    Connection::State* state = x ? x->Find(window) : nullptr;
    if (!state)
        return;
    // The server refuses the focus to a window that is not viewable: it is given once the window is mapped.
    if (state->mapped)
        x->TakeFocus(window, *state);
    else
        state->focusPending = true;
}

bool X11WindowSystem::HasFocus(WindowId window) const {
    Connection* x = Live();
    const Connection::State* state = x ? x->Find(window) : nullptr;
    return state && state->focus;
}

DrawingTarget X11WindowSystem::GetDrawingTarget(WindowId window) const {
    Connection* x = Live();
    if (!x || !x->Find(window))
        return {};
    return {x->display, window, DefaultVisual(x->display, DefaultScreen(x->display))};
}

void X11WindowSystem::DefineCursor(WindowId window, Shell::CursorHandle cursor) {
    Connection* x = Live();
    if (!x || !x->Find(window))
        return;
    const std::optional<CursorGlyph> glyph = CursorGlyphFor(cursor);
    if (!glyph) {
        XUndefineCursor(x->display, window);
    } else {
        Cursor& made = x->cursors[cursor];
        if (!made) {
            made = XCreateFontCursor(x->display, glyph->shape);
            if (x->fixes)
                XFixesSetCursorName(x->display, made, glyph->name);
        }
        XDefineCursor(x->display, window, made);
    }
    // Shown at once: the busy cursor must be up before the UI thread blocks.
    XFlush(x->display);
}

void X11WindowSystem::SetPointerShown(bool shown) {
    Connection* x = Live();
    if (!x || !x->fixes)
        return;
    if (shown)
        XFixesShowCursor(x->display, x->root);
    else
        XFixesHideCursor(x->display, x->root);
    XFlush(x->display);
}

bool X11WindowSystem::WarpPointer(Point point) {
    Connection* x = Live();
    if (!x)
        return false;
    XWarpPointer(x->display, None, x->root, 0, 0, 0, 0, point.x, point.y);
    XFlush(x->display);
    return true;
}

std::optional<Point> X11WindowSystem::QueryPointer() {
    Connection* x = Live();
    if (!x)
        return std::nullopt;
    ::Window rootReturn = 0;
    ::Window child = 0;
    Point point;
    Point inWindow;
    unsigned mask = 0;
    if (!XQueryPointer(x->display, x->root, &rootReturn, &child, &point.x, &point.y, &inWindow.x, &inWindow.y,
                       &mask))
        return std::nullopt;
    return point;
}

Rect X11WindowSystem::GetDesktopArea() {
    Connection* x = Open();
    return x ? x->desktop : Rect{};
}

Rect X11WindowSystem::GetWorkArea() {
    Connection* x = Open();
    if (!x)
        return {};
    const std::vector<long> area = ReadItems(x->display, x->root, x->atoms[kNetWorkArea], XA_CARDINAL, 4);
    if (area.size() < 4 || area[2] <= 0 || area[3] <= 0)
        return x->desktop;
    return {static_cast<int32_t>(area[0]), static_cast<int32_t>(area[1]), static_cast<int32_t>(area[2]),
            static_cast<int32_t>(area[3])};
}

void* X11WindowSystem::GetOpenDisplay() const {
    Connection* x = Live();
    return x ? x->display : nullptr;
}

uint32_t X11WindowSystem::GetLastInputTime() const {
    return m_connection ? static_cast<uint32_t>(m_connection->lastInputTime) : 0;
}

bool X11WindowSystem::IsGone() const {
    return m_connection && m_connection->gone;
}

uint32_t X11WindowSystem::Now() const {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000 +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000);
}

void X11WindowSystem::Flush() {
    if (Connection* x = Live())
        XFlush(x->display);
}

void X11WindowSystem::TakeEvents(std::deque<Event>& events) {
    Connection* x = Live();
    if (!x)
        return;
    XFlush(x->display);
    // Reads what the connection holds without waiting (events that came with a reply as well, which the
    // socket no longer shows); a broken connection is found here.
    while (!x->gone && XEventsQueued(x->display, QueuedAfterReading) > 0) {
        XEvent event;
        XNextEvent(x->display, &event);
        if (!m_eventFilter || !m_eventFilter(&event))
            x->Translate(event, events);
    }
    x->WriteErrors();
}

void X11WindowSystem::Wait(int32_t timeout, std::span<pollfd> descriptors) {
    std::vector<pollfd> all(descriptors.begin(), descriptors.end());
    all.push_back({m_wake.GetDescriptor(), POLLIN, 0});
    if (Connection* x = Live()) {
        XFlush(x->display);
        if (!x->gone)
            all.push_back({ConnectionNumber(x->display), POLLIN, 0});
        // A round trip, or a flush that had to wait for the server, may have read events off the socket into
        // Xlib's queue, where polling the socket would not see them: they end the wait at once.
        if (!x->gone && XEventsQueued(x->display, QueuedAlready) > 0)
            timeout = 0;
    }
    if (poll(all.data(), all.size(), timeout) > 0)
        std::copy_n(all.begin(), descriptors.size(), descriptors.begin());
    m_wake.Take();
}

} // namespace Platform::Window
