#include "Platform/Window/X11Clipboard.h"

#include "Platform/Window/Log.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <poll.h>
#include <vector>

namespace Platform::Window {

namespace {

using Clock = std::chrono::steady_clock;

// How long an owner, a clipboard manager or the server may take to answer.
constexpr auto kPatience = std::chrono::seconds(1);
// How long another owner may take to hand over one answer whole, however it trickles it in pieces (INCR):
// a paste holds the program meanwhile.
constexpr auto kTransferLimit = std::chrono::seconds(5);
// The most text read from another owner in pieces (INCR).
constexpr size_t kIncrementalLimit = 16u << 20;

enum AtomIndex {
    kClipboard,
    kTargets,
    kTimestamp,
    kUtf8String,
    kTextPlainUtf8,
    kIncr,
    kObjectTarget,
    kTransfer,
    kTimeProbe,
    kClipboardManager,
    kSaveTargets,
    kAtomCount
};

const char* const kAtomNames[kAtomCount] = {"CLIPBOARD",
                                            "TARGETS",
                                            "TIMESTAMP",
                                            "UTF8_STRING",
                                            "text/plain;charset=utf-8",
                                            "INCR",
                                            "_FLASHWELL_CLIPBOARD_OBJECT",
                                            "_FLASHWELL_CLIPBOARD_TRANSFER",
                                            "_FLASHWELL_CLIPBOARD_TIME",
                                            "CLIPBOARD_MANAGER",
                                            "SAVE_TARGETS"};

// Takes the first queued (or arriving) event that the predicate picks, leaving the others queued.
template <class Predicate>
bool TakeEvent(Display* display, XEvent& event, Predicate& pick) {
    const auto check = [](Display*, XEvent* candidate, XPointer predicate) -> Bool {
        return (*reinterpret_cast<Predicate*>(predicate))(*candidate) ? True : False;
    };
    return XCheckIfEvent(display, &event, check, reinterpret_cast<XPointer>(&pick));
}

// Server times wrap after 49 days.
bool TimeBefore(Time a, Time b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)) < 0;
}

} // namespace

struct X11Clipboard::Selection {
    Display* display = nullptr;
    ::Window window = 0;
    Atom atoms[kAtomCount] = {};
    int fixesEventBase = -1;

    // What the program owns: the owner window, since when, and what it serves.
    bool owning = false;
    ::Window owner = 0;
    Time acquired = 0;
    std::optional<std::string> utf8;
    std::optional<std::string> latin1;
    bool marker = false;

    uint32_t sequence = 1;
    bool open = false;
    ::Window openFor = 0;
    // Another owner's targets, asked once for each sequence number; unanswered when it did not reply.
    uint32_t targetsFor = 0;
    bool targetsAnswered = false;
    std::vector<Atom> targets;

    ~Selection() {
        if (display && window)
            XDestroyWindow(display, window);
    }

    bool IsOurs(::Window window) const { return window != 0 && (window == owner || window == this->window); }

    // Whether the server still names the program's owner window: events queued before its last write
    // tell of owners that have gone since.
    bool StillOwning() const { return owning && XGetSelectionOwner(display, atoms[kClipboard]) == owner; }

    void Drop() {
        owning = false;
        utf8.reset();
        latin1.reset();
        marker = false;
    }

