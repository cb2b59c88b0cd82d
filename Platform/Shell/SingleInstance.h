#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Platform::Shell {

// One running instance per user and application name: a lock file that the first instance holds for its life,
// and a socket on which it takes the command lines of later starts while it has its main window. Both live in
// the user's runtime folder. Every descriptor is close-on-exec, so a program started from here never keeps
// the lock.
class SingleInstance {
public:
    // What a later start's hand-over came to.
    enum class HandOver {
        Handed,   // the first instance has its window and took the command line
        NoWindow, // nobody listens, or the first instance closed without a reply: run as a further instance
        TimedOut, // the first instance did not answer in time; it is there, so this start ends as if handed
        Unreachable, // no address reaches the first instance's socket; it is there, so this start ends too
    };

    // The identifier of a hand-over frame, and the most bytes of command line (with its NUL) a first instance
    // takes.
    static constexpr uint32_t kHandOverId = 1125;
    static constexpr uint32_t kMaxPayload = 256 * 1024;
    static constexpr std::chrono::milliseconds kHandOverWait{5000};

    // The user's runtime folder: $XDG_RUNTIME_DIR when it is absolute, ours and 0700; else
    // ${TMPDIR:-/tmp}/flashwell-<uid>, made 0700 when missing and accepted only when it is ours, 0700 and no
    // link. Empty with the reason in problem when there is none.
    static std::string RuntimeFolder(std::string& problem);

    // Takes the lock "<applicationName>Prevent.lock". Without a usable folder it says so in one line on
    // standard error and the start counts as a first instance. The socket "<applicationName>Prevent.sock"
    // beside the lock is reached through the descriptor of the folder that was checked, whatever the length
    // of the folder's path (through /proc, or without it from inside that folder); a name too long even for
    // that keeps the lock and gives up the hand-over, with one line on standard error.
    explicit SingleInstance(std::string_view applicationName);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process holds the lock (or no rule applies).
    bool IsFirst() const { return m_first; }

    // A later start: hands the UTF-8 command line to the first instance and waits at most `wait` for its
    // answer. A command line too long for the first instance to take is not offered.
    HandOver HandOverCommandLine(std::string_view commandLine,
                                 std::chrono::milliseconds wait = kHandOverWait) const;

    // The lock holder listens while it has its main window, replacing a stale socket file; false when it
    // cannot (no lock, no folder, no address). StopListening removes the socket again.
    bool Listen();
    void StopListening();
    // The listening descriptor, for the run loop's poll set; -1 while not listening.
    int ListeningDescriptor() const { return m_listener; }

    // Takes one waiting hand-over, if any: a frame from a process of this user with a well-formed command
    // line is answered "window found" after a non-empty command line went to deliver (UTF-8, without its
    // NUL). Any other frame is closed with no answer and no call.
    void ServeHandOver(const std::function<void(std::string_view commandLine)>& deliver) const;

private:
    bool m_first = true;
    int m_folder = -1;
    int m_lock = -1;
    int m_listener = -1;
    std::string m_socketName; // empty when no hand-over is possible
    std::string
        m_socketPath; // the socket's address through /proc; empty when it is reached from inside m_folder
};

} // namespace Platform::Shell
