#pragma once

#include "Simulator/KeyboardRecord.h"
#include "Simulator/KeyboardSettings.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Simulator {

// The KD25's side of the update protocol, without threads or devices: it takes the messages that reach
// the keyboard, says what it answers, follows its modes, reassembles the image and records every breach
// of the protocol by the host. It installs the new firmware only for a transfer that, since its announce,
// arrived whole, in order and as expected, with every acknowledgement awaited and nothing violated, and
// that no abort, power cycle or vanishing cut.
class KeyboardModel {
public:
    using Clock = std::chrono::steady_clock;
    using Bytes = std::vector<std::uint8_t>;
    struct Reply {
        enum class Meaning { Other, Acknowledgement, Abort };

        Bytes bytes;
        std::chrono::milliseconds delay; // zero: handed over before the Done of the message it answers
        Meaning meaning = Meaning::Other;
        int block = -1;          // the block an acknowledgement answers; -1 the announce
        std::uint64_t epoch = 0; // when it was given
    };

    explicit KeyboardModel(const KeyboardSettings& settings);

    std::vector<Reply> Receive(const Bytes& message, Clock::time_point at);
    void ReplySent(const Reply& reply, Clock::time_point at); // the reply has left the keyboard at `at`

    // Changes at every announce, restart, power cycle and vanishing, so that a timer set before one of
    // them does nothing after it.
    std::uint64_t Epoch() const { return m_epoch; }
    // An announced transfer is neither complete nor given up: after each chunk, the keyboard waits for the
    // quiet time.
    bool TransferRunning() const { return m_mode == KeyboardMode::Update && m_announced && !m_ended; }
    // When the last chunk since the announce came; none before the first.
    std::optional<Clock::time_point> LastChunkAt() const { return m_lastChunkAt; }
    // No data came since the count of chunks was `chunks`, in the same epoch. A keyboard that expects an
    // image takes a silence inside a block for no end: the block's length says what must still come, and a
    // busy host may pause anywhere; the updater's end, a power cycle or a vanishing still ends the transfer.
    void QuietTimeElapsed(std::uint64_t epoch, std::uint64_t chunks);
    // The updater has ended: a running transfer is judged now, wherever it stopped.
    void JudgeNow();
    void PowerCycle();
    // Ends the restart begun in `epoch`; false when that restart is over already.
    bool RestartDone(std::uint64_t epoch);

    KeyboardMode Mode() const { return m_mode; }
    FirmwareVersion Version() const { return m_version; }
    std::uint64_t Chunks() const { return m_chunks; }
    const std::vector<Bytes>& Received() const { return m_received; }
    const std::vector<std::string>& Violations() const { return m_violations; }
    Bytes Image() const; // the complete blocks received since the last announce, in order
    std::size_t Blocks() const { return m_blocks.size(); }
    KeyboardRecord Record() const;

private:
    std::vector<Reply> InNormalMode(const Bytes& message);
    std::vector<Reply> InUpdateMode(const Bytes& message, Clock::time_point at);
    Reply Announce();
    std::optional<Bytes> DecodeChunk(const Bytes& message);
    void Append(const Bytes& bytes);
    void CheckAgainstExpected(std::uint8_t byte);
    void CheckChunkSize(std::size_t offset, std::size_t size);
    void BlockComplete(int index, std::vector<Reply>& replies);
    std::size_t ExpectedBytes() const;
    bool Expecting() const { return m_settings.expectedBlocks > 0 || ExpectedBytes() > 0; }
    std::size_t TransferViolations() const { return m_violations.size() - m_violationsBefore; }
    void End(); // the expected image is through
    void NotInstalled(const std::string& why);
    void Complete();
    void Restart(KeyboardMode next);
    void Vanish();
    void Judge(); // a running transfer that no more data reaches
    Reply MakeReply(Bytes bytes, std::chrono::milliseconds extraDelay = {}) const;
    Reply Acknowledgement(int block, std::chrono::milliseconds delay);
    Reply Abort();
    void Violation(std::string text) { m_violations.push_back(std::move(text)); }

    KeyboardSettings m_settings;
    KeyboardMode m_mode;
    KeyboardMode m_afterRestart = KeyboardMode::Normal;
    FirmwareVersion m_version;
    std::uint64_t m_epoch = 0;
    bool m_installed = false;
    std::string m_transfer = "none";

    std::vector<Bytes> m_received;
    std::vector<std::string> m_violations;
    std::uint64_t m_chunks = 0;

    // The transfer since the last announce.
    bool m_announced = false;
    bool m_ended = false;               // complete, given up or cut
    bool m_complete = false;            // the restart installs the image
    std::size_t m_violationsBefore = 0; // recorded before the announce
    std::optional<int> m_awaitedAck;    // the host must wait for it: -1 the announce's, k block k's
    bool m_ackWithheld = false;         // the awaited acknowledgement never comes in a form the host knows
    bool m_aborted = false;             // the keyboard aborted: the image is void
    bool m_abortSent = false;           // and the host can know it: a new block must not begin
    bool m_pastExpected = false;        // recorded once per transfer
    bool m_differs = false;             // recorded once per transfer
    std::optional<Clock::time_point> m_lastChunkAt;
    std::optional<Clock::time_point> m_lastAckAt; // the host counts the chunk gap from it as well
    std::vector<Bytes> m_blocks;
    std::size_t m_imageBytes = 0; // in m_blocks
    Bytes m_block;                // the block being assembled
    std::size_t m_chunksInBlock = 0;
};

} // namespace Simulator
