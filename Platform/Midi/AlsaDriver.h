#pragma once

#include "Platform/Midi/AlsaSequencer.h"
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

    unsigned inputCount() override;
    Status inputName(unsigned index, std::string& name) override;
    unsigned outputCount() override;
    Status outputName(unsigned index, std::string& name) override;
    Status openInput(unsigned index, InputCallback callback, std::uintptr_t instance,
                     std::shared_ptr<Input>& input) override;
    Status openOutput(unsigned index, OutputCallback callback, std::uintptr_t instance,
                      std::shared_ptr<Output>& output) override;

private:
    struct OpenInput {
        snd_seq_addr_t source;
        std::weak_ptr<Input> input;
    };
    struct OpenOutput {
        snd_seq_addr_t destination;
        std::weak_ptr<Output> output;
    };

    std::optional<AlsaSequencer::Port> portAt(unsigned capabilities, unsigned index);
    Status nameAt(unsigned capabilities, unsigned index, std::string& name);
    void onEvent(const snd_seq_event_t& event);
    void vanish(int client, int port); // port -1: every port of the client

    AlsaSequencer sequencer_;
    int mainPort_ = -1; // sends our output and receives the system's announcements
    std::mutex mutex_;
    std::map<int, OpenInput> inputs_; // by our port that receives its events
    std::map<std::uint64_t, OpenOutput> outputs_;
    std::uint64_t lastOutput_ = 0;
};

} // namespace Platform::Midi
