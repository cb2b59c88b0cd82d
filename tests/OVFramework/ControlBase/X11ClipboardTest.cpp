/*
 * Runs the X11 clipboard against an X server, with either xclip in a child process or a second X
 * client on its own thread as the other side. The fixture connects the window system, its
 * clipboard and the content service, and events are taken when a test pumps them. Requests from
 * other programs are answered during that pumping, so a test that waits for xclip must pump
 * meanwhile. The second client takes its orders through a slot guarded by a mutex, and its thread
 * alone uses the X connection until it is joined.
 */
#include "Platform/Window/X11Clipboard.h"
#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "Platform/Window/Log.h"
#include "Platform/Window/X11WindowSystem.h"

#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/FakeApplication.h"
#include "tests/Support/RecordingWindowServices.h"
#include "tests/Support/XServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
// After the test framework: Xlib's macros (None, Status, Bool) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// POSIX leaves this declaration to the program; Spawn passes it on so that xclip inherits the
// environment.
extern char** environ;

namespace OV {
namespace {

using Clock = std::chrono::steady_clock;
using namespace Platform::Window;

// How another program serves the text it owns: at once, never, in pieces (INCR) of one byte every 100 ms
// for 20 s, after which it ends the text, or whole in pieces of kPieceBytes, each as soon as it is asked for.
enum class Serving { Answers, NeverAnswers, Trickles, InPieces };
// Must stay well above the five seconds after which the clipboard gives up, or the test could not
// tell giving up from the text simply ending.
constexpr auto kTrickling = std::chrono::seconds(20);
constexpr size_t kPieceBytes = 4096;

// Another X client on a thread of its own: it owns CLIPBOARD with text it serves as UTF8_STRING, or it is a
// clipboard manager that keeps the text the owner hands it (SAVE_TARGETS).
class OtherProgram {
public:
    // The thread starts last, after the window and the atoms exist, because Run uses them without
    // a lock. Property changes are selected on the window since Now waits for such an event.
    OtherProgram(const std::string& displayName, Serving serving) : m_serving(serving) {
        m_display = XOpenDisplay(displayName.c_str());
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(m_display, m_window, PropertyChangeMask);
        // The order must match the enum of indices below: m_atoms[kIncr], for example, is the
        // seventh name.
        for (const char* name : {"CLIPBOARD", "TARGETS", "UTF8_STRING", "CLIPBOARD_MANAGER", "SAVE_TARGETS",
                                 "OTHER_TRANSFER", "INCR"})
            m_atoms.push_back(XInternAtom(m_display, name, False));
        m_thread = std::thread([this] { Run(); });
    }
    // The thread is joined before the connection closes, as it may still be reading from it. Run
    // waits at most 5 ms at a time, so it soon sees m_stop.
    ~OtherProgram() {
        m_stop = true;
        m_thread.join();
        XCloseDisplay(m_display);
    }

