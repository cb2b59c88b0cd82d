#pragma once

#include "OVFramework/ObjectBase/Mutex.h"
#include "OVFramework/ObjectBase/MutexLock.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace OV {

// A string buffer whose every flushed piece of text becomes one debugger message (a write to standard error)
// or, with a UDP port set, one datagram; text always leaves as UTF-8. Bulk writes flush before the buffer
// holds more than 1023 characters; characters written one at a time are not limited. Every operation holds
// the stream's lock.
template <class C>
class basic_debugbuf : public std::basic_stringbuf<C> {
public:
    using int_type = typename std::basic_stringbuf<C>::int_type;

    explicit basic_debugbuf(Mutex& lock) : std::basic_stringbuf<C>(std::ios_base::out), m_lock(lock) {}
    ~basic_debugbuf() override;

protected:
    std::streamsize xsputn(const C* text, std::streamsize count) override;
    int_type overflow(int_type character) override;
    int sync() override;

private:
    std::streamsize Pending() const { return this->pptr() - this->pbase(); }
    void Flush();

    Mutex& m_lock;
};

// An output stream over a basic_debugbuf of its own.
template <class C>
class basic_dostream : public std::basic_ostream<C> {
public:
    explicit basic_dostream(Mutex& lock);

private:
    std::unique_ptr<basic_debugbuf<C>> m_buffer;
};

extern template class basic_debugbuf<char>;
extern template class basic_debugbuf<wchar_t>;
extern template class basic_dostream<char>;
extern template class basic_dostream<wchar_t>;

// What one statement writes, kept as the stream calls came (bulk text, single characters) and handed over to
// the current debug stream under the stream's lock at a flush and at the statement's end, so that handing it
// over has the effect that writing it there would have had.
template <class C>
class DebugStatementBuffer final : public std::basic_streambuf<C> {
public:
    using int_type = typename std::basic_streambuf<C>::int_type;

    DebugStatementBuffer(Mutex& lock, std::basic_ostream<C>* const& current)
        : m_lock(lock), m_current(current) {}

    // Replays what the statement wrote since the last hand-over onto the current stream.
    void HandOver(bool flush);

protected:
    std::streamsize xsputn(const C* text, std::streamsize count) override;
    int_type overflow(int_type character) override;
    int sync() override;

private:
    struct Piece {
        bool characters; // written one at a time, else in bulk
        std::basic_string<C> text;
    };
    void Add(bool characters, const C* text, std::streamsize count);

    Mutex& m_lock;
    std::basic_ostream<C>* const& m_current;
    std::vector<Piece> m_pieces;
};

extern template class DebugStatementBuffer<char>;
extern template class DebugStatementBuffer<wchar_t>;

// Builds the text of one statement in a buffer of its own, so that the text of one statement is never mixed
// with another thread's, and an operand that takes a lock of its own is evaluated without the stream's lock:
// DebugOutput::Narrow() << "state " << state << std::endl;
template <class C>
class DebugWriter {
public:
    DebugWriter(Mutex& lock, std::basic_ostream<C>* const& current)
        : m_buffer(lock, current), m_stream(&m_buffer) {}
    DebugWriter(const DebugWriter&) = delete;
    DebugWriter& operator=(const DebugWriter&) = delete;
    ~DebugWriter() { m_buffer.HandOver(false); }

    template <class T>
    DebugWriter& operator<<(const T& value) {
        m_stream << value;
        return *this;
    }
    DebugWriter& operator<<(std::basic_ostream<C>& (*manipulator)(std::basic_ostream<C>&)) {
        m_stream << manipulator;
        return *this;
    }

private:
    DebugStatementBuffer<C> m_buffer;
    std::basic_ostream<C> m_stream;
};

// The program's diagnostic output: an 8-bit stream and a wide stream whose text goes to the debugger output
// (standard error) or, once a UDP target is set, as datagrams to a listening host. Created on first use and
// never destroyed, so that threads still running at exit can write; what is buffered is flushed at exit.
class DebugOutput {
public:
    // The current streams, locked for one statement.
    static DebugWriter<char> Narrow();
    static DebugWriter<wchar_t> Wide();

    // Makes the current streams unbuffered writers to standard error.
    static void OpenConsole();

    // A host replaces the stored one (an empty text empties it); the port is always stored. Ports 1 to 65535
    // send the streams' text to UDP; any other port keeps it on standard error.
    static void SetUdpTarget(const char* host, int32_t port);

    // Sends text as datagrams. The first call resolves the destination (host, else this computer's name,
    // else 127.0.0.1), opens the socket and announces itself; later host and port arguments are ignored.
    // Pieces too long for one datagram are split between UTF-8 sequences.
    static void SendUdp(const char* host, int32_t port, const char* text);

    // The dotted IPv4 address of a name, or an empty text when it has none.
    using HostResolver = std::function<std::string(const char* name)>;
    // Replaces the name lookup (tests stay on loopback with it); a null resolver restores the system's.
    static void SetHostResolver(HostResolver resolver);
    // Closes the socket and forgets the destination, so that the next datagram resolves it again.
    static void ResetUdpDestination();
};

// Writes UTF-16 text to a wide stream; a lone surrogate becomes U+FFFD.
std::wostream& operator<<(std::wostream& stream, const WString& text);

} // namespace OV