    // Waits for an event the predicate picks, answering requests to the program meanwhile; every other
    // event stays queued for the loop. False when the patience or the limit ran out first.
    template <class Predicate>
    bool WaitFor(Predicate pick, XEvent& found, Clock::time_point limit = Clock::time_point::max()) {
        const auto deadline = std::min(Clock::now() + kPatience, limit);
        auto isRequest = [this](const XEvent& event) {
            return event.type == SelectionRequest && IsOurs(event.xselectionrequest.owner);
        };
        for (;;) {
            XEvent request;
            while (TakeEvent(display, request, isRequest))
                Serve(request.xselectionrequest);
            if (TakeEvent(display, found, pick))
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()) + 1);
        }
    }

    // A real server time: that of a zero-length change of a property of the clipboard's window.
    std::optional<Time> ServerTime() {
        XChangeProperty(display, window, atoms[kTimeProbe], XA_INTEGER, 8, PropModeAppend, nullptr, 0);
        XEvent event;
        const Atom probe = atoms[kTimeProbe];
        const ::Window own = window;
        if (!WaitFor(
                [own, probe](const XEvent& e) {
                    return e.type == PropertyNotify && e.xproperty.window == own && e.xproperty.atom == probe;
                },
                event)) {
            WriteLogLine("The X server gave no time for the clipboard");
            return std::nullopt;
        }
        return event.xproperty.time;
    }

    // With the time of the user's last key or button event, which a copy answers; where that is too old for
    // the server (another owner came since), with a time the server gives now.
    bool TakeOwnership(::Window window, Time inputTime) {
        // A time before the program's own last claim would be ignored, yet leave its window named.
        if (inputTime != 0 && (acquired == 0 || !TimeBefore(inputTime, acquired)) && Claim(window, inputTime))
            return true;
        const std::optional<Time> time = ServerTime();
        return time && Claim(window, *time);
    }

    bool Claim(::Window window, Time time) {
        XSetSelectionOwner(display, atoms[kClipboard], window, time);
        if (XGetSelectionOwner(display, atoms[kClipboard]) != window)
            return false;
        owning = true;
        owner = window;
        acquired = time;
        return true;
    }

    void Serve(const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        // Old clients name no property: the target stands for it.
        const Atom property = request.property != None ? request.property : request.target;
        const bool current = request.selection == atoms[kClipboard] && owning && request.owner == owner &&
                             (request.time == CurrentTime || !TimeBefore(request.time, acquired));
        const Atom target = request.target;
        if (current && target == atoms[kTargets]) {
            std::vector<Atom> list{atoms[kTargets], atoms[kTimestamp]};
            if (utf8)
                list.insert(list.end(), {atoms[kUtf8String], atoms[kTextPlainUtf8], XA_STRING});
            if (marker)
                list.push_back(atoms[kObjectTarget]);
            XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
            reply.xselection.property = property;
        } else if (current && target == atoms[kTimestamp]) {
            long time = static_cast<long>(acquired);
            XChangeProperty(display, request.requestor, property, XA_INTEGER, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&time), 1);
            reply.xselection.property = property;
        } else if (current && utf8 &&
                   (target == atoms[kUtf8String] || target == atoms[kTextPlainUtf8] || target == XA_STRING)) {
            const std::string& bytes = target == XA_STRING ? *latin1 : *utf8;
            XChangeProperty(display, request.requestor, property, target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
            reply.xselection.property = property;
        }
        // The private target's data is refused: the object never leaves the program.
        XSendEvent(display, request.requestor, False, NoEventMask, &reply);
        XFlush(display);
    }

    void OnOwnerChange(const XFixesSelectionNotifyEvent& change) {
        if (change.selection != atoms[kClipboard])
            return;
        // The program's own writes were counted when they were made; a change from before its last write
        // is old news.
        if (owning && (IsOurs(change.owner) || StillOwning()))
            return;
        ++sequence;
        owning = false;
        // Text whose owner window went is kept for a clipboard manager; another owner's text replaces it.
        if (change.owner != None)
            Drop();
    }

    bool IsOwnerChange(const XEvent& event) const {
        return fixesEventBase >= 0 && event.type == fixesEventBase + XFixesSelectionNotify;
    }

    // What the loop's events mean to the clipboard; true for those that are the clipboard's alone.
    bool Filter(XEvent& event) {
        switch (event.type) {
        case SelectionRequest:
            if (!IsOurs(event.xselectionrequest.owner))
                return false;
            Serve(event.xselectionrequest);
            return true;
        case SelectionNotify:
        case PropertyNotify:
            // Late replies to conversions given up on, and the time probes.
            return event.xany.window == window;
        case SelectionClear:
            if (event.xselectionclear.selection != atoms[kClipboard])
                return false;
            // A clear from before the program took the selection again is stale: the content stays.
            if (StillOwning())
                return true;
            Drop();
            return event.xselectionclear.window == window;
        default:
            if (!IsOwnerChange(event))
                return false;
            OnOwnerChange(reinterpret_cast<const XFixesSelectionNotifyEvent&>(event));
            return true;
        }
    }

    // The owner changes the server has reported up to now.
    void CatchUp() {
        XSync(display, False);
        XEvent event;
        auto isChange = [this](const XEvent& e) {
            return IsOwnerChange(e);
        };
        while (TakeEvent(display, event, isChange))
            OnOwnerChange(reinterpret_cast<const XFixesSelectionNotifyEvent&>(event));
        // Without XFixes nothing tells a change: another owner's content is read every time.
        if (fixesEventBase < 0 && !owning)
            ++sequence;
    }

    // Converts the selection to the target into the transfer property of the clipboard's window; none when
    // the owner refused, did not answer, or had not finished by the limit.
    std::optional<std::string> Convert(Atom selection, Atom target, bool& answered, Clock::time_point limit) {
        answered = false;
        const std::optional<Time> time = ServerTime();
        if (!time)
            return std::nullopt;
        const Atom transfer = atoms[kTransfer];
        XDeleteProperty(display, window, transfer);
        XConvertSelection(display, selection, target, transfer, window, *time);
        XEvent event;
        const ::Window own = window;
        if (!WaitFor(
                [own, selection](const XEvent& e) {
                    return e.type == SelectionNotify && e.xselection.requestor == own &&
                           e.xselection.selection == selection;
                },
                event, limit))
            return std::nullopt;
        answered = true;
        if (event.xselection.property == None)
            return std::nullopt;
        Atom type = None;
        std::string bytes;
        if (!ReadProperty(type, bytes))
            return std::nullopt;
        if (type != atoms[kIncr])
            return bytes;
        return ReadIncrementally(limit);
    }

    // Reads and deletes the transfer property whole.
    bool ReadProperty(Atom& type, std::string& bytes) {
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, atoms[kTransfer], 0, LONG_MAX / 4, True, AnyPropertyType,
                               &type, &format, &items, &after, &data) != Success)
            return false;
        if (data) {
            // Xlib hands 32-bit items over as longs, 16-bit ones as shorts.
            const size_t size = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
            bytes.assign(reinterpret_cast<const char*>(data), items * size);
            XFree(data);
        }
        return type != None;
    }

    // Pieces arrive as new values of the transfer property, which deleting asks for; an empty one ends it.
    std::optional<std::string> ReadIncrementally(Clock::time_point limit) {
        std::string text;
        const ::Window own = window;
        const Atom transfer = atoms[kTransfer];
        for (;;) {
            XEvent event;
            if (!WaitFor(
                    [own, transfer](const XEvent& e) {
                        return e.type == PropertyNotify && e.xproperty.window == own &&
                               e.xproperty.atom == transfer && e.xproperty.state == PropertyNewValue;
                    },
                    event, limit)) {
                if (Clock::now() >= limit)
                    WriteLogLine("The clipboard's owner was still sending its data after " +
                                 std::to_string(kTransferLimit.count()) + " s: nothing is pasted");
                return std::nullopt;
            }
            Atom type = None;
            std::string piece;
            // The new value that announced INCR itself is still queued: its property is gone.
            if (!ReadProperty(type, piece))
                continue;
            if (piece.empty())
                return text;
            if (text.size() + piece.size() > kIncrementalLimit) {
                WriteLogLine("The clipboard's text is above 16 MiB: not read");
                return std::nullopt;
            }
            text += piece;
        }
    }

    // Another owner's targets for the current sequence number.
    void AskTargets() {
        if (targetsFor == sequence)
            return;
        targetsFor = sequence;
        targets.clear();
        targetsAnswered = true;
        if (XGetSelectionOwner(display, atoms[kClipboard]) == None)
            return;
        const std::optional<std::string> list =
            Convert(atoms[kClipboard], atoms[kTargets], targetsAnswered, Clock::now() + kTransferLimit);
        if (list) {
            const auto* atomsRead = reinterpret_cast<const Atom*>(list->data());
            targets.assign(atomsRead, atomsRead + list->size() / sizeof(Atom));
        }
    }

    bool Offers(Atom target) const {
        return std::find(targets.begin(), targets.end(), target) != targets.end();
    }
};

