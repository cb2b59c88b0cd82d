/*
 * Runs the debug output against a real UDP socket on the loopback address and checks which
 * datagrams arrive, in which order and how long they are. A test writes through the streams,
 * SendUdp or the notification library, takes the three announcement datagrams that open a new
 * destination, and then the text. The fixture's resolver answers the name lookups and notes the
 * names, so a test can tell when and for what a lookup was made. Target, destination and resolver
 * are process-wide, so the fixture puts all three back after each test.
 */
#include "OVFramework/System/DebugOutput.h"

#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Notification/NotificationDistributor.h"
#include "Platform/Shell/HostName.h"

#include "tests/Support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OV {
namespace {

// A UDP socket on a free loopback port.
class Listener {
public:
    // The zeroed address leaves the port at 0, which lets the kernel choose a free one.
    // getsockname then reads the choice back, in network byte order.
    Listener() {
        m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // Asks for room for 1 MiB, because tests send several datagrams of up to 65507 bytes
        // before they read the first, and UDP drops what does not fit.
        const int size = 1 << 20;
        setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    // The destructor closes the descriptor, so a copy would close it a second time.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener() { close(m_socket); }

    int32_t Port() const { return m_port; }

    // Gives no value on a timeout or a failed receive, whereas an empty datagram gives an empty
    // string. A wait of 0 just looks at what has already arrived.
    std::optional<std::string> NextDatagram(int waitMilliseconds = 10000) {
        pollfd ready{m_socket, POLLIN, 0};
        if (poll(&ready, 1, waitMilliseconds) != 1)
            return std::nullopt;
        // 131072 bytes exceed the longest UDP payload, so recv cuts nothing off, and the string is
        // then shortened to the length received.
        std::string datagram(1 << 17, '\0');
        const ssize_t size = recv(m_socket, datagram.data(), datagram.size(), 0);
        if (size < 0)
            return std::nullopt;
        datagram.resize(static_cast<size_t>(size));
        return datagram;
    }

    // The announcement comes as three datagrams. They have to be taken before the text, or each
    // later NextDatagram would return an earlier piece than the test expects.
    void ExpectAnnouncement(const char* address) {
        EXPECT_EQ(NextDatagram(), "*** APPLICATION Launched on ");
        EXPECT_EQ(NextDatagram(), address);
        EXPECT_EQ(NextDatagram(), "***\n");
    }

private:
    int m_socket = -1;
    int32_t m_port = 0;
};

// A client that refuses to leave its distributor, which the distributor reports as one line.
class RefusingClient : public LNotificationClient {
public:
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override {
        if (refuse)
            throw std::runtime_error("refuses to leave");
        return LNotificationClient::Unsubscribe(sender, id);
    }

    bool refuse = true;
};

class DebugOutputUdpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Any name but "listener.test" gets an empty answer, which counts as unknown. The lambda
        // holds a pointer to the fixture, so TearDown has to remove it before the fixture is gone.
        DebugOutput::SetHostResolver([this](const char* name) {
            m_asked.emplace_back(name);
            return std::string(name) == "listener.test" ? "127.0.0.1" : "";
        });
        // A destination stays once it is set, so one left by an earlier test would keep this
        // test's text from its own listener.
        DebugOutput::ResetUdpDestination();
    }
    void TearDown() override {
        DebugOutput::SetUdpTarget("", -1);
        DebugOutput::ResetUdpDestination();
        DebugOutput::SetHostResolver(nullptr);
    }

    Listener m_listener;
    std::vector<std::string> m_asked;
};

TEST_F(DebugOutputUdpTest, AnnouncesItselfThenSendsEachFlushedPiece) {
    DebugOutput::SetUdpTarget("listener.test", m_listener.Port());
    DebugOutput::Narrow() << "Probe " << 42 << std::endl;
    m_listener.ExpectAnnouncement("127.0.0.1");
    EXPECT_EQ(m_listener.NextDatagram(), "Probe 42\n");
    DebugOutput::Wide() << L"Gr\u00FC\u00DFe " << WString(u"\u20AC") << std::endl;
    EXPECT_EQ(m_listener.NextDatagram(), "Gr\xC3\xBC\xC3\x9F"
                                         "e \xE2\x82\xAC\n");
    // One lookup serves both writes: the narrow and the wide stream share the destination.
    EXPECT_EQ(m_asked, std::vector<std::string>{"listener.test"});
}

