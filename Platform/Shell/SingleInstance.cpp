#include "Platform/Shell/SingleInstance.h"

#include "Platform/Shell/Descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform::Shell {

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kMagic[4] = {'O', 'V', 'C', 'D'};
constexpr char kWindowFound = '1';
// How long the first instance's UI thread waits for a connected peer's frame.
constexpr std::chrono::milliseconds kFrameWait{1000};

// The frame's header: magic, identifier and payload length, the numbers in this machine's byte order.
struct FrameHeader {
    char magic[4];
    uint32_t id;
    uint32_t length;
};
static_assert(sizeof(FrameHeader) == 12);

enum class Transfer { Done, Closed, TimedOut };

// False when the deadline passed before the descriptor became ready (a hang-up or error counts as ready; the
// next read or write tells which).
bool WaitReady(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// Sends (POLLOUT) or receives (POLLIN) exactly size bytes before the deadline.
Transfer Exchange(int fd, short direction, char* data, size_t size, Clock::time_point deadline) {
    while (size > 0) {
        if (!WaitReady(fd, direction, deadline))
            return Transfer::TimedOut;
        const ssize_t moved = direction == POLLOUT ? ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT)
                                                   : ::recv(fd, data, size, MSG_DONTWAIT);
        if (moved < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (moved <= 0)
            return Transfer::Closed;
        data += moved;
        size -= static_cast<size_t>(moved);
    }
    return Transfer::Done;
}

bool IsPrivateFolder(const struct stat& status) {
    return S_ISDIR(status.st_mode) && status.st_uid == ::getuid() && (status.st_mode & 0777) == 0700;
}

std::string TemporaryFolder() {
    const char* value = std::getenv("TMPDIR");
    return value && value[0] == '/' ? value : "/tmp";
}

sockaddr_un SocketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

using SocketCall = int (*)(int, const sockaddr*, socklen_t);

// Binds or connects the socket: to path when there is one, else to `name` in the folder of the descriptor,
// from a thread whose working directory, its own alone, is that folder. Without /proc the folder that was
// judged private is reached that way, and no other thread's relative paths move. -1 with errno set when it
// cannot.
int AtSocketAddress(int socket, SocketCall call, const std::string& path, int folder,
                    const std::string& name) {
    const sockaddr_un address = SocketAddress(path.empty() ? name : path);
    if (!path.empty())
        return call(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    int result = -1;
    int error = 0;
    try {
        std::thread([&] {
            if (::unshare(CLONE_FS) == 0 && ::fchdir(folder) == 0)
                result = call(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
            error = errno;
        }).join();
    } catch (const std::system_error& failure) {
        error = failure.code().value();
    }
    errno = error;
    return result;
}

bool PeerIsThisUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof(peer);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

// The command line of a well-formed frame, without its NUL; false for any other frame.
bool ReadFrame(int fd, std::string& commandLine) {
    const Clock::time_point deadline = Clock::now() + kFrameWait;
    FrameHeader header{};
    if (Exchange(fd, POLLIN, reinterpret_cast<char*>(&header), sizeof(header), deadline) != Transfer::Done)
        return false;
    if (std::memcmp(header.magic, kMagic, sizeof(kMagic)) != 0 || header.id != SingleInstance::kHandOverId ||
        header.length > SingleInstance::kMaxPayload)
        return false;
    if (header.length == 0)
        return true;
    std::vector<char> payload(header.length);
    if (Exchange(fd, POLLIN, payload.data(), payload.size(), deadline) != Transfer::Done)
        return false;
    // Text ends at its one NUL, the last byte.
    if (std::find(payload.begin(), payload.end(), '\0') != payload.end() - 1)
        return false;
    commandLine.assign(payload.data(), payload.size() - 1);
    return true;
}

} // namespace

std::string SingleInstance::RuntimeFolder(std::string& problem) {
    struct stat status {};
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && runtime[0] == '/' && ::stat(runtime, &status) == 0 && IsPrivateFolder(status))
        return runtime;
    const std::string folder = TemporaryFolder() + "/flashwell-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = folder + " cannot be made: " + std::strerror(errno);
        return {};
    }
    if (::lstat(folder.c_str(), &status) != 0 || S_ISLNK(status.st_mode) || !IsPrivateFolder(status)) {
        problem = folder + " is not a folder of this user's alone";
        return {};
    }
    return folder;
}