    // Takes CLIPBOARD (from the same window every time) with the text; true once the server says so.
    bool Take(const std::string& text) { return Ask(Command::Take, text); }
    // The empty text also clears what was stored, so whatever Kept returns afterwards came from a
    // save.
    bool BecomeManager() { return Ask(Command::Manage, {}); }
    std::string Kept() {
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    // The pieces of a text sent in pieces so far.
    int Pieces() const { return m_pieces; }

private:
    enum class Command { Nothing, Take, Manage };
    enum { kClipboard, kTargets, kUtf8, kManager, kSaveTargets, kTransfer, kIncr };

    // Hands one command to the thread and blocks until it was carried out. Command, text and flag
    // change under one lock, so the thread can't pair a new command with the old text or report an
    // earlier command as done.
    bool Ask(Command command, const std::string& text) {
        {
            std::lock_guard lock(m_mutex);
            m_command = command;
            m_text = text;
            m_done = false;
        }
        return TestSupport::WaitUntil([this] {
            std::lock_guard lock(m_mutex);
            return m_done;
        });
    }

    // Gets the server's current time: appending zero bytes leaves the property's content alone but
    // still raises a PropertyNotify that carries a timestamp. XWindowEvent takes just that kind of
    // event and leaves selection requests queued for Run.
    Time Now() {
        XChangeProperty(m_display, m_window, XA_WM_NAME, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XEvent event;
        XWindowEvent(m_display, m_window, PropertyChangeMask, &event);
        return event.xproperty.time;
    }

    // The server ignores a claim older than the selection's last change, hence the fresh time.
    // XSync waits until the server has handled the claim, so m_done is set after it took effect.
    void Own(Atom selection) {
        XSetSelectionOwner(m_display, selection, m_window, Now());
        XSync(m_display, False);
    }

    // Selection, target and time are copied from the request so that the requestor can match the
    // answer to it. A property of None means that the conversion was refused.
    void Reply(const XSelectionRequestEvent& request, Atom property) {
        XEvent reply{};
        reply.xselection = {
            SelectionNotify, 0,        True,        m_display, request.requestor, request.selection,
            request.target,  property, request.time};
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }

    void Serve(const XSelectionRequestEvent& request) {
        if (request.selection == m_atoms[kManager] && request.target == m_atoms[kSaveTargets]) {
            // Fetches the owner's text, keeps it and answers once it is kept.
            m_saving = request;
            // The answer arrives later as a SelectionNotify, which Run passes to Saved; until then
            // the owner that asked for the save gets no reply.
            XConvertSelection(m_display, m_atoms[kClipboard], m_atoms[kUtf8], m_atoms[kTransfer], m_window,
                              request.time);
            return;
        }
        // Sends neither data nor a refusal, so the requestor has to run into its own time limit.
        if (m_serving == Serving::NeverAnswers)
            return;
        std::lock_guard lock(m_mutex);
        if (request.target == m_atoms[kTargets]) {
            // Xlib expects format 32 data as an array of longs, even where a long has 64 bits, so
            // Atoms can be passed as they are and the count is in items.
            Atom list[] = {m_atoms[kTargets], m_atoms[kUtf8]};
            XChangeProperty(m_display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list), 2);
        } else if (request.target == m_atoms[kUtf8] && m_serving != Serving::Answers) {
            // The requestor's deletes of the property ask for each next piece.
            XSelectInput(m_display, request.requestor, PropertyChangeMask);
            // An INCR transfer opens with a lower bound of the size, not the exact size. A
            // trickled text has no real length, so a large one is announced.
            long size = m_serving == Serving::Trickles ? 1 << 20 : static_cast<long>(m_text.size());
            m_sent = 0;
            // The property changes of the requestor are selected before this write; otherwise its
            // first delete could go unseen and the transfer would never start.
            XChangeProperty(m_display, request.requestor, request.property, m_atoms[kIncr], 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(&size), 1);
            m_trickle = request;
            m_trickleStart = Clock::now();
        } else if (request.target == m_atoms[kUtf8]) {
            XChangeProperty(m_display, request.requestor, request.property, m_atoms[kUtf8], 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(m_text.data()),
                            static_cast<int>(m_text.size()));
        } else {
            // Any other target is refused, and the return skips the reply that reports success.
            Reply(request, None);
            return;
        }
        // Sent after the property was written, because the requestor reads it as soon as this
        // event arrives.
        Reply(request, request.property);
    }

    // Finishes a save in a fixed order: read and delete the transferred property, store the text,
    // take CLIPBOARD, then reply. The old owner may disappear once it has the reply, so the text
    // must be kept and owned by then.
    void Saved() {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, m_window, m_atoms[kTransfer], 0, 1 << 20, True, AnyPropertyType, &type,
                           &format, &items, &after, &data);
        {
            // The lock covers just the copy, so that Kept is not held up while Own waits for the
            // server.
            std::lock_guard lock(m_mutex);
            m_text.assign(reinterpret_cast<const char*>(data), items);
        }
        if (data)
            XFree(data);
        Own(m_atoms[kClipboard]);
        Reply(m_saving, m_saving.property);
    }

