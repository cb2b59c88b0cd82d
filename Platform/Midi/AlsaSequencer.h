#pragma once

#include <alsa/asoundlib.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace Platform::Midi {

// One client of the ALSA sequencer with a reader thread that hands every incoming event to a handler and
// also runs jobs posted to it. Calls from other threads are serialised here.
class AlsaSequencer {
public:
    using EventHandler = std::function<void(const snd_seq_event_t& event)>;

    explicit AlsaSequencer(const std::string& clientName);
    ~AlsaSequencer();
    AlsaSequencer(const AlsaSequencer&) = delete;
    AlsaSequencer& operator=(const AlsaSequencer&) = delete;

    bool isOpen() const { return seq_ != nullptr; }
    // Starts the reader thread; call once, before any event matters.
    void startReading(EventHandler handler);

    int clientId() const { return clientId_; }
    int createPort(const std::string& name, unsigned capabilities); // negative on failure
    void deletePort(int port);
    int connectFrom(int port, snd_seq_addr_t source);
    void disconnectFrom(int port, snd_seq_addr_t source);

    // Sends one message from `port` to `destination`, or to the port's subscribers when it is null.
    int send(int port, const snd_seq_addr_t* destination, std::span<const std::uint8_t> message);
    void post(std::function<void()> job); // runs on the reader thread

    // Every other client's ports that have all of `capabilities`, in client and port order.
    struct Port {
        snd_seq_addr_t address;
        std::string name;
    };
    std::vector<Port> ports(unsigned capabilities);

    // The MIDI bytes an event carries (none for events that are not MIDI). Reader thread only.
    std::vector<std::uint8_t> bytesOf(const snd_seq_event_t& event);

private:
    void read();
    void runJobs();

    snd_seq_t* seq_ = nullptr;
    int clientId_ = -1;
    int wakeFd_ = -1;
    snd_midi_event_t* decoder_ = nullptr;
    std::mutex mutex_; // the calls of other threads
    std::mutex jobsMutex_;
    std::vector<std::function<void()>> jobs_;
    bool stopping_ = false; // guarded by jobsMutex_
    EventHandler handler_;
    std::thread reader_;
};

} // namespace Platform::Midi
