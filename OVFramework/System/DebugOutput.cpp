/*
 * Collects diagnostic text per statement, buffers it per channel and delivers it as UTF-8 to
 * standard error or over UDP. A DebugWriter fills its own DebugStatementBuffer, whose hand-over
 * replays the text into the channel's current stream under that channel's lock. The default
 * stream's buffer passes each flushed piece to Deliver, which picks the destination from the
 * stored port; the console stream bypasses Deliver. All state sits in one DebugRecord that is made
 * on first use. Locks are taken in the order channel, then UDP link.
 */
#include "OVFramework/System/DebugOutput.h"

#include "OVFramework/ObjectBase/DebugReport.h"
#include "Platform/Shell/HostName.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace OV {

namespace {

// Bulk writes flush before the buffer would hold more than this.
constexpr std::streamsize kPieceLimit = 1023;
// The largest payload of one IPv4 UDP datagram.
constexpr size_t kLargestDatagram = 65507;

// Surrogates and values above 0x10FFFF are no Unicode scalar values, so they are replaced by
// U+FFFD before the length is chosen. U+20AC, for example, takes the three-byte branch: 0xE0|0x2,
// 0x80|0x02 and 0x80|0x2C give E2 82 AC.
void AppendUTF8(std::string& out, uint32_t point) {
    if (point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
        point = 0xFFFD;
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// Narrow text is taken to be UTF-8 already and is only copied; this overload lets the templates
// call ToUTF8 for either character type.
std::string ToUTF8(std::string_view text) {
    return std::string(text);
}

// Each wchar_t counts as one whole code point, so surrogate pairs are not joined here; the WString
// operator<< joins them before the text gets this far.
std::string ToUTF8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (const wchar_t character : text)
        AppendUTF8(out, static_cast<uint32_t>(character));
    return out;
}

// Unbuffered: every write goes straight to standard error.
template <class C>
class StandardErrorBuffer final : public std::basic_streambuf<C> {
public:
    using int_type = typename std::basic_streambuf<C>::int_type;
    using traits_type = typename std::basic_streambuf<C>::traits_type;

protected:
    std::streamsize xsputn(const C* text, std::streamsize count) override {
        WriteToStandardError(ToUTF8(std::basic_string_view<C>(text, static_cast<size_t>(count))));
        return count;
    }
    // There is no put area, so each sputc ends up here and makes a write of its own. End-of-file
    // carries no character and must be answered with something other than eof, which would mean
    // failure.
    int_type overflow(int_type character) override {
        if (traits_type::eq_int_type(character, traits_type::eof()))
            return traits_type::not_eof(character);
        const C unit = traits_type::to_char_type(character);
        xsputn(&unit, 1);
        return character;
    }
};

// Writers hold a reference to current, not a copy of the pointer, so the stream is chosen when a
// statement is handed over rather than when it begins.
template <class C>
struct DebugChannel {
    Mutex lock;
    basic_dostream<C> debugStream{lock};
    StandardErrorBuffer<C> consoleBuffer;
    std::basic_ostream<C> consoleStream{&consoleBuffer};
    std::basic_ostream<C>* current = &debugStream; // changed under lock
};

// Where datagrams go; set up by the first datagram.
struct UdpLink {
    std::mutex lock;
    std::string host;
    int socket = -1;
    sockaddr_in destination{};
    DebugOutput::HostResolver resolver;
};

// The port is atomic because Deliver reads it without the link's lock. Its start value of -1 is no
// UDP port, so text goes to standard error until a target is set.
struct DebugRecord {
    DebugChannel<char> narrow;
    DebugChannel<wchar_t> wide;
    std::atomic<int32_t> port{-1};
    UdpLink udp;
};

// Flushes debugStream even when the console is current: the console stream holds nothing back,
// while debugStream may still have text pending.
template <class C>
void FlushChannel(DebugChannel<C>& channel) {
    const MutexLock guard(&channel.lock);
    channel.debugStream.flush();
}

void Deliver(std::string_view text);

// The local static makes creation happen once even when threads race for it. The exit handler
// captures nothing, as atexit takes a plain function pointer, and so fetches the record through
// Record() again.
DebugRecord& Record() {
    static DebugRecord* const record = [] {
        auto* created = new DebugRecord;
        std::atexit([] {
            FlushChannel(Record().narrow);
            FlushChannel(Record().wide);
        });
        // From now on the lines of the lower libraries go where the streams' text goes.
        SetDebugLineWriter(Deliver);
        return created;
    }();
    return *record;
}

// Takes the first IPv4 address found, since the destination is a sockaddr_in. The dotted text is
// written before freeaddrinfo releases the memory that address points into. A failed lookup gives
// an empty text, which sends OpenUdpLink to its next choice.
std::string ResolveIPv4(const char* name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return {};
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool written = inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof dotted) != nullptr;
    freeaddrinfo(found);
    return written ? dotted : std::string();
}

bool IsUdpPort(int32_t port) {
    return port >= 1 && port <= 65535;
}

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where a piece too long for one datagram is cut: before the UTF-8 sequence that would not fit whole, unless
// the text is no UTF-8 there.
size_t DatagramSize(std::string_view text) {
    if (text.size() <= kLargestDatagram)
        return text.size();
    // A UTF-8 sequence has at most three continuation bytes, so four positions are enough to find
    // its start. If a three-byte sequence starts at 65506, text[65507] is a continuation byte and
    // the cut falls at 65506. The result is never 0, which keeps SendDatagrams moving forward.
    for (size_t cut = kLargestDatagram; cut + 3 >= kLargestDatagram; --cut) {
        if (!IsContinuationByte(text[cut]))
            return cut;
    }
    return kLargestDatagram;
}

// The caller holds the link's lock and has an open socket. An empty text sends nothing, and a
// piece that fails to send is skipped, not retried.
void SendDatagrams(const UdpLink& link, std::string_view text) {
    while (!text.empty()) {
        const size_t size = DatagramSize(text);
        // Send errors are dropped: diagnostics must never fail the program.
        (void)sendto(link.socket, text.data(), size, 0, reinterpret_cast<const sockaddr*>(&link.destination),
                     sizeof link.destination);
        text.remove_prefix(size);
    }
}

// The first datagram's set-up: false when no socket could be made.
bool OpenUdpLink(UdpLink& link, const char* host, int32_t port) {
    // The two operands differ in type, so the conditional yields a temporary HostResolver that
    // this reference keeps alive. The resolver runs under the link's lock, which is not recursive:
    // it must not call back into the UDP functions or flush text to UDP.
    const DebugOutput::HostResolver& resolve = link.resolver ? link.resolver : ResolveIPv4;
    std::string address = host ? resolve(host) : std::string();
    if (address.empty()) {
        if (const std::string name = Platform::Shell::HostName(); !name.empty())
            address = resolve(name.c_str());
    }
    // Also catches a resolver that returns something other than a dotted address. The address text
    // is replaced as well, because the announcement below sends it.
    if (address.empty() || inet_pton(AF_INET, address.c_str(), &link.destination.sin_addr) != 1) {
        address = "127.0.0.1";
        inet_pton(AF_INET, address.c_str(), &link.destination.sin_addr);
    }
    link.destination.sin_family = AF_INET;
    link.destination.sin_port = htons(static_cast<uint16_t>(port));
    link.socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // The socket stays negative, so the next text to be sent tries the whole set-up again.
    if (link.socket < 0)
        return false;
    SendDatagrams(link, "*** APPLICATION Launched on ");
    SendDatagrams(link, address);
    SendDatagrams(link, "***\n");
    return true;
}

// The port is checked on each call, even with the link open, though only the opening call uses its
// value. An empty text still opens the link and sends the announcement.
void SendText(const char* host, int32_t port, std::string_view text) {
    if (!IsUdpPort(port))
        return;
    UdpLink& link = Record().udp;
    const std::lock_guard guard(link.lock);
    if (link.socket < 0 && !OpenUdpLink(link, host, port))
        return;
    SendDatagrams(link, text);
}

// A flushed piece goes to UDP when a port is set, else to the debugger output.
void Deliver(std::string_view text) {
    DebugRecord& record = Record();
    const int32_t port = record.port.load();
    if (!IsUdpPort(port)) {
        WriteToStandardError(text);
        return;
    }
    std::string host;
    {
        // The host is copied and the lock released first, because SendText takes the same
        // non-recursive mutex.
        const std::lock_guard guard(record.udp.lock);
        host = record.udp.host;
    }
    SendText(host.empty() ? nullptr : host.c_str(), port, text);
}

} // namespace

