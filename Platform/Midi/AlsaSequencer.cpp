/*
 * Connects the program to the ALSA sequencer as one client, with a thread that delivers incoming
 * events to a handler and runs posted jobs. Senders and port calls take mutex_ and talk to the
 * sequencer directly, and each send makes one event. The read loop waits on the sequencer's
 * descriptors together with an eventfd; post and the destructor leave their news under jobsMutex_
 * and then write to the eventfd. Without a client or an eventfd, no thread is started.
 */
#include "Platform/Midi/AlsaSequencer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace Platform::Midi {

AlsaSequencer::AlsaSequencer(const std::string& clientName) {
    // No mode flag is given, so calls on this client block; the read loop relies on poll to know
    // when input is waiting.
    if (snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
        seq_ = nullptr;
        return;
    }
    snd_seq_set_client_name(seq_, clientName.c_str());
    clientId_ = snd_seq_client_id(seq_);
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    // If this fails, bytesOf can still return system-exclusive data, which needs no decoder.
    if (snd_midi_event_new(256, &decoder_) == 0)
        snd_midi_event_no_status(decoder_, 1); // every message with its status byte
}

// The reader is stopped and joined before anything is freed, as it works with the decoder, the
// eventfd and the client. It looks at the flag before the jobs, so jobs not yet started are
// discarded.
AlsaSequencer::~AlsaSequencer() {
    if (reader_.joinable()) {
        {
            std::lock_guard lock(jobsMutex_);
            stopping_ = true;
        }
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
        reader_.join();
    }
    if (decoder_)
        snd_midi_event_free(decoder_);
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    if (seq_)
        snd_seq_close(seq_);
}

void AlsaSequencer::startReading(EventHandler handler) {
    if (!seq_ || wakeFd_ < 0)
        return;
    // Set before the thread is created, so the handler is in place for the first event.
    handler_ = std::move(handler);
    reader_ = std::thread([this] { read(); });
}

// Returns the new port's number, which is zero or more, or a negative error code.
int AlsaSequencer::createPort(const std::string& name, unsigned capabilities) {
    if (!seq_)
        return -ENODEV;
    std::lock_guard lock(mutex_);
    return snd_seq_create_simple_port(seq_, name.c_str(), capabilities,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
}

void AlsaSequencer::deletePort(int port) {
    std::lock_guard lock(mutex_);
    snd_seq_delete_simple_port(seq_, port);
}

// After this, what the source sends to its subscribers arrives with `port` as the event's
// destination.
int AlsaSequencer::connectFrom(int port, snd_seq_addr_t source) {
    std::lock_guard lock(mutex_);
    return snd_seq_connect_from(seq_, port, source.client, source.port);
}

void AlsaSequencer::disconnectFrom(int port, snd_seq_addr_t source) {
    std::lock_guard lock(mutex_);
    snd_seq_disconnect_from(seq_, port, source.client, source.port);
}

// A system-exclusive message needs no encoder: its event refers to the caller's bytes, which must
// remain valid until the output call returns. Other messages are encoded first, and the event is
// then addressed and sent under the lock.
int AlsaSequencer::send(int port, const snd_seq_addr_t* destination, std::span<const std::uint8_t> message) {
    if (!seq_ || message.empty())
        return -EINVAL;
    snd_seq_event_t event;
    snd_seq_ev_clear(&event);
    snd_midi_event_t* encoder = nullptr;
    if (message[0] == 0xF0) {
        snd_seq_ev_set_sysex(&event, message.size(), const_cast<std::uint8_t*>(message.data()));
    } else {
        if (snd_midi_event_new(message.size(), &encoder) < 0)
            return -ENOMEM;
        long used = snd_midi_event_encode(encoder, message.data(), static_cast<long>(message.size()), &event);
        snd_midi_event_free(encoder);
        // Bytes that complete no message leave the type at NONE: 90 3C gives -EINVAL, 90 3C 40 a
        // note-on event.
        if (used < 0 || event.type == SND_SEQ_EVENT_NONE)
            return -EINVAL;
    }
    snd_seq_ev_set_source(&event, port);
    // With no destination the event goes to whoever has subscribed to the port, possibly nobody.
    if (destination)
        snd_seq_ev_set_dest(&event, destination->client, destination->port);
    else
        snd_seq_ev_set_subs(&event);
    snd_seq_ev_set_direct(&event);
    std::lock_guard lock(mutex_);
    return snd_seq_event_output_direct(seq_, &event);
}

// Adding the job first guarantees that the wake-up finds it. The lock is already released at the
// write, so the woken reader need not wait for it.
void AlsaSequencer::post(std::function<void()> job) {
    {
        std::lock_guard lock(jobsMutex_);
        jobs_.push_back(std::move(job));
    }
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
}

std::vector<AlsaSequencer::Port> AlsaSequencer::ports(unsigned capabilities) {
    std::vector<Port> found;
    if (!seq_)
        return found;
    std::lock_guard lock(mutex_);
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    // Searching for the next number above -1 includes client 0; the port search restarts in the
    // same way for each client.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
        int id = snd_seq_client_info_get_client(client);
        // Our own ports and the system client's timer and announcement ports are no devices.
        if (id == clientId_ || id == SND_SEQ_CLIENT_SYSTEM)
            continue;
        snd_seq_port_info_set_client(port, id);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq_, port) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(port);
            // The mask comparison demands all the requested bits, not just one of them, and ports
            // that ask not to be exported are skipped.
            if ((caps & capabilities) == capabilities && !(caps & SND_SEQ_PORT_CAP_NO_EXPORT))
                found.push_back({*snd_seq_port_info_get_addr(port), snd_seq_port_info_get_name(port)});
        }
    }
    return found;
}

