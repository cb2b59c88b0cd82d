/*
 * Runs one ALSA sequencer client: MIDI bytes go out as sequencer events, while a single thread
 * takes events in and runs posted jobs. That thread sleeps in one poll over the sequencer's
 * descriptors and an eventfd, which Post and the destructor write to wake it. Port, query and
 * output calls serialise on m_mutex; the read loop itself takes only m_jobsMutex, for the job list
 * and the stop flag, so its endless wait holds up no sender. Jobs posted before StartReading wait
 * in the list until the thread runs.
 */
#include "Platform/Midi/Alsa/AlsaSequencer.h"

#include "Platform/Midi/DriverThreadGuard.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace Platform::Midi {

namespace {

// How long a send waits for a full output pool to take its event: 50 times 100 ms.
constexpr int kFullPoolWaits = 50;
constexpr int kFullPoolWaitMilliseconds = 100;

} // namespace

AlsaSequencer::AlsaSequencer(const std::string& clientName) {
    // Non-blocking, as is the wake-up descriptor: the reader reads only what poll announced, and a read
    // that finds nothing after all must not keep it from seeing the wake-up that ends it.
    if (snd_seq_open(&m_seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) {
        // Null marks a client that did not open: IsOpen reports it, and the destructor then has
        // nothing to close.
        m_seq = nullptr;
        return;
    }
    snd_seq_set_client_name(m_seq, clientName.c_str());
    m_clientId = snd_seq_client_id(m_seq);
    // The descriptor is a counter: writes add up and one read takes the sum and resets it, so
    // three quick posts may cost a single wake-up.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (snd_midi_event_new(256, &m_decoder) == 0)
        snd_midi_event_no_status(m_decoder, 1); // every message with its status byte
}

// The order matters: the flag is set before the wake-up, so the woken reader finds it, and the
// join comes before the frees, because the reader uses the decoder, the descriptor and the client
// until it returns. Jobs still queued at that point are dropped without running.
AlsaSequencer::~AlsaSequencer() {
    if (m_reader.joinable()) {
        {
            std::lock_guard lock(m_jobsMutex);
            m_stopping = true;
        }
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(m_wakeFd, &one, sizeof one);
        m_reader.join();
    }
    if (m_decoder)
        snd_midi_event_free(m_decoder);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_seq)
        snd_seq_close(m_seq);
}

// The handler is stored before the thread exists, so the reader needs no lock to use it. Without a
// wake-up descriptor no thread is started, since nothing could tell it to end.
void AlsaSequencer::StartReading(EventHandler handler) {
    if (!m_seq || m_wakeFd < 0)
        return;
    m_handler = std::move(handler);
    m_reader = std::thread([this] { Read(); });
}