SingleInstance::SingleInstance(std::string_view applicationName) {
    std::string problem;
    const std::string folder = RuntimeFolder(problem);
    const std::string stem = std::string(applicationName) + "Prevent";
    // Held for the instance's life: the lock and the socket are made in the folder that was judged private,
    // and a socket whose path is too long for an address is named through it.
    if (problem.empty()) {
        struct stat status {};
        m_folder = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (m_folder < 0)
            problem = folder + " cannot be opened: " + std::strerror(errno);
        else if (::fstat(m_folder, &status) != 0 || !IsPrivateFolder(status))
            problem = folder + " is not a folder of this user's alone";
    }
    if (problem.empty()) {
        m_lock =
            ::openat(m_folder, (stem + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_lock < 0)
            problem = folder + "/" + stem + ".lock cannot be opened: " + std::strerror(errno);
    }
    if (!problem.empty()) {
        std::cerr << "flashwell: every start runs on its own, for " << problem << '\n';
        return;
    }
    int locked;
    do
        locked = ::flock(m_lock, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    m_first = locked == 0;
    m_socketName = stem + ".sock";
    // Through the descriptor, whatever the folder's path: the folder reached is the one that was judged
    // private, even if another took its path since, and a path too long for an address is no matter. Where
    // /proc does not show this process's descriptors, the name is bound and reached from inside the folder.
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(m_folder);
    const std::string throughDescriptor = descriptorPath + "/" + m_socketName;
    struct stat reached {};
    struct stat held {};
    const bool procShowsFolder = ::stat(descriptorPath.c_str(), &reached) == 0 &&
                                 ::fstat(m_folder, &held) == 0 && reached.st_dev == held.st_dev &&
                                 reached.st_ino == held.st_ino;
    if (procShowsFolder && throughDescriptor.size() < sizeof(sockaddr_un::sun_path)) {
        m_socketPath = throughDescriptor;
    } else if (m_socketName.size() >= sizeof(sockaddr_un::sun_path)) {
        std::cerr << "flashwell: a later start cannot hand its command line over, for " << folder << "/"
                  << m_socketName << " is too long a path for a socket\n";
        m_socketName.clear();
    }
}

SingleInstance::~SingleInstance() {
    StopListening();
    if (m_lock >= 0)
        ::close(m_lock);
    if (m_folder >= 0)
        ::close(m_folder);
}

SingleInstance::HandOver SingleInstance::HandOverCommandLine(std::string_view commandLine,
                                                             std::chrono::milliseconds wait) const {
    if (m_lock < 0 || commandLine.size() >= kMaxPayload)
        return HandOver::NoWindow;
    if (m_socketName.empty())
        return HandOver::Unreachable;
    const Clock::time_point deadline = Clock::now() + wait;
    const Descriptor peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (peer.Get() < 0)
        return HandOver::NoWindow;
    // A first instance too busy to accept holds the connection up; the wait covers that too.
    const auto waitSeconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    const timeval limit{static_cast<time_t>(waitSeconds.count()),
                        static_cast<suseconds_t>(std::chrono::microseconds(wait - waitSeconds).count())};
    ::setsockopt(peer.Get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    if (AtSocketAddress(peer.Get(), ::connect, m_socketPath, m_folder, m_socketName) != 0)
        return errno == EAGAIN || errno == EINPROGRESS ? HandOver::TimedOut : HandOver::NoWindow;

    std::vector<char> frame(sizeof(FrameHeader));
    FrameHeader header{};
    std::memcpy(header.magic, kMagic, sizeof(kMagic));
    header.id = kHandOverId;
    if (!commandLine.empty()) {
        header.length = static_cast<uint32_t>(commandLine.size() + 1);
        frame.insert(frame.end(), commandLine.begin(), commandLine.end());
        frame.push_back('\0');
    }
    std::memcpy(frame.data(), &header, sizeof(header));
    const Transfer sent = Exchange(peer.Get(), POLLOUT, frame.data(), frame.size(), deadline);
    char reply = 0;
    switch (sent == Transfer::Done ? Exchange(peer.Get(), POLLIN, &reply, 1, deadline) : sent) {
    case Transfer::TimedOut:
        return HandOver::TimedOut;
    case Transfer::Closed:
        return HandOver::NoWindow;
    case Transfer::Done:
        break;
    }
    return reply == kWindowFound ? HandOver::Handed : HandOver::NoWindow;
}

bool SingleInstance::Listen() {
    if (m_listener >= 0)
        return true;
    if (!m_first || m_socketName.empty())
        return false;
    // Only the lock holder gets here, so a file left at the path belongs to an instance that has ended.
    ::unlinkat(m_folder, m_socketName.c_str(), 0);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0)
        return false;
    if (AtSocketAddress(listener, ::bind, m_socketPath, m_folder, m_socketName) != 0 ||
        ::listen(listener, 16) != 0) {
        ::close(listener);
        return false;
    }
    m_listener = listener;
    return true;
}

void SingleInstance::StopListening() {
    if (m_listener < 0)
        return;
    ::close(m_listener);
    m_listener = -1;
    ::unlinkat(m_folder, m_socketName.c_str(), 0);
}

void SingleInstance::ServeHandOver(const std::function<void(std::string_view commandLine)>& deliver) const {
    if (m_listener < 0)
        return;
    const Descriptor peer(::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    std::string commandLine;
    if (peer.Get() < 0 || !PeerIsThisUser(peer.Get()) || !ReadFrame(peer.Get(), commandLine))
        return;
    if (!commandLine.empty())
        deliver(commandLine);
    char reply = kWindowFound;
    Exchange(peer.Get(), POLLOUT, &reply, 1, Clock::now() + kFrameWait);
}

} // namespace Platform::Shell
