/*
 * Plays both sides of the single-instance rule inside one process: a first SingleInstance holds a
 * lock file and listens on a Unix socket, and a second one sends it a command line. The fixture
 * points XDG_RUNTIME_DIR at a temporary folder, where the lock and the socket meet. RawSocket
 * takes the place of either side to check the exact bytes or to misbehave. A hand-over blocks
 * until it is answered, so it runs on a thread of its own wherever the test has to answer it.
 */
#include "Platform/Shell/SingleInstance.h"

#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare environ; the spawned child gets this environment.
extern char** environ;

namespace {

using Platform::Shell::SingleInstance;
using HandOver = Platform::Shell::SingleInstance::HandOver;
using namespace std::chrono_literals;

constexpr const char* kName = "Flashwell_Test";

std::string SocketPath(const TestSupport::TemporaryFolder& folder) {
    return folder / (std::string(kName) + "Prevent.sock");
}

// Builds the 12-byte header, four magic bytes and two integers in the machine's byte order, and
// then the payload. The length is passed apart from the payload so that a test can announce more
// than it sends.
std::string Frame(uint32_t id, uint32_t length, const std::string& payload) {
    std::string frame = "OVCD";
    frame.append(reinterpret_cast<const char*>(&id), 4);
    frame.append(reinterpret_cast<const char*>(&length), 4);
    return frame + payload;
}

// A socket bound at a path; Accept takes one connection.
class RawSocket {
public:
    RawSocket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~RawSocket() { ::close(m_fd); }
    // A copy would close the same descriptor twice, so an accepted connection travels in a
    // unique_ptr instead.
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;
    explicit RawSocket(int fd) : m_fd(fd) {}

