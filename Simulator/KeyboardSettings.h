#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Simulator {

enum class KeyboardMode {
    Off,                // no devices
    Normal,             // "KD25"
    AwaitingPowerCycle, // "KD25", silent, until PowerCycle()
    Restarting,         // no devices for a while
    Update,             // "KDSeries Updater"
};

// Four numbers of 0 to 127 (they travel as MIDI data bytes), written "1.0.0.5".
struct FirmwareVersion {
    std::array<std::uint8_t, 4> numbers{};

    // Throws std::invalid_argument naming the text when it is not four such numbers joined by dots.
    static FirmwareVersion Parse(std::string_view text);
    std::string ToString() const;
    bool operator==(const FirmwareVersion&) const = default;
};

struct KeyboardTimings {
    std::chrono::milliseconds replyDelay{1};
    std::chrono::milliseconds restartDelay{200};
    // Without expectedBlocks or expectedBytes, the image is complete when no data followed a complete block
    // for this long, unless the keyboard aborted it or withheld an acknowledgement the host waits for.
    std::chrono::milliseconds quietTime{500};
};

// The keyboard's fault switches; block numbers count from 0, -1 switches a fault off.
struct KeyboardFaults {
    bool noIdentityReply = false;
    std::chrono::milliseconds identityReplyDelay{0}; // added to the reply delay
    bool shortIdentityReply = false;                 // 36 bytes instead of 37
    bool noEnteredReply = false;                     // no F0 15 F7 and no restart
    bool noAnnounceAck = false;
    int noAckAfterBlock = -1;
    // The acknowledgement follows the block's first chunk instead of its last; a block of one chunk has no
    // such moment, so its acknowledgement is withheld and the misplaced fault recorded.
    int earlyAckInBlock = -1;
    int abortAfterBlock = -1;  // F0 20 F7 before the block's acknowledgement
    int abortDuringBlock = -1; // F0 20 F7 after the block's first chunk, even when that chunk ends the block
    bool malformedAck = false; // F0 40 00 F7 instead of an acknowledgement
    std::uint8_t ackCode = 0x40;           // or 0x1A
    bool longMessageBeforeReplies = false; // a 300-byte message of no meaning before every reply
};

struct KeyboardSettings {
    KeyboardMode mode = KeyboardMode::Normal;
    bool manualRestart = false; // after entering update mode, wait for PowerCycle() instead of restarting
    FirmwareVersion version{{1, 0, 0, 5}};
    FirmwareVersion newVersion{{1, 0, 0, 6}}; // reported after a complete image that was not aborted
    int expectedBlocks = 0;                   // above 0: the image is complete after this many blocks
    std::size_t expectedBytes = 0;            // above 0: the image is complete at exactly this many bytes
    // Chunk gaps are timed when the device host hands a message over. The simulated driver does so before
    // the sender's send completes, so its times are the sender's; a host with a reader thread of its own
    // (the ALSA sequencer) may deliver two chunks back to back that left in time, and switches this off.
    bool checkChunkGaps = true;
    KeyboardTimings timings;
    KeyboardFaults faults;

    // Reads "<mode>[:<version>]", mode one of normal, manual (normal, restarted by a power cycle), update
    // and off, as FLASHWELL_SIM_KEYBOARD gives it. Throws std::invalid_argument naming a bad text.
    static KeyboardSettings Parse(std::string_view text);
};

} // namespace Simulator
