#pragma once

#include "Platform/Midi/Alsa/AlsaSequencer.h"
#include "Platform/Midi/Driver.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace Platform::Midi {

// The system's MIDI devices through the ALSA sequencer: every port of another client that can be read
// from is an input, every port that can be written to is an output, named by the port's name. The
// sequencer's reader thread is the callback thread. Without a sequencer there are no devices.
class AlsaDriver final : public Driver {
public:
    AlsaDriver();
    ~AlsaDriver() override;

    unsigned InputCount() override;
    Status InputName(unsigned index, std::string& name) override;
    unsigned OutputCount() override;
    Status OutputName(unsigned index, std::string& name) override;
    Status OpenInput(unsigned index, InputCallback callback, std::uintptr_t instance,
                     std::shared_ptr<Input>& input) override;
    Status OpenOutput(unsigned index, OutputCallback callback, std::uintptr_t instance,
                      std::shared_ptr<Output>& output) override;

private:
    struct OpenedInput {
        snd_seq_addr_t source;
        std::weak_ptr<Input> input;
    };
    struct OpenedOutput {
        snd_seq_addr_t destination;
        std::weak_ptr<Output> output;
    };

    std::optional<AlsaSequencer::Port> PortAt(unsigned capabilities, unsigned index);
    Status NameAt(unsigned capabilities, unsigned index, std::string& name);
    void OnEvent(const snd_seq_event_t& event);
    void Vanish(int client, int port); // port -1: every port of the client

    int m_mainPort = -1; // sends our output and receives the system's announcements
    std::mutex m_mutex;
    std::map<int, OpenedInput> m_inputs; // by our port that receives its events
    std::map<std::uint64_t, OpenedOutput> m_outputs;
    std::uint64_t m_lastOutput = 0;
    AlsaSequencer m_sequencer; // last: its reader, which uses the lists, stops before they go
};

} // namespace Platform::Midi