X11Clipboard::X11Clipboard(X11WindowSystem& system) : m_system(system) {
    m_system.SetEventFilter([this](void* event) {
        Selection* selection = Live();
        return selection && selection->Filter(*static_cast<XEvent*>(event));
    });
}

X11Clipboard::~X11Clipboard() {
    m_system.SetEventFilter(nullptr);
    if (!m_system.GetOpenDisplay() && m_selection)
        m_selection->display = nullptr;
}

X11Clipboard::Selection* X11Clipboard::Live() {
    auto* display = static_cast<Display*>(m_system.GetOpenDisplay());
    if (!display) {
        // The connection went: its windows went with it.
        if (m_selection)
            m_selection->display = nullptr;
        return nullptr;
    }
    if (m_selection && m_selection->display == display)
        return m_selection.get();
    m_selection = std::make_unique<Selection>();
    Selection& s = *m_selection;
    s.display = display;
    XInternAtoms(display, const_cast<char**>(kAtomNames), kAtomCount, False, s.atoms);
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    s.window = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, InputOnly,
                             CopyFromParent, CWEventMask, &attributes);
    int errorBase = 0;
    if (XFixesQueryExtension(display, &s.fixesEventBase, &errorBase))
        XFixesSelectSelectionInput(display, s.window, s.atoms[kClipboard],
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    else
        s.fixesEventBase = -1;
    return m_selection.get();
}

bool X11Clipboard::Open(WindowId owner) {
    Selection* s = Live();
    if (!s)
        return false;
    // An owner that did not answer counts as a clipboard that does not open; it is asked again next time.
    if (!s->owning && s->targetsFor == s->sequence && !s->targetsAnswered) {
        s->targetsFor = 0;
        return false;
    }
    s->open = true;
    s->openFor = owner ? owner : s->window;
    return true;
}