// Text still pending would be lost with the buffer, so it is delivered here; the Mutex must
// therefore outlive the buffer.
template <class C>
basic_debugbuf<C>::~basic_debugbuf() {
    const MutexLock guard(&m_lock);
    Flush();
}

// Fills the buffer up to the limit and flushes only when more text follows. Writing 2500
// characters into an empty buffer delivers two pieces of 1023 and leaves 454 pending.
template <class C>
std::streamsize basic_debugbuf<C>::xsputn(const C* text, std::streamsize count) {
    const MutexLock guard(&m_lock);
    std::streamsize written = 0;
    while (written < count) {
        if (Pending() >= kPieceLimit)
            Flush();
        const std::streamsize part = std::min(kPieceLimit - Pending(), count - written);
        const std::streamsize stored = std::basic_stringbuf<C>::xsputn(text + written, part);
        if (stored <= 0)
            break;
        written += stored;
    }
    return written;
}

// Reached only when the put area is full; the base class then enlarges it. No flush happens here,
// so single characters can take the buffer past the limit until the next bulk write or sync.
template <class C>
typename basic_debugbuf<C>::int_type basic_debugbuf<C>::overflow(int_type character) {
    const MutexLock guard(&m_lock);
    return std::basic_stringbuf<C>::overflow(character);
}