    // The next piece once the last one was taken (and, trickling, its time has come); the empty one that
    // ends the text after the trickling time, or after the whole text.
    void Trickle() {
        const bool trickling = m_serving == Serving::Trickles;
        // m_pieceWanted is set when the requestor deletes the previous piece. Writing earlier
        // would replace data it has not read yet.
        if (!m_pieceWanted || (trickling && Clock::now() - m_lastPiece < std::chrono::milliseconds(100)))
            return;
        m_pieceWanted = false;
        m_lastPiece = Clock::now();
        std::string piece;
        if (trickling) {
            // A property of zero length is how INCR marks the end of the data.
            piece = m_lastPiece - m_trickleStart > kTrickling ? "" : "x";
        } else {
            std::lock_guard lock(m_mutex);
            // substr throws when its start lies past the end, hence the min. A text of 16484 bytes
            // gives four pieces of 4096, one of 100, and then an empty one that ends the transfer.
            piece = m_text.substr(std::min(m_sent, m_text.size()), kPieceBytes);
            m_sent += piece.size();
        }
        XChangeProperty(m_display, m_trickle.requestor, m_trickle.property, m_atoms[kUtf8], 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(piece.data()),
                        static_cast<int>(piece.size()));
        XFlush(m_display);
        // With the requestor at zero, Run no longer takes a delete as a call for another piece.
        // The empty piece is not counted, so Pieces tells how many carried data.
        if (piece.empty())
            m_trickle.requestor = 0;
        else
            ++m_pieces;
    }

    // Each round takes a command, handles the events that have arrived, sends a piece if one is
    // due, and then waits. The short wait matters because a command, the stop flag and the
    // trickling interval do not wake the connection.
    void Run() {
        while (!m_stop) {
            Command command = Command::Nothing;
            {
                std::lock_guard lock(m_mutex);
                // Swapping leaves Nothing in the slot, so a command runs once. The lock is
                // released before Own, which waits for the server.
                std::swap(command, m_command);
            }
            if (command != Command::Nothing) {
                Own(m_atoms[command == Command::Take ? kClipboard : kManager]);
                std::lock_guard lock(m_mutex);
                m_done = true;
            }
            // The queue is emptied before poll: events that Xlib has already read no longer make
            // the socket readable and would sit there until the wait ends.
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == SelectionRequest)
                    Serve(event.xselectionrequest);
                else if (event.type == SelectionNotify && event.xselection.selection == m_atoms[kClipboard])
                    Saved();
                else if (event.type == PropertyNotify && event.xproperty.window == m_trickle.requestor &&
                         event.xproperty.window != 0 && event.xproperty.atom == m_trickle.property &&
                         event.xproperty.state == PropertyDelete)
                    m_pieceWanted = true;
            }
            Trickle();
            pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
            poll(&connection, 1, 5);
        }
    }