int AlsaSequencer::CreatePort(const std::string& name, unsigned capabilities) {
    if (!m_seq)
        return -ENODEV;
    std::lock_guard lock(m_mutex);
    return snd_seq_create_simple_port(m_seq, name.c_str(), capabilities,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
}

void AlsaSequencer::DeletePort(int port) {
    std::lock_guard lock(m_mutex);
    snd_seq_delete_simple_port(m_seq, port);
}

int AlsaSequencer::ConnectFrom(int port, snd_seq_addr_t source) {
    std::lock_guard lock(m_mutex);
    return snd_seq_connect_from(m_seq, port, source.client, source.port);
}

void AlsaSequencer::DisconnectFrom(int port, snd_seq_addr_t source) {
    std::lock_guard lock(m_mutex);
    snd_seq_disconnect_from(m_seq, port, source.client, source.port);
}

// A buffer that starts with 0xF0 goes out whole as one event; anything else is cut into messages,
// one event each. The result is that of the last step, so a negative value does not mean that
// nothing was sent.
int AlsaSequencer::Send(int port, const snd_seq_addr_t* destination, std::span<const std::uint8_t> message) {
    if (!m_seq || message.empty())
        return -EINVAL;
    snd_seq_event_t event;
    if (message[0] == 0xF0) {
        snd_seq_ev_clear(&event);
        // The event only points at the caller's bytes, which therefore have to stay valid until
        // the direct output below is done.
        snd_seq_ev_set_sysex(&event, message.size(), const_cast<std::uint8_t*>(message.data()));
        return OutputEvent(port, destination, event);
    }
    // The encoder stops at the end of each message it completes, system-exclusive ones included, and
    // its event points into the encoder, so each event goes out before the next is encoded.
    snd_midi_event_t* encoder = nullptr;
    // A buffer as long as the whole input holds any single message in it. Each call has its own
    // encoder, so concurrent sends cannot mix their half-encoded bytes.
    if (snd_midi_event_new(message.size(), &encoder) < 0)
        return -ENOMEM;
    int result = -EINVAL;
    // For 90 3C 40 80 3C 00, `used` goes 0, 3, 6 and two events leave. Without the final 00 the
    // first event still leaves, then the encoder takes two bytes, the type stays NONE and the
    // result is -EINVAL.
    for (std::size_t used = 0; used < message.size();) {
        snd_seq_ev_clear(&event);
        long count = snd_midi_event_encode(encoder, message.data() + used,
                                           static_cast<long>(message.size() - used), &event);
        if (count <= 0 || event.type == SND_SEQ_EVENT_NONE) { // the rest completes no message
            result = -EINVAL;
            break;
        }
        used += static_cast<std::size_t>(count);
        result = OutputEvent(port, destination, event);
        if (result < 0)
            break;
    }
    snd_midi_event_free(encoder);
    return result;
}

int AlsaSequencer::OutputEvent(int port, const snd_seq_addr_t* destination, snd_seq_event_t& event) {
    snd_seq_ev_set_source(&event, port);
    if (destination)
        snd_seq_ev_set_dest(&event, destination->client, destination->port);
    else
        snd_seq_ev_set_subs(&event);
    // Direct events bypass the sequencer's queues and are delivered without scheduling.
    snd_seq_ev_set_direct(&event);
    std::lock_guard lock(m_mutex);
    // The kernel's output pool may be full for a moment: wait until it takes events again, for a while.
    int result = snd_seq_event_output_direct(m_seq, &event);
    // Only -EAGAIN is worth another try; other errors return at once. The poll's own result is not
    // needed: whether it timed out or found room, the next output call decides. If the pool stays
    // full, the caller gets -EAGAIN.
    for (int attempt = 0; result == -EAGAIN && attempt < kFullPoolWaits; ++attempt) {
        std::vector<pollfd> fds(static_cast<std::size_t>(snd_seq_poll_descriptors_count(m_seq, POLLOUT)));
        snd_seq_poll_descriptors(m_seq, fds.data(), static_cast<unsigned>(fds.size()), POLLOUT);
        poll(fds.data(), fds.size(), kFullPoolWaitMilliseconds);
        result = snd_seq_event_output_direct(m_seq, &event);
    }
    return result;
}

// The job is in the list before the counter is raised. The other way round, the reader could wake,
// find an empty list and go back to sleep with the job left behind.
void AlsaSequencer::Post(std::function<void()> job) {
    {
        std::lock_guard lock(m_jobsMutex);
        m_jobs.push_back(std::move(job));
    }
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(m_wakeFd, &one, sizeof one);
}

std::vector<AlsaSequencer::Port> AlsaSequencer::Ports(unsigned capabilities) {
    std::vector<Port> found;
    if (!m_seq)
        return found;
    std::lock_guard lock(m_mutex);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // The queries return the next number above the one set, so -1 makes them start at client 0
    // and, below, at port 0.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(m_seq, client) >= 0) {
        int id = snd_seq_client_info_get_client(client);
        if (id == m_clientId || id == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(m_seq, port) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(port);
            // Every requested bit must be present: asked for READ and SUBS_READ, a port with READ
            // alone is left out. The name becomes a string of its own because the next query
            // overwrites `port`.
            if ((caps & capabilities) == capabilities && !(caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                found.push_back({*snd_seq_port_info_get_addr(port), snd_seq_port_info_get_name(port)});
        }
    }
    return found;
}

std::vector<std::uint8_t> AlsaSequencer::BytesOf(const snd_seq_event_t& event) {
    // System-exclusive data lies outside the event and is copied as it stands, so a piece of a
    // longer message may lack its 0xF0 or 0xF7.
    if (event.type == SND_SEQ_EVENT_SYSEX) {
        auto* bytes = static_cast<const std::uint8_t*>(event.data.ext.ptr);
        return {bytes, bytes + event.data.ext.len};
    }
    if (!m_decoder)
        return {};
    // Most events need up to three bytes; an NRPN event becomes four control changes, 4 x 3 = 12
    // with every status byte written.
    std::uint8_t bytes[16];
    long count = snd_midi_event_decode(m_decoder, bytes, sizeof bytes, &event);
    if (count <= 0)
        return {};
    return {bytes, bytes + count};
}

void AlsaSequencer::Read() {
    int count = snd_seq_poll_descriptors_count(m_seq, POLLIN);
    // The extra last slot is for the wake-up descriptor: with one sequencer descriptor, fds[0] is
    // the sequencer and fds[1] the wake-up.
    std::vector<pollfd> fds(count + 1);
    for (;;) {
        snd_seq_poll_descriptors(m_seq, fds.data(), count, POLLIN);
        fds[count] = {m_wakeFd, POLLIN, 0};
        // An interrupted poll leaves the previous results in place: ask again.
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[count].revents & POLLIN) {
            std::uint64_t wakes;
            // Reading resets the counter; otherwise every later poll would return immediately.
            [[maybe_unused]] auto got = ::read(m_wakeFd, &wakes, sizeof wakes);
            {
                std::lock_guard lock(m_jobsMutex);
                if (m_stopping)
                    return;
            }
            RunJobs();
        }
        bool readable = false;
        for (int i = 0; i < count; ++i)
            readable |= (fds[i].revents & POLLIN) != 0;
        if (!readable)
            continue;
        // One input call may fetch several events into the library's buffer. Poll knows nothing of
        // those, so they are drained here. The event belongs to that buffer, and the handler must
        // finish with it before the next input call.
        do {
            snd_seq_event_t* event = nullptr;
            int result = snd_seq_event_input(m_seq, &event);
            if (result < 0 || !event)
                break; // -ENOSPC: the kernel dropped events that came too fast; go on with the next
            RunGuarded([&] { m_handler(*event); });
        } while (snd_seq_event_input_pending(m_seq, 0) > 0);
    }
}

// Taking the whole list at once lets jobs run without the lock, so a job may itself call Post;
// what it adds runs on the next wake-up.
void AlsaSequencer::RunJobs() {
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(m_jobsMutex);
        jobs.swap(m_jobs);
    }
    for (auto& job : jobs)
        RunGuarded(job);
}

} // namespace Platform::Midi