template <class C>
int basic_debugbuf<C>::sync() {
    const MutexLock guard(&m_lock);
    Flush();
    return 0;
}

// The caller holds m_lock. The text is copied out before str() resets the put area it is read
// from. Deliver may then take the UDP lock, so code holding that lock must not write to these
// streams.
template <class C>
void basic_debugbuf<C>::Flush() {
    const std::string text = ToUTF8(std::basic_string_view<C>(this->pbase(), static_cast<size_t>(Pending())));
    this->str(std::basic_string<C>());
    Deliver(text);
}

template <class C>
basic_dostream<C>::basic_dostream(Mutex& lock) : m_buffer(std::make_unique<basic_debugbuf<C>>(lock)) {
    // The buffer is a member and does not exist yet while the stream base is constructed, so it is
    // attached here.
    this->init(m_buffer.get());
}

template <class C>
std::streamsize DebugStatementBuffer<C>::xsputn(const C* text, std::streamsize count) {
    Add(false, text, count);
    return count;
}

template <class C>
typename DebugStatementBuffer<C>::int_type DebugStatementBuffer<C>::overflow(int_type character) {
    using traits_type = typename std::basic_streambuf<C>::traits_type;
    if (traits_type::eq_int_type(character, traits_type::eof()))
        return traits_type::not_eof(character);
    const C unit = traits_type::to_char_type(character);
    Add(true, &unit, 1);
    return character;
}

template <class C>
int DebugStatementBuffer<C>::sync() {
    HandOver(true);
    return 0;
}

// Neighbouring writes of one kind are merged, and a change of kind starts a new piece. Bulk "ab",
// bulk "cd" and a single 'e' become the two pieces "abcd" and "e", which keeps the order.
template <class C>
void DebugStatementBuffer<C>::Add(bool characters, const C* text, std::streamsize count) {
    if (m_pieces.empty() || m_pieces.back().characters != characters)
        m_pieces.push_back({characters, {}});
    m_pieces.back().text.append(text, static_cast<size_t>(count));
}