    const Serving m_serving;
    Display* m_display = nullptr;
    ::Window m_window = 0;
    std::vector<Atom> m_atoms;
    // Guards m_command, m_text and m_done, which both threads use. The two atomics need no lock,
    // and the transfer state belongs to the thread alone.
    std::mutex m_mutex;
    Command m_command = Command::Nothing;
    std::string m_text;
    bool m_done = false;
    // The manager's request, held from Serve until Saved can answer it.
    XSelectionRequestEvent m_saving{};
    // The running transfer in pieces; a requestor of zero means there is none. There is room for
    // one transfer at a time.
    XSelectionRequestEvent m_trickle{};
    Clock::time_point m_trickleStart;
    Clock::time_point m_lastPiece;
    bool m_pieceWanted = false;
    size_t m_sent = 0;
    std::atomic<int> m_pieces{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The service over the X clipboard on the tests' X server, the main window of the window layer as owner.
struct X11ClipboardTest : testing::Test {
    std::string displayName;
    TestSupport::FakeApplication application;
    TestSupport::RecordingWindowServices services;
    RCPtr<LRootWindow> window = LRootWindow::Create(RCPtr<LRenderer>(), &services);
    std::unique_ptr<X11WindowSystem> system;
    std::unique_ptr<X11Clipboard> x11;
    WindowId owner = 0;
    RCPtr<LClipboard> clipboard = LClipboard::Create();
    std::vector<Message> messages;
    std::vector<pid_t> children;

    // Builds from the bottom up: server, window system, owner window, then the clipboard that
    // refers to the window system. Without a server the test is skipped and these pointers stay
    // null, which Pump and TearDown allow for.
    void SetUp() override {
        std::string reason;
        TestSupport::XServer* server = TestSupport::SharedXServer(reason);
        if (!server)
            GTEST_SKIP() << reason;
        displayName = server->GetDisplayName();
        system = std::make_unique<X11WindowSystem>(displayName);
        owner = system->CreateWindow({"Flashwell", "Tandrel", {0, 0, 100, 100}, 0, 0, false, false});
        ASSERT_NE(owner, 0u);
        x11 = std::make_unique<X11Clipboard>(*system);
        SetSystemClipboard(x11.get());
        services.hwnd = owner;
        application.rootWindows = {window.Get()};
        application.clipboard = clipboard;
    }
    // The content service is released while the X clipboard is still registered, since that
    // release hands the text to a clipboard manager. The registration then goes before the object
    // it points to, and the X clipboard before the window system it refers to.
    void TearDown() override {
        for (const pid_t child : children) {
            kill(child, SIGTERM);
            waitpid(child, nullptr, 0);
        }
        application.clipboard = nullptr;
        clipboard = nullptr;
        SetSystemClipboard(nullptr);
        x11.reset();
        system.reset();
    }

    // What the window layer reports, as the loop would take it; the clipboard answers requests on the way.
    void Pump() {
        if (!system)
            return;
        std::deque<Event> events;
        system->TakeEvents(events);
        for (const Event& event : events)
            messages.push_back(event.message);
    }
    // Messages pile up over the whole test and are never cleared here, so this also finds one that
    // arrived in an earlier pump.
    bool Got(uint32_t id) const {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const Message& m) { return m.window == owner && m.id == id; });
    }
    // Pumps until the condition holds; false when the patience ran out.
    bool PumpUntil(const std::function<bool()>& done) {
        // The condition is tested before the deadline, so a result from the last pump still
        // counts.
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    // Starts xclip with both standard streams on pipes. The caller owns the two descriptors it
    // gets and must close them, also when the result is -1 because the program could not be
    // started.
    pid_t Spawn(std::vector<std::string> arguments, int* input, int* output) {
        int in[2], out[2];
        EXPECT_EQ(pipe(in), 0);
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child closes the originals after duplicating them. If it kept the writing end of its
        // own input, it would never see that input end.
        for (int descriptor : {in[0], in[1], out[0], out[1]})
            posix_spawn_file_actions_addclose(&actions, descriptor);
        arguments.insert(arguments.begin(), {"xclip", "-display", displayName, "-selection", "clipboard"});
        // These pointers refer to the strings in arguments, which must not change until the spawn
        // call is over. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        const int spawned = posix_spawnp(&pid, "xclip", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the child's ends; with its own copy of out[1] open, reading the output
        // would never reach the end of file.
        close(in[0]);
        close(out[1]);
        *input = in[1];
        *output = out[0];
        return spawned == 0 ? pid : -1;
    }

    // Runs `xclip -o` with the arguments while the clipboard serves it; its output, or "<failed>".
    std::string Read(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "-o");
        int input = -1, output = -1;
        const pid_t pid = Spawn(arguments, &input, &output);
        close(input);
        std::string text;
        int status = -1;
        // Pumping, reading and checking for the exit share one loop because this thread also
        // answers xclip's request. Simply waiting for the process here would leave both sides
        // waiting for each other.
        const bool ended = PumpUntil([&] {
            char buffer[4096];
            pollfd readable{output, POLLIN, 0};
            // A timeout of zero asks whether reading would block. At the end of file poll keeps
            // reporting the pipe, so the loop must end on a count of zero.
            while (poll(&readable, 1, 0) > 0) {
                const ssize_t count = read(output, buffer, sizeof buffer);
                if (count <= 0)
                    break;
                text.append(buffer, static_cast<size_t>(count));
            }
            // WNOHANG returns at once while xclip still runs. The pid is checked first because
            // waitpid with -1 would accept any child.
            return pid > 0 && waitpid(pid, &status, WNOHANG) == pid;
        });
        close(output);
        if (!ended)
            children.push_back(pid);
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "<failed>";
    }