bool X11Clipboard::Empty() {
    Selection* s = Live();
    if (!s || !s->open)
        return false;
    s->Drop();
    if (!s->TakeOwnership(s->openFor, m_system.GetLastInputTime()))
        return false;
    ++s->sequence;
    return true;
}

bool X11Clipboard::PlaceText(std::u16string_view text) {
    Selection* s = Live();
    if (!s || !s->open || !s->owning)
        return false;
    std::string utf8 = ToClipboardUtf8(text);
    long units = XExtendedMaxRequestSize(s->display);
    if (units == 0)
        units = XMaxRequestSize(s->display);
    // Room for the request's own header.
    const size_t largest = static_cast<size_t>(units) * 4 - 64;
    if (utf8.size() > largest) {
        WriteLogLine("Clipboard text of " + std::to_string(utf8.size()) + " bytes is above the X server's " +
                     "largest request (" + std::to_string(largest) + " bytes): not placed");
        return false;
    }
    s->utf8 = std::move(utf8);
    s->latin1 = ToClipboardLatin1(text);
    return true;
}

bool X11Clipboard::PlaceMarker() {
    Selection* s = Live();
    if (!s || !s->open || !s->owning)
        return false;
    s->marker = true;
    return true;
}

void X11Clipboard::Close() {
    if (Selection* s = Live()) {
        s->open = false;
        XFlush(s->display);
    }
}

uint32_t X11Clipboard::GetSequenceNumber() {
    Selection* s = Live();
    if (!s)
        return m_selection ? m_selection->sequence : 0;
    s->CatchUp();
    return s->sequence;
}

bool X11Clipboard::IsTextAvailable() {
    Selection* s = Live();
    if (!s)
        return false;
    if (s->owning)
        return s->utf8.has_value();
    s->AskTargets();
    // An owner that did not answer may hold text: the open that follows fails.
    return !s->targetsAnswered || s->Offers(s->atoms[kUtf8String]) || s->Offers(XA_STRING);
}

bool X11Clipboard::IsMarkerAvailable() {
    Selection* s = Live();
    if (!s)
        return false;
    if (s->owning)
        return s->marker;
    s->AskTargets();
    return s->Offers(s->atoms[kObjectTarget]);
}

std::optional<std::u16string> X11Clipboard::ReadText() {
    Selection* s = Live();
    if (!s || !s->open)
        return std::nullopt;
    if (s->owning)
        return s->utf8 ? std::optional(FromClipboardUtf8(*s->utf8)) : std::nullopt;
    s->AskTargets();
    // Both forms share one limit: an owner that used it up on the first is not asked for the second.
    const Clock::time_point limit = Clock::now() + kTransferLimit;
    bool answered = false;
    if (s->Offers(s->atoms[kUtf8String]))
        if (const auto bytes = s->Convert(s->atoms[kClipboard], s->atoms[kUtf8String], answered, limit))
            return FromClipboardUtf8(*bytes);
    if (s->Offers(XA_STRING) && Clock::now() < limit)
        if (const auto bytes = s->Convert(s->atoms[kClipboard], XA_STRING, answered, limit))
            return FromClipboardLatin1(*bytes);
    return std::nullopt;
}

void X11Clipboard::HandOver() {
    Selection* s = Live();
    if (!s || !s->utf8)
        return;
    s->CatchUp();
    // The text outlived its owner window (the main window goes before the program ends): the clipboard's own
    // window takes the selection again, unless another program has it.
    const ::Window current = XGetSelectionOwner(s->display, s->atoms[kClipboard]);
    if (current == None) {
        if (!s->utf8 || !s->TakeOwnership(s->window, 0))
            return;
    } else if (!s->owning || !s->IsOurs(current)) {
        return;
    }
    if (XGetSelectionOwner(s->display, s->atoms[kClipboardManager]) == None)
        return;
    // The manager is asked to keep the text targets.
    Atom keep[] = {s->atoms[kUtf8String], s->atoms[kTextPlainUtf8], XA_STRING};
    const Atom transfer = s->atoms[kTransfer];
    XChangeProperty(s->display, s->window, transfer, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(keep), 3);
    const std::optional<Time> time = s->ServerTime();
    if (!time)
        return;
    XConvertSelection(s->display, s->atoms[kClipboardManager], s->atoms[kSaveTargets], transfer, s->window,
                      *time);
    XEvent event;
    const ::Window own = s->window;
    const Atom manager = s->atoms[kClipboardManager];
    if (!s->WaitFor(
            [own, manager](const XEvent& e) {
                return e.type == SelectionNotify && e.xselection.requestor == own &&
                       e.xselection.selection == manager;
            },
            event))
        WriteLogLine("The clipboard manager did not take the clipboard's text in time");
}

} // namespace Platform::Window