    // The path has to fit sun_path together with its final NUL, 108 bytes on Linux, as strcpy does
    // not check the length.
    static sockaddr_un Address(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        return address;
    }
    // Without listening, the bind leaves a socket file that refuses connections. The file stays
    // when the descriptor closes, which is how the tests make a stale one.
    void Bind(const std::string& path, bool listening = true) {
        const sockaddr_un address = Address(path);
        ASSERT_EQ(::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        if (listening) {
            ASSERT_EQ(::listen(m_fd, 4), 0);
        }
    }
    bool Connect(const std::string& path) {
        const sockaddr_un address = Address(path);
        return ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    }
    // A waiting connection, arrived bytes and the peer's end all count as readable, so neither
    // accept nor recv blocks after it. After kPatience it gives false, which keeps a broken
    // hand-over from hanging the test.
    bool Readable() const {
        pollfd entry{m_fd, POLLIN, 0};
        return ::poll(&entry, 1,
                      static_cast<int>(std::chrono::milliseconds(TestSupport::kPatience).count())) == 1;
    }
    std::unique_ptr<RawSocket> Accept() const {
        return Readable() ? std::make_unique<RawSocket>(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC))
                          : nullptr;
    }
    void Send(const std::string& bytes) {
        // With MSG_NOSIGNAL a peer that has closed makes the assertion fail, where SIGPIPE would
        // end the whole test program.
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Everything up to the peer's end, or up to `count` bytes.
    std::string Receive(size_t count = SIZE_MAX) const {
        std::string bytes;
        char buffer[4096];
        // Never reads past count, so extra bytes stay queued for the next call to find. A count
        // also lets it return while the peer keeps the connection open; without one it would wait
        // for the peer's end or the timeout.
        while (bytes.size() < count && Readable()) {
            const ssize_t got = ::recv(m_fd, buffer, std::min(sizeof(buffer), count - bytes.size()), 0);
            if (got <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(got));
        }
        return bytes;
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// A later start's hand-over, served by the listening first instance; what it delivered goes to delivered.
HandOver ServedHandOver(SingleInstance& first, const SingleInstance& second, const std::string& commandLine,
                        std::vector<std::string>& delivered) {
    // The sender waits for its answer while this thread serves it; calling both in turn on one
    // thread would never get to the serving.
    std::future<HandOver> handOver =
        std::async(std::launch::async, [&] { return second.HandOverCommandLine(commandLine); });
    pollfd entry{first.ListeningDescriptor(), POLLIN, 0};
    EXPECT_EQ(::poll(&entry, 1, static_cast<int>(std::chrono::milliseconds(TestSupport::kPatience).count())),
              1);
    first.ServeHandOver([&](std::string_view text) { delivered.emplace_back(text); });
    // A hand-over that is late is reported as NoWindow. The future's destructor still waits for
    // the thread, so the references it captured stay valid until it is done.
    return TestSupport::WaitFor(handOver) ? handOver.get() : HandOver::NoWindow;
}

class SingleInstanceTest : public testing::Test {
protected:
    // Declared before the environment that takes its path: members are built in this order and
    // destroyed in reverse, so the folder outlives the variable's guard.
    TestSupport::TemporaryFolder m_runtime;
    TestSupport::ScopedEnvironment m_environment{"XDG_RUNTIME_DIR", m_runtime.Path().c_str()};
};

// All the locks are taken in one process, so the lock has to conflict there too, which fcntl's
// POSIX record locks would not do.
TEST_F(SingleInstanceTest, TwoLocksOfOneNameConflict) {
    SingleInstance first(kName);
    SingleInstance second(kName);
    SingleInstance other("Other");
    EXPECT_TRUE(first.IsFirst());
    EXPECT_FALSE(second.IsFirst());
    EXPECT_TRUE(other.IsFirst());
    EXPECT_FALSE(second.Listen()) << "only the lock holder listens";
    struct stat status {};
    ASSERT_EQ(::stat((m_runtime / (std::string(kName) + "Prevent.lock")).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

// A child that inherited the lock's descriptor would share its open file and could keep the lock
// held after the holder is gone. The spawn asks for no descriptor to be closed, so the lock file's
// own has to close on exec.
TEST_F(SingleInstanceTest, TheLockFreesWithItsHolderThoughAChildItStartedLivesOn) {
    auto holder = std::make_unique<SingleInstance>(kName);
    ASSERT_TRUE(holder->IsFirst());
    pid_t child = 0;
    const char* arguments[] = {"sleep", "60", nullptr};
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(arguments), environ), 0);
    // posix_spawnp may return while the child's exec is still closing the descriptors it got: the child lives
    // on once its own program runs, which the system shows as its command line.
    const std::string commandLine = "/proc/" + std::to_string(child) + "/cmdline";
    ASSERT_TRUE(
        TestSupport::WaitUntil([&] { return TestSupport::ReadFileText(commandLine).starts_with("sleep"); }));
    holder.reset();
    SingleInstance next(kName);
    EXPECT_TRUE(next.IsFirst());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

TEST_F(SingleInstanceTest, NobodyListeningMeansAFurtherInstance) {
    SingleInstance first(kName);
    SingleInstance second(kName);
    EXPECT_EQ(second.HandOverCommandLine("flashwell"), HandOver::NoWindow) << "no socket file";
    {
        // Closed at the end of this block, while its file stays: the later start finds a path to
        // connect to, but is refused.
        RawSocket stale;
        stale.Bind(SocketPath(m_runtime), false);
    }
    EXPECT_EQ(second.HandOverCommandLine("flashwell"), HandOver::NoWindow)
        << "a socket file nobody listens on";
}

TEST_F(SingleInstanceTest, ALaterStartSendsItsCommandLineWithItsNulAndWaitsForTheAnswer) {
    SingleInstance first(kName);
    SingleInstance second(kName);
    // 53 bytes, with the accented letter as two in UTF-8, and the NUL makes the 54 in the frame.
    // An empty line is sent as length 0, without a NUL.
    const std::string line = "/opt/flashwell/flashwell -SILENT \"C:/my files/\xC3\xA9.led\"";
    const struct {
        std::string commandLine;
        std::string frame;
    } cases[] = {
        {line, Frame(1125, 54, line + '\0')},
        {"", Frame(1125, 0, "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        // Bound anew for each row, which works because the loop unlinks the file at its end: bind
        // fails on a path that exists.
        RawSocket listener;
        listener.Bind(SocketPath(m_runtime));
        std::future<HandOver> handOver =
            std::async(std::launch::async, [&] { return second.HandOverCommandLine(c.commandLine); });
        const std::unique_ptr<RawSocket> peer = listener.Accept();
        ASSERT_TRUE(peer);
        // Reads exactly the frame's size, since the sender keeps the connection open for its
        // answer and no end would come yet.
        EXPECT_EQ(peer->Receive(c.frame.size()), c.frame);
        peer->Send("1");
        ASSERT_TRUE(TestSupport::WaitFor(handOver));
        EXPECT_EQ(handOver.get(), HandOver::Handed);
        EXPECT_EQ(peer->Receive(), "") << "nothing follows the frame";
        ::unlink(SocketPath(m_runtime).c_str());
    }
}

TEST_F(SingleInstanceTest, AFirstInstanceThatDoesNotAnswerCountsAsFound) {
    SingleInstance first(kName);
    SingleInstance second(kName);
    RawSocket listener;
    listener.Bind(SocketPath(m_runtime));
    // Nobody has accepted yet, but the listen queue completes the connection, so the sender gets
    // through and then waits 50 ms in vain.
    EXPECT_EQ(second.HandOverCommandLine("flashwell", 50ms), HandOver::TimedOut);
    // The timed-out connection is still in the queue and has to be taken out first, or the Accept
    // further down would get it instead of the new one.
    std::unique_ptr<RawSocket> peer = listener.Accept();
    ASSERT_TRUE(peer);
    peer.reset();
    // One that closes without an answer did not find its window.
    std::future<HandOver> handOver =
        std::async(std::launch::async, [&] { return second.HandOverCommandLine("x"); });
    listener.Accept().reset();
    ASSERT_TRUE(TestSupport::WaitFor(handOver));
    EXPECT_EQ(handOver.get(), HandOver::NoWindow);
}

TEST_F(SingleInstanceTest, TheListeningFirstInstanceTakesTheCommandLine) {
    SingleInstance first(kName);
    SingleInstance second(kName);
    {
        // Left by an instance that ended: replaced.
        RawSocket stale;
        stale.Bind(SocketPath(m_runtime), false);
    }
    ASSERT_TRUE(first.Listen());
    for (const std::string commandLine : {"/opt/flashwell/flashwell -SILENT", ""}) {
        SCOPED_TRACE(commandLine);
        std::vector<std::string> delivered;
        EXPECT_EQ(ServedHandOver(first, second, commandLine, delivered), HandOver::Handed);
        // An empty command line is answered as handed over, yet the callback is not called for it.
        EXPECT_EQ(delivered, commandLine.empty() ? std::vector<std::string>{} : std::vector{commandLine});
    }
    first.StopListening();
    EXPECT_EQ(second.HandOverCommandLine("flashwell"), HandOver::NoWindow);
    EXPECT_NE(::access(SocketPath(m_runtime).c_str(), F_OK), 0) << "the socket file goes with the window";
}

TEST_F(SingleInstanceTest, ABadFrameIsClosedWithNoAnswerAndNoCall) {
    SingleInstance first(kName);
    ASSERT_TRUE(first.Listen());
    // Each row spoils a good frame. The one above the cap sends just 4 bytes, so it has to be
    // turned down by its announced length; the short one announces 9 bytes and sends 3.
    const struct {
        const char* what;
        std::string frame;
    } cases[] = {
        {"a wrong id", Frame(1126, 2, std::string("x") + '\0')},
        {"a wrong magic", "OVCX" + Frame(1125, 2, std::string("x") + '\0').substr(4)},
        {"more than the cap", Frame(1125, SingleInstance::kMaxPayload + 1, "xxxx")},
        {"no final NUL", Frame(1125, 2, "xy")},
        {"a NUL inside", Frame(1125, 3, std::string("x\0y", 3))},
        {"a short frame", Frame(1125, 9, "abc")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawSocket client;
        ASSERT_TRUE(client.Connect(SocketPath(m_runtime)));
        // Closing only the writing side afterwards lets the server see where a short frame ends,
        // while the client can still read an answer if one came.
        client.Send(c.frame);
        ::shutdown(client.Get(), SHUT_WR);
        bool called = false;
        // Needs no second thread: the connection and its bytes already wait in the socket's
        // queues.
        first.ServeHandOver([&](std::string_view) { called = true; });
        EXPECT_FALSE(called);
        EXPECT_EQ(client.Receive(), "");
    }
}

TEST_F(SingleInstanceTest, WithoutAPrivateFolderEveryStartRunsOnItsOwnAfterOneLine) {
    TestSupport::TemporaryFolder temporary;
    const std::string fallback = temporary / ("flashwell-" + std::to_string(::getuid()));
    const std::string elsewhere = temporary / "elsewhere";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    // The link leads to a folder of the same user with mode 0700, so only its being a link can
    // rule it out. The relative runtime path is passed over in favour of the fallback, which is
    // then too open.
    const struct {
        const char* what;
        std::optional<std::string> runtime;
        std::function<void()> prepare;
    } cases[] = {
        {"a fallback that is a link", std::nullopt,
         [&] {
             ASSERT_EQ(::symlink(elsewhere.c_str(), fallback.c_str()), 0);
         }},
        {"a fallback others may read", "relative/runtime",
         [&] {
             ASSERT_EQ(::mkdir(fallback.c_str(), 0755), 0);
         }},
    };
    TestSupport::ScopedEnvironment tmpdir("TMPDIR", temporary.Path().c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
        ::unlink(fallback.c_str());
        ::rmdir(fallback.c_str());
        // The path is free by now: unlink takes away a link left by the row before, rmdir an empty
        // folder, and the call that does not apply just fails.
        c.prepare();
        testing::internal::CaptureStderr();
        SingleInstance first(kName);
        SingleInstance second(kName);
        const std::string said = TestSupport::CapturedStandardError();
        // With no folder to hold a lock, both count as first, and each has written one line, hence
        // the two newlines below.
        EXPECT_TRUE(first.IsFirst());
        EXPECT_TRUE(second.IsFirst());
        EXPECT_FALSE(first.Listen());
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    }
}

// However long the runtime folder's path, a later start is refused and hands its command line over through
// the socket in that folder.
TEST_F(SingleInstanceTest, ARuntimeFolderOfAnyLengthKeepsTheRuleAndTheHandOver) {
    TestSupport::TemporaryFolder temporary;
    // The two names and their slash alone make 121 characters, more than sun_path holds, wherever
    // the temporary folder lies.
    const std::string deep = temporary / (std::string(60, 'd') + "/" + std::string(60, 'e'));
    std::filesystem::create_directories(deep);
    // create_directories leaves the mode to the umask; the folder has to be its user's alone to be
    // accepted.
    ASSERT_EQ(::chmod(deep.c_str(), 0700), 0);
    const struct {
        const char* what;
        std::optional<std::string> runtime;
        std::string folder;
    } cases[] = {
        {"XDG_RUNTIME_DIR", deep, deep},
        {"TMPDIR", std::nullopt, deep + "/flashwell-" + std::to_string(::getuid())},
    };
    TestSupport::ScopedEnvironment tmpdir("TMPDIR", deep.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtime);
        testing::internal::CaptureStderr();
        SingleInstance first(kName);
        SingleInstance second(kName);
        EXPECT_EQ(TestSupport::CapturedStandardError(), "");
        EXPECT_TRUE(first.IsFirst());
        EXPECT_FALSE(second.IsFirst());
        ASSERT_TRUE(first.Listen());
        const std::string socket = c.folder + "/" + kName + "Prevent.sock";
        // Guards the test itself: with a shorter path the rows would pass without trying the long
        // case.
        ASSERT_GE(socket.size(), sizeof(sockaddr_un::sun_path));
        EXPECT_EQ(::access(socket.c_str(), F_OK), 0) << "the socket sits in the folder";
        std::vector<std::string> delivered;
        EXPECT_EQ(ServedHandOver(first, second, "flashwell -SILENT", delivered), HandOver::Handed);
        EXPECT_EQ(delivered, std::vector<std::string>{"flashwell -SILENT"});
        first.StopListening();
        EXPECT_NE(::access(socket.c_str(), F_OK), 0);
    }
}

// The socket lies in the folder that each start judged private, even when another folder took that folder's
// path since; where /proc is not mounted as well, reached from inside that folder.
void HandOverThroughTheCheckedFolder(const std::string& root) {
    const std::string checked = root + "-run";
    const std::string moved = root + "-moved";
    ASSERT_EQ(::mkdir(checked.c_str(), 0700), 0);
    const TestSupport::ScopedEnvironment runtime("XDG_RUNTIME_DIR", checked.c_str());
    // Both are built before the folders are swapped, so both have checked the folder that is moved
    // away below.
    SingleInstance first(kName);
    SingleInstance second(kName);
    ASSERT_TRUE(first.IsFirst());
    ASSERT_FALSE(second.IsFirst());
    // The checked folder moves away and another, of the same user and mode, takes its path.
    ASSERT_EQ(::rename(checked.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::mkdir(checked.c_str(), 0700), 0);

    // Opening the socket by the path in XDG_RUNTIME_DIR would now land in the new folder, which
    // the next two checks tell apart.
    ASSERT_TRUE(first.Listen());
    const std::string socket = std::string("/") + kName + "Prevent.sock";
    EXPECT_EQ(::access((moved + socket).c_str(), F_OK), 0) << "the socket sits in the checked folder";
    EXPECT_NE(::access((checked + socket).c_str(), F_OK), 0) << "the socket sits in the other folder";
    std::vector<std::string> delivered;
    EXPECT_EQ(ServedHandOver(first, second, "flashwell -x", delivered), HandOver::Handed);
    EXPECT_EQ(delivered, std::vector<std::string>{"flashwell -x"});
    first.StopListening();
    EXPECT_NE(::access((moved + socket).c_str(), F_OK), 0);
    // Entering the folder is one way to reach a socket there by a short name; the process must not
    // be left in it.
    char here[PATH_MAX];
    EXPECT_NE(std::string(::getcwd(here, sizeof(here))), moved) << "the working directory stays";
}

TEST_F(SingleInstanceTest, TheHandOverGoesThroughTheFolderThatWasCheckedThoughAnotherTookItsPath) {
    HandOverThroughTheCheckedFolder(m_runtime / "with");
    // A thread of a mount namespace of its own, where an empty file system hides /proc; the threads it starts
    // share that namespace.
    std::string unavailable;
    // unshare affects only the thread that calls it, so the rest of the test program keeps its
    // /proc. CLONE_NEWNS also gives the thread a working directory of its own.
    std::thread([&] {
        // The order matters: the mounts are made private first, or the empty /proc could spread to
        // the namespace this one was copied from. These calls need privileges that a test run may
        // lack.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0) {
            unavailable = std::string("/proc cannot be hidden in a mount namespace: ") + std::strerror(errno);
            return;
        }
        // A failed assertion here leaves just the lambda, not the test.
        ASSERT_NE(::access("/proc/self/fd", F_OK), 0);
        SCOPED_TRACE("without /proc");
        HandOverThroughTheCheckedFolder(m_runtime / "without");
    }).join();
    // Read after the join, so the two threads do not race for the string. Skipping has to happen
    // in the test's own body, and the run with /proc has been checked by then.
    if (!unavailable.empty())
        GTEST_SKIP() << unavailable;
}

// A name that no address can hold still keeps a later start from running beside the first.
TEST_F(SingleInstanceTest, ANameTooLongForAnyAddressKeepsTheLockAndGivesUpTheHandOver) {
    // With Prevent.sock it makes 112 characters, too many for sun_path even without a folder, yet
    // well below the 255 bytes of a usual file name, so the lock file can still be made.
    const std::string name(100, 'A');
    testing::internal::CaptureStderr();
    SingleInstance first(name);
    SingleInstance second(name);
    const std::string said = TestSupport::CapturedStandardError();
    EXPECT_TRUE(first.IsFirst());
    EXPECT_FALSE(second.IsFirst());
    EXPECT_FALSE(first.Listen());
    // Kept apart from NoWindow, as a first instance does exist here and only the way to it is
    // closed.
    EXPECT_EQ(second.HandOverCommandLine("flashwell"), HandOver::Unreachable);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
    EXPECT_NE(said.find("too long a path for a socket"), std::string::npos) << said;
}

TEST_F(SingleInstanceTest, TheFallbackFolderIsMadePrivate) {
    TestSupport::TemporaryFolder temporary;
    TestSupport::ScopedEnvironment runtime("XDG_RUNTIME_DIR", nullptr);
    TestSupport::ScopedEnvironment tmpdir("TMPDIR", temporary.Path().c_str());
    std::string problem;
    const std::string folder = SingleInstance::RuntimeFolder(problem);
    EXPECT_EQ(folder, temporary / ("flashwell-" + std::to_string(::getuid())));
    EXPECT_EQ(problem, "");
    struct stat status {};
    // lstat looks at the entry itself, so a link to a private folder would not pass for one.
    ASSERT_EQ(::lstat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    SingleInstance first(kName);
    SingleInstance second(kName);
    // Exactly one of the two is first, which shows that the lock works in the fallback folder,
    // here one that exists already.
    EXPECT_NE(first.IsFirst(), second.IsFirst());
}

} // namespace