    // Starts `xclip -i` with the text; it serves until the test ends it.
    void Write(const std::string& text) {
        int input = -1, output = -1;
        // With -quiet xclip stays in the foreground, so this pid is the process that serves the
        // selection and TearDown can end it.
        const pid_t pid = Spawn({"-i", "-quiet"}, &input, &output);
        ASSERT_GT(pid, 0) << "no xclip";
        children.push_back(pid);
        ASSERT_EQ(write(input, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        // xclip reads its input to the end before it offers the text, so the pipe has to be
        // closed.
        close(input);
        close(output);
    }

    // Content of another type gives a marker text, so that a failed comparison shows what was
    // wrong.
    static std::u16string TextOf(const RCPtr<LRefCountedObject>& content) {
        const RCPtr<LStringContent> text = DynamicRCPtrCast<LStringContent>(content);
        return text ? std::u16string(text->GetBuffer(), static_cast<size_t>(text->GetLength()))
                    : u"<not text>";
    }
};

TEST_F(X11ClipboardTest, OurTextGoesOutAsUtf8AndLatin1) {
    ASSERT_EQ(clipboard->SetContent(LStringContent::Create(WString(u"Grüße, € 1"))), S_OK);
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows, and the "e" would become part of it.
    EXPECT_EQ(Read({}), "Gr\xC3\xBC\xC3\x9F"
                        "e, \xE2\x82\xAC 1");
    // Latin-1 holds ü as FC and ß as DF but has no euro sign, which goes out as a question mark.
    EXPECT_EQ(Read({"-t", "STRING"}), "Gr\xFC\xDF"
                                      "e, ? 1");
    const std::string targets = Read({"-t", "TARGETS"});
    for (const char* target : {"UTF8_STRING\n", "STRING\n", "text/plain;charset=utf-8\n", "TARGETS\n"})
        EXPECT_NE(targets.find(target), std::string::npos) << target << " in " << targets;
    EXPECT_EQ(targets.find("_FLASHWELL_CLIPBOARD_OBJECT"), std::string::npos);
}

TEST_F(X11ClipboardTest, AnotherProgramsTextReplacesOursAndEachNewTakeIsSeen) {
    const RCPtr<LRefCountedObject> ours = LStringContent::Create(WString(u"ours"));
    ASSERT_EQ(clipboard->SetContent(ours), S_OK);
    Write("from xclip \xC3\xBC");
    // The OS window drops the held content when the window layer tells that the clipboard went.
    ASSERT_TRUE(PumpUntil([&] { return Got(WM_DESTROYCLIPBOARD); }));
    // No real OS window runs here, so the test itself drops the held content, through the same
    // application services.
    EXPECT_EQ(GetApplicationServices().GetClipboard()->SetContent(nullptr), S_OK);
    RCPtr<LRefCountedObject> read;
    ASSERT_TRUE(PumpUntil([&] { return (read = clipboard->GetContent()) != nullptr; }));
    EXPECT_EQ(TextOf(read), u"from xclip ü");
    // While the owner has not changed, the text is not turned into a new object on each call.
    EXPECT_EQ(clipboard->GetContent(), read) << "unchanged: the same object";

    OtherProgram other(displayName, Serving::Answers);
    ASSERT_TRUE(other.Take("first"));
    EXPECT_EQ(TextOf(clipboard->GetContent()), u"first");
    // The owner window is the same as before, so comparing window ids would miss this change and
    // return "first".
    ASSERT_TRUE(other.Take("second"));
    EXPECT_EQ(TextOf(clipboard->GetContent()), u"second") << "taken again from the same window";
}

TEST_F(X11ClipboardTest, ACopyMadeBeforeTheLossWasReadKeepsTheSelection) {
    OtherProgram other(displayName, Serving::Answers);
    ASSERT_EQ(clipboard->SetContent(LStringContent::Create(WString(u"first"))), S_OK);
    ASSERT_TRUE(other.Take("theirs"));
    // The loss is still queued when the program copies again.
    const RCPtr<LRefCountedObject> again = LStringContent::Create(WString(u"again"));
    ASSERT_EQ(clipboard->SetContent(again), S_OK);
    // This delivers the queued loss of the first copy, which by now is out of date.
    Pump();
    EXPECT_FALSE(Got(WM_DESTROYCLIPBOARD)) << "the old loss does not drop the new copy";
    EXPECT_EQ(clipboard->GetContent(), again);
    EXPECT_EQ(Read({}), "again");
}

// The pieces are few and small, so that the paste stays far inside the program's 5 s for a paste however busy
// the machine; a text that only a piece out of place or missing would change.
TEST_F(X11ClipboardTest, LongTextComesInPiecesAndTextAboveTheLargestRequestIsRefused) {
    std::string longText;
    // The letter changes every 1000 bytes, which does not divide 4096, so swapped or missing
    // pieces give a different text.
    for (size_t index = 0; index < 4 * kPieceBytes + 100; ++index)
        longText += static_cast<char>('a' + index / 1000 % 26);
    // This local name hides the fixture's window id of the same name.
    OtherProgram owner(displayName, Serving::InPieces);
    ASSERT_TRUE(owner.Take(longText));
    const RCPtr<LRefCountedObject> read = clipboard->GetContent();
    EXPECT_EQ(TextOf(read), std::u16string(longText.begin(), longText.end()));
    // 4 * 4096 + 100 bytes make four full pieces and one of 100.
    EXPECT_EQ(owner.Pieces(), 5);

    std::vector<std::string> log;
    SetLogSink([&](const std::string& line) { log.push_back(line); });
    const RCPtr<LRefCountedObject> tooLong =
        LStringContent::Create(WString(std::u16string(17u << 20, u'y').c_str()));
    // The text has 17 * 2^20 characters of one byte each. The failure concerns the X side alone:
    // the service keeps the content, as the last check shows.
    EXPECT_EQ(clipboard->SetContent(tooLong), E_FAIL);
    // The sink refers to the local log, so it is removed before that goes out of scope.
    SetLogSink(nullptr);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("above the X server's largest request"), std::string::npos) << log[0];
    EXPECT_EQ(clipboard->GetContent(), tooLong) << "held all the same";
}

TEST_F(X11ClipboardTest, AnObjectShowsOnlyItsPrivateTargetAndStaysAfterAnotherProgramReadIt) {
    const RCPtr<LRefCountedObject> object(new LTaggableObject);
    ASSERT_EQ(clipboard->SetContent(object), S_OK);
    const std::string targets = Read({"-t", "TARGETS"});
    EXPECT_NE(targets.find("_FLASHWELL_CLIPBOARD_OBJECT"), std::string::npos) << targets;
    EXPECT_EQ(targets.find("UTF8_STRING"), std::string::npos) << targets;
    // The target is listed so that the object's presence can be seen, but asking for its data
    // makes xclip fail.
    EXPECT_EQ(Read({"-t", "_FLASHWELL_CLIPBOARD_OBJECT"}), "<failed>") << "its data stays inside";
    EXPECT_EQ(clipboard->GetContent(), object);
}

TEST_F(X11ClipboardTest, AnOwnerThatNeverAnswersLeavesTheHeldContentAndNoEventIsLost) {
    const RCPtr<LRefCountedObject> ours = LStringContent::Create(WString(u"ours"));
    ASSERT_EQ(clipboard->SetContent(ours), S_OK);
    OtherProgram silent(displayName, Serving::NeverAnswers);
    ASSERT_TRUE(silent.Take("never served"));
    // The window is shown: its first paint arrives while the clipboard waits for the silent owner.
    system->Show(owner, SW_SHOW);
    const auto start = Clock::now();
    // With no answer from the owner, the call falls back to the content that was held before.
    EXPECT_EQ(clipboard->GetContent(), ours);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900)) << "it waited for the owner";
    Pump();
    EXPECT_TRUE(Got(WM_DESTROYCLIPBOARD));
    // The paint arrived while the call was waiting for a selection answer; it must be passed on
    // and not swallowed by that wait.
    EXPECT_TRUE(Got(WM_PAINT));
}

