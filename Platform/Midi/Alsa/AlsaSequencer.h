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

    bool IsOpen() const { return m_seq != nullptr; }
    // Starts the reader thread; call once, before any event matters.
    void StartReading(EventHandler handler);

    int ClientId() const { return m_clientId; }
    int CreatePort(const std::string& name, unsigned capabilities); // negative on failure
    void DeletePort(int port);
    int ConnectFrom(int port, snd_seq_addr_t source);
    void DisconnectFrom(int port, snd_seq_addr_t source);

    // Sends the messages in `message` from `port` to `destination`, or to the port's subscribers when it
    // is null. Negative when the bytes end without completing a message (what came before is sent).
    int Send(int port, const snd_seq_addr_t* destination, std::span<const std::uint8_t> message);
    void Post(std::function<void()> job); // runs on the reader thread

    // Every other client's ports that have all of `capabilities`, in client and port order.
    struct Port {
        snd_seq_addr_t address;
        std::string name;
    };
    std::vector<Port> Ports(unsigned capabilities);

    // The MIDI bytes an event carries (none for events that are not MIDI). Reader thread only.
    std::vector<std::uint8_t> BytesOf(const snd_seq_event_t& event);

private:
    int OutputEvent(int port, const snd_seq_addr_t* destination, snd_seq_event_t& event);
    void Read();
    void RunJobs();

    snd_seq_t* m_seq = nullptr;
    int m_clientId = -1;
    int m_wakeFd = -1;
    snd_midi_event_t* m_decoder = nullptr;
    std::mutex m_mutex; // the calls of other threads
    std::mutex m_jobsMutex;
    std::vector<std::function<void()>> m_jobs;
    bool m_stopping = false; // guarded by m_jobsMutex
    EventHandler m_handler;
    std::thread m_reader;
};

} // namespace Platform::Midi