template <class C>
void DebugStatementBuffer<C>::HandOver(bool flush) {
    // Held for the whole replay, so no other thread's text gets in between and current cannot
    // change. The debug stream's buffer locks the same Mutex again inside sputn and pubsync, so it
    // has to be re-entrant.
    const MutexLock guard(&m_lock);
    std::basic_streambuf<C>& target = *m_current->rdbuf();
    for (const Piece& piece : m_pieces) {
        // Characters written one at a time reach the stream that way: only bulk writes are cut into pieces.
        if (piece.characters) {
            for (const C character : piece.text)
                target.sputc(character);
        } else {
            target.sputn(piece.text.data(), static_cast<std::streamsize>(piece.text.size()));
        }
    }
    // Without this, the hand-over in DebugWriter's destructor would repeat text that a flush had
    // already passed on.
    m_pieces.clear();
    if (flush)
        target.pubsync();
}

// These match the extern template declarations in the header; another character type needs an
// entry in both places.
template class DebugStatementBuffer<char>;
template class DebugStatementBuffer<wchar_t>;
template class basic_debugbuf<char>;
template class basic_debugbuf<wchar_t>;
template class basic_dostream<char>;
template class basic_dostream<wchar_t>;

// The writer formats in a stream of its own, so a manipulator such as std::hex lasts for one
// statement only.
DebugWriter<char> DebugOutput::Narrow() {
    DebugChannel<char>& channel = Record().narrow;
    return DebugWriter<char>(channel.lock, channel.current);
}

DebugWriter<wchar_t> DebugOutput::Wide() {
    DebugChannel<wchar_t>& channel = Record().wide;
    return DebugWriter<wchar_t>(channel.lock, channel.current);
}

// The two locks are held one after the other, never together. Afterwards the UDP port no longer
// affects the streams, but lines from the lower libraries still pass through Deliver.
void DebugOutput::OpenConsole() {
    DebugRecord& record = Record();
    {
        const MutexLock guard(&record.narrow.lock);
        record.narrow.current = &record.narrow.consoleStream;
    }
    const MutexLock guard(&record.wide.lock);
    record.wide.current = &record.wide.consoleStream;
}

void DebugOutput::SetUdpTarget(const char* host, int32_t port) {
    DebugRecord& record = Record();
    if (host) {
        const std::lock_guard guard(record.udp.lock);
        record.udp.host = host;
    }
    // Stored after the host, so a thread that sees the new port also finds the new host. Once the
    // link is open, a different host or valid port takes effect only after ResetUdpDestination.
    record.port.store(port);
}

void DebugOutput::SendUdp(const char* host, int32_t port, const char* text) {
    SendText(host, port, text ? std::string_view(text) : std::string_view());
}

void DebugOutput::SetHostResolver(HostResolver resolver) {
    UdpLink& link = Record().udp;
    const std::lock_guard guard(link.lock);
    link.resolver = std::move(resolver);
}

void DebugOutput::ResetUdpDestination() {
    UdpLink& link = Record().udp;
    const std::lock_guard guard(link.lock);
    if (link.socket >= 0)
        ::close(link.socket);
    // A negative socket is what makes SendText set the link up again. The stored host and the
    // resolver are kept.
    link.socket = -1;
    link.destination = sockaddr_in{};
}

std::wostream& operator<<(std::wostream& stream, const WString& text) {
    std::wstring wide;
    const std::u16string_view units = text.GetView();
    for (size_t index = 0; index < units.size(); ++index) {
        const char16_t unit = units[index];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && index + 1 < units.size() && units[index + 1] >= 0xDC00 && units[index + 1] <= 0xDFFF) {
            // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra index
            // step skips the low half, which would otherwise be taken for a lone surrogate.
            wide += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (units[index + 1] - 0xDC00));
            ++index;
        } else {
            wide += (high || low) ? L'\uFFFD' : static_cast<wchar_t>(unit);
        }
    }
    return stream << wide;
}

} // namespace OV