// A paste from an owner that never finishes its text ends after five seconds with nothing and one line.
TEST_F(X11ClipboardTest, AnOwnerThatTricklesItsTextWithoutEndIsGivenUpWithOneLine) {
    OtherProgram trickler(displayName, Serving::Trickles);
    ASSERT_TRUE(trickler.Take("never whole"));
    std::vector<std::string> log;
    SetLogSink([&](const std::string& line) { log.push_back(line); });
    const auto start = Clock::now();
    const RCPtr<LRefCountedObject> read = clipboard->GetContent();
    const auto took = Clock::now() - start;
    SetLogSink(nullptr);
    // Nothing was copied before in this test, so there is no held content to fall back to.
    EXPECT_EQ(read, nullptr) << "pasted " << TextOf(read).size() << " characters";
    // At one byte every 100 ms, five seconds allow for about fifty pieces; the low bound leaves
    // room for a busy machine.
    EXPECT_GT(trickler.Pieces(), 5) << "it came in pieces";
    EXPECT_LT(took, kTrickling) << "given up before the owner ended";
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "The clipboard's owner was still sending its data after 5 s: nothing is pasted");
}

TEST_F(X11ClipboardTest, AClipboardManagerKeepsOurTextAfterTheServiceIsReleased) {
    OtherProgram manager(displayName, Serving::Answers);
    ASSERT_TRUE(manager.BecomeManager());
    ASSERT_EQ(clipboard->SetContent(LStringContent::Create(WString(u"kept ü"))), S_OK);
    // The main window goes before the application lets go of its services.
    system->DestroyWindow(owner);
    // The application and the fixture each hold a reference, and the handover starts when the last
    // one goes.
    application.clipboard = nullptr;
    clipboard = nullptr;
    // Read without pumping first: the release must not return before the manager has the text.
    EXPECT_EQ(manager.Kept(), "kept \xC3\xBC");
    x11.reset();
    // With the window system gone, Pump does nothing, so the text read next can come only from the
    // manager.
    system.reset();
    EXPECT_EQ(Read({}), "kept \xC3\xBC");
}

TEST_F(X11ClipboardTest, WithoutADisplayTheClipboardDoesNotOpenAndTheContentIsHeld) {
    // This second window system gets no window, and the one from the fixture stays untouched
    // beside it.
    X11WindowSystem closed(displayName);
    X11Clipboard unopened(closed);
    SetSystemClipboard(&unopened);
    const RCPtr<LRefCountedObject> ours = LStringContent::Create(WString(u"ours"));
    EXPECT_EQ(clipboard->SetContent(ours), E_FAIL);
    EXPECT_EQ(clipboard->GetContent(), ours);
    // Puts the fixture's clipboard back before the local one is destroyed, so that the registered
    // pointer does not dangle and TearDown finds the usual state.
    SetSystemClipboard(x11.get());
}

} // namespace
} // namespace OV
