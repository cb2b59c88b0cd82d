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

    std::vector<Reply> Receive(const Bytes& message, Clock::time_point at);
    void ReplySent(const Bytes& reply); // an acknowledgement leaves the keyboard
    // Whether the image ends by a quiet time rather than by its expected size.
    bool EndsByQuietTime() const { return m_settings.expectedBlocks <= 0 && m_settings.expectedBytes == 0; }
    // No data came since the count of chunks was `chunks`: an image of whole blocks is complete, unless the
    // keyboard aborted it or the host still waits for an acknowledgement.
    void QuietTimeElapsed(std::uint64_t chunks);
    void PowerCycle();
    void RestartDone();

    KeyboardMode Mode() const { return m_mode; }
    FirmwareVersion Version() const { return m_version; }
    std::uint64_t Chunks() const { return m_chunks; }
    const std::vector<Bytes>& Received() const { return m_received; }
    const std::vector<std::string>& Violations() const { return m_violations; }
    Bytes Image() const; // the complete blocks received since the last announce, in order
    std::size_t Blocks() const { return m_blocks.size(); }

private:
    std::vector<Reply> InNormalMode(const Bytes& message);
    std::vector<Reply> InUpdateMode(const Bytes& message, Clock::time_point at);
    std::optional<Bytes> DecodeChunk(const Bytes& message);
    void CheckChunkSize(std::size_t offset, std::size_t size);
    void BlockComplete(int index, std::vector<Reply>& replies);
    void Complete();
    void Restart(KeyboardMode next);
    Reply MakeReply(Bytes bytes, std::chrono::milliseconds extraDelay = {}) const;
    Reply Acknowledgement() const;
    Reply Abort();
    void Violation(std::string text) { m_violations.push_back(std::move(text)); }

    KeyboardSettings m_settings;
    KeyboardMode m_mode;
    KeyboardMode m_afterRestart = KeyboardMode::Normal;
    FirmwareVersion m_version;

    std::vector<Bytes> m_received;
    std::vector<std::string> m_violations;
    bool m_announced = false;
    bool m_awaitingAck = false; // an acknowledgement the host waits for has not left yet
    bool m_aborted = false;     // the keyboard sent F0 20 F7 since the announce: the image is void
    bool m_complete = false;    // the image is whole: the restart installs it
    std::optional<Clock::time_point> m_lastChunkAt;
    std::uint64_t m_chunks = 0;
    std::vector<Bytes> m_blocks;
    std::size_t m_imageBytes = 0; // in m_blocks
    Bytes m_block;                // the block being assembled
    std::size_t m_chunksInBlock = 0;
};

} // namespace Simulator
