#pragma once

#include "Simulator/KeyboardSettings.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Simulator {

// The KD25's side of the update protocol, without threads or devices: it takes the messages that reach
// the keyboard, says what it answers, follows its modes, reassembles the image and records every breach
// of the protocol by the host.
class KeyboardModel {
public:
    using Clock = std::chrono::steady_clock;
    using Bytes = std::vector<std::uint8_t>;
    struct Reply {
        Bytes bytes;
        std::chrono::milliseconds delay;
    };

    explicit KeyboardModel(const KeyboardSettings& settings);

    std::vector<Reply> receive(const Bytes& message, Clock::time_point at);
    void replySent(const Bytes& reply); // an acknowledgement leaves the keyboard
    // No data came since the count of chunks was `chunks`: an image that has whole blocks is complete.
    void quietTimeElapsed(std::uint64_t chunks);
    void powerCycle();
    void restartDone();

    KeyboardMode mode() const { return mode_; }
    FirmwareVersion version() const { return version_; }
    std::uint64_t chunks() const { return chunks_; }
    const std::vector<Bytes>& received() const { return received_; }
    const std::vector<std::string>& violations() const { return violations_; }
    Bytes image() const; // the complete blocks received since the last announce, in order
    std::size_t blocks() const { return blocks_.size(); }

private:
    std::vector<Reply> inNormalMode(const Bytes& message);
    std::vector<Reply> inUpdateMode(const Bytes& message, Clock::time_point at);
    std::optional<Bytes> decodeChunk(const Bytes& message);
    void checkChunkSize(std::size_t offset, std::size_t size);
    void restart(KeyboardMode next);
    Reply reply(Bytes bytes, std::chrono::milliseconds extraDelay = {}) const;
    Reply acknowledgement() const;
    void violation(std::string text) { violations_.push_back(std::move(text)); }

    KeyboardSettings settings_;
    KeyboardMode mode_;
    KeyboardMode afterRestart_ = KeyboardMode::Normal;
    FirmwareVersion version_;

    std::vector<Bytes> received_;
    std::vector<std::string> violations_;
    bool announced_ = false;
    bool awaitingAck_ = false; // a block is complete and its acknowledgement has not left yet
    std::optional<Clock::time_point> lastChunkAt_;
    std::uint64_t chunks_ = 0;
    std::vector<Bytes> blocks_;
    Bytes block_; // the block being assembled
    std::size_t chunksInBlock_ = 0;
};

} // namespace Simulator