// Gives an empty result for events without a MIDI form, where the decoder reports an error, so
// callers can test for emptiness.
std::vector<std::uint8_t> AlsaSequencer::bytesOf(const snd_seq_event_t& event) {
    if (event.type == SND_SEQ_EVENT_SYSEX) {
        auto* bytes = static_cast<const std::uint8_t*>(event.data.ext.ptr);
        return {bytes, bytes + event.data.ext.len};
    }
    if (!decoder_)
        return {};
    std::uint8_t bytes[16];
    long count = snd_midi_event_decode(decoder_, bytes, sizeof bytes, &event);
    if (count <= 0)
        return {};
    return {bytes, bytes + count};
}

void AlsaSequencer::read() {
    int count = snd_seq_poll_descriptors_count(seq_, POLLIN);
    std::vector<pollfd> fds(count + 1);
    for (;;) {
        snd_seq_poll_descriptors(seq_, fds.data(), count, POLLIN);
        // The wake-up descriptor takes the slot after the sequencer's own, hence the count + 1
        // above.
        fds[count] = {wakeFd_, POLLIN, 0};
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        if (fds[count].revents & POLLIN) {
            std::uint64_t wakes;
            // An eventfd is read as one 64-bit value; this clears it, and a single read covers all
            // the posts made so far.
            [[maybe_unused]] auto got = ::read(wakeFd_, &wakes, sizeof wakes);
            {
                std::lock_guard lock(jobsMutex_);
                if (stopping_)
                    return;
            }
            runJobs();
        }
        bool readable = false;
        for (int i = 0; i < count; ++i)
            readable |= (fds[i].revents & POLLIN) != 0;
        // Woken for jobs alone: the input call below would block here until some event came, and
        // neither jobs nor the stop request would be seen meanwhile.
        if (!readable)
            continue;
        do {
            snd_seq_event_t* event = nullptr;
            int result = snd_seq_event_input(seq_, &event);
            if (result < 0 || !event)
                break; // -ENOSPC: the kernel dropped events that came too fast; go on with the next
            handler_(*event);
        } while (snd_seq_event_input_pending(seq_, 0) > 0);
    }
}

// The swap empties the shared list in one short lock. Jobs then run in the order posted, and one
// that posts again does not deadlock on jobsMutex_.
void AlsaSequencer::runJobs() {
    std::vector<std::function<void()>> jobs;
    {
        std::lock_guard lock(jobsMutex_);
        jobs.swap(jobs_);
    }
    for (auto& job : jobs)
        job();
}

} // namespace Platform::Midi