// The notification library writes below the debug output, through the one line sink that the debug output
// took over when it started.
TEST_F(DebugOutputUdpTest, ALineOfTheNotificationLibraryReachesTheTarget) {
    DebugOutput::SetUdpTarget("listener.test", m_listener.Port());
    const RCPtr<LNotificationDistributor> distributor = LNotificationDistributor::Create();
    const RCPtr<RefusingClient> client(new RefusingClient);
    client->Subscribe(distributor, u"TEST_SINK", 0);
    // The exception from the client does not come out of this call. It is turned into a line of
    // text and the result is still S_OK.
    EXPECT_EQ(distributor->UnregisterAllClients(), S_OK);
    m_listener.ExpectAnnouncement("127.0.0.1");
    const std::optional<std::string> line = m_listener.NextDatagram();
    ASSERT_TRUE(line);
    // Only the end of the line is compared, which leaves open what the library puts in front of
    // it.
    EXPECT_NE(line->find("did not unsubscribe: refuses to leave\n"), std::string::npos) << *line;
    // Lets the client leave normally from here on, so that an Unsubscribe during the release of
    // both objects does not throw.
    client->refuse = false;
}

TEST_F(DebugOutputUdpTest, AnUnknownHostFallsBackToThisComputerThenToLoopback) {
    const struct {
        const char* host;
        std::vector<std::string> asked;
    } cases[] = {
        {"no.such.host", {"no.such.host", Platform::Shell::HostName()}},
        {nullptr, {Platform::Shell::HostName()}},
    };
    for (const auto& c : cases) {
        m_asked.clear();
        // Without the reset the second case would reuse the first destination, with no lookup and
        // no announcement.
        DebugOutput::ResetUdpDestination();
        DebugOutput::SendUdp(c.host, m_listener.Port(), "text");
        m_listener.ExpectAnnouncement("127.0.0.1");
        EXPECT_EQ(m_listener.NextDatagram(), "text");
        EXPECT_EQ(m_asked, c.asked) << (c.host ? c.host : "no host");
    }
}

TEST_F(DebugOutputUdpTest, TheDestinationOnceSetNeverChanges) {
    Listener other;
    // A null text still sets up the destination and announces it, but adds no datagram of its own.
    DebugOutput::SendUdp("listener.test", m_listener.Port(), nullptr);
    m_listener.ExpectAnnouncement("127.0.0.1");
    // Empty text sends nothing: the next datagram to arrive is the one from the following call.
    DebugOutput::SendUdp("elsewhere.test", other.Port(), "");
    DebugOutput::SendUdp("elsewhere.test", other.Port(), "still here");
    EXPECT_EQ(m_listener.NextDatagram(), "still here");
    // No wait is needed, since the later text has already been received and a misdirected one
    // would be queued by now.
    EXPECT_EQ(other.NextDatagram(0), std::nullopt);
}

TEST_F(DebugOutputUdpTest, PortsOutsideTheUdpRangeKeepTheTextOnStandardError) {
    // Cut to 16 bits, 70000 would turn into port 4464 and -5000 into 60536, both valid, so the
    // range has to be checked on the full number.
    for (const int32_t port : {70000, 65536, 0, -1, -5000}) {
        StandardErrorCapture capture;
        DebugOutput::SetUdpTarget("listener.test", port);
        DebugOutput::Narrow() << "port " << port << std::endl;
        EXPECT_EQ(capture.NextPiece(), "port " + std::to_string(port) + "\n");
    }
    DebugOutput::SendUdp("listener.test", 70000, "dropped");
    EXPECT_TRUE(m_asked.empty()) << "no destination is set up for a port outside the range";
}

TEST_F(DebugOutputUdpTest, PiecesTooLongForOneDatagramAreSplitBetweenUTF8Sequences) {
    const std::string euro = "\xE2\x82\xAC";
    // 65507 bytes is the most one IPv4 datagram can carry. After 65505 x the three-byte euro sign
    // would end at 65508, so it moves whole to the second datagram, 3 + 10 = 13 bytes. After 65504
    // x it ends exactly at 65507 and stays, which leaves 10.
    const struct {
        std::string piece;
        std::vector<size_t> sizes;
    } cases[] = {
        {std::string(70000, 'x'), {65507, 4493}},
        {std::string(65505, 'x') + euro + std::string(10, 'y'), {65505, 13}},
        {std::string(65504, 'x') + euro + std::string(10, 'y'), {65507, 10}},
        {std::string(65507 * 2 + 1, 'x'), {65507, 65507, 1}},
    };
    DebugOutput::SetUdpTarget("listener.test", m_listener.Port());
    // Sets up and announces the destination ahead of the loop, so that the first datagram read
    // there is already text.
    DebugOutput::SendUdp(nullptr, m_listener.Port(), nullptr);
    m_listener.ExpectAnnouncement("127.0.0.1");
    for (const auto& c : cases) {
        // One character at a time: such writes are not cut into 1023-character pieces.
        auto writer = DebugOutput::Narrow();
        for (const char character : c.piece)
            writer << character;
        writer << std::flush;
        std::string joined;
        for (const size_t size : c.sizes) {
            const std::optional<std::string> datagram = m_listener.NextDatagram();
            ASSERT_TRUE(datagram);
            EXPECT_EQ(datagram->size(), size);
            joined += *datagram;
        }
        // The sizes alone would not show lost or reordered bytes, so the datagrams are joined and
        // compared with the whole piece.
        EXPECT_EQ(joined, c.piece);
    }
}

} // namespace
} // namespace OV
