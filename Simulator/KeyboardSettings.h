#pragma once

#include "FirmwareUpdater/Protocol/KeyboardMessages.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // Zero hands a reply over while the message it answers is being delivered, before its sender's Done.
    std::chrono::milliseconds replyDelay{1};
    // How long the ports stay away, counted from when they went.
    std::chrono::milliseconds restartDelay{200};
    // How long after a chunk the keyboard takes silence for the end of the transfer: without an expected
    // image the blocks so far are the image; with one, a transfer short of it stopped, though only between
    // blocks: inside one the keyboard waits for the rest its length announced.
    std::chrono::milliseconds quietTime{500};
};

// The keyboard's fault switches; block numbers count from 0, -1 switches a fault off.
struct KeyboardFaults {
    bool noIdentityReply = false;
    std::chrono::milliseconds identityReplyDelay{0}; // added to the reply delay
    bool shortIdentityReply = false;                 // 36 bytes instead of 37
    bool identityReplyCut = false;                   // the reply's first 36 bytes, without its F7
    bool noEnteredReply = false;                     // no F0 15 F7 and no restart
    bool noAnnounceAck = false;
    int noAckAfterBlock = -1;
    // The acknowledgement follows the block's first chunk instead of its last, handed over before that
    // chunk's Done; a block of one chunk has no such moment, so its acknowledgement is withheld and the
    // misplaced fault recorded.
    int earlyAckInBlock = -1;
    int abortAfterBlock = -1;  // F0 20 F7 before the block's acknowledgement
    int abortDuringBlock = -1; // F0 20 F7 after the block's first chunk, even when that chunk ends the block
    // The ports vanish as with a pulled cable, before the Done of the chunk that ends block k (after) or of
    // its first chunk (during; the same as after for a block of one chunk). The keyboard is then off.
    int vanishAfterBlock = -1;
    int vanishDuringBlock = -1;
    bool malformedAck = false;                                   // F0 40 00 F7 instead of an acknowledgement
    std::uint8_t ackCode = KeyboardMessages::kBlockAcknowledged; // or 0x1A
    bool longMessageBeforeReplies = false; // a 300-byte message of no meaning before every reply
};

struct KeyboardSettings {
    KeyboardMode mode = KeyboardMode::Normal;
    bool manualRestart = false; // after entering update mode, wait for PowerCycle() instead of restarting
    FirmwareVersion version{{1, 0, 0, 5}};
    FirmwareVersion newVersion{{1, 0, 0, 6}}; // installed by a correct, whole transfer
    // A real setup names its ports with more words, such as "KD25 MIDI 1".
    std::string normalPort = KeyboardMessages::kNormalModePort;
    std::string updatePort = KeyboardMessages::kUpdateModePort;
    std::uint8_t identityDevice = 0x00; // the device byte of the identity reply
    // The image a correct transfer carries. When set, the transfer is complete at exactly its size and
    // must equal it; expectedBlocks and expectedBytes give only a block count or a size.
    std::vector<std::uint8_t> expectedImage;
    int expectedBlocks = 0;
    std::size_t expectedBytes = 0;
    // Chunk gaps are timed when the device host hands a message over. The simulated driver does so before
    // the sender's send completes, so its times are the sender's; a host with a reader thread of its own
    // (the ALSA sequencer) may deliver two chunks back to back that left in time, and switches this off.
    bool checkChunkGaps = true;
    KeyboardTimings timings;
    KeyboardFaults faults;

    // Reads FLASHWELL_SIM_KEYBOARD's text: "<mode>[:<version>][,<name>=<value>]...", for example
    // "update:1.0.0.5,expect=/tmp/KDSeries49.led,noAckAfterBlock=1".
    //   mode     normal, manual (normal; it restarts into update mode only on a power cycle), update, off
    //   version  four numbers of 0 to 127, "1.0.0.5" when left out; a number of 10 or more is a deliberate
    //            edge setting: the identity reply carries it as it is, and the updater shows it as a
    //            character other than a digit
    //   expect=<path>  the expected image, a file of hexadecimal text as the updater reads (no comma in it)
    //   normalPort=<name>, updatePort=<name>  the port names; identityDevice=<2 hex digits>
    //   replyDelay, restartDelay, quietTime=<milliseconds>
    //   noAckAfterBlock, earlyAckInBlock, abortAfterBlock, abortDuringBlock, vanishAfterBlock,
    //   vanishDuringBlock=<block, from 0>; identityReplyDelay=<milliseconds>; ackCode=40 or 1A
    //   noIdentityReply, shortIdentityReply, identityReplyCut, noEnteredReply, noAnnounceAck, malformedAck,
    //   longMessageBeforeReplies=<1 or 0>
    // Throws std::invalid_argument naming a bad text, an unknown name or an unreadable image.
    static KeyboardSettings Parse(std::string_view text);
};

} // namespace Simulator
