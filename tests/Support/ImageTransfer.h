#pragma once

#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "tests/Support/MidiHost.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace TestSupport {

// An image of blocks with these payload lengths: each block its big-endian length, then the payload.
Bytes MakeImage(const std::vector<std::size_t>& payloadLengths);

// F0, the upper-case hexadecimal text of the bytes, F7.
Bytes HexChunk(std::span<const std::uint8_t> bytes);

// How SendImage goes about it; the defaults follow the rules, each other setting breaks one.
struct TransferSteps {
    bool announce = true;
    bool waitForBlockAcks = true;
    std::chrono::milliseconds gap = KeyboardMessages::kChunkGap;
    std::size_t chunkBytes = KeyboardMessages::kChunkBytes;
    bool chunksAcrossBlocks = false; // cut the image as a whole, without regard to its blocks
    std::size_t blocks = std::numeric_limits<std::size_t>::max();   // stop after this many
    std::function<void(std::size_t block)> beforeBlock;             // runs before each block's first chunk
    std::chrono::milliseconds ackTimeout = std::chrono::seconds(5); // for the blocks' acknowledgements
    std::chrono::milliseconds announceTimeout = std::chrono::seconds(5);
};

// Sends an image as the updater does: the announce (acknowledged), then block by block in chunks of at
// most 11 bytes, 2 ms or more apart, waiting for the acknowledgement after every block but the last and
// ignoring acknowledgements that came before a block's last chunk; failed chunk sends are not examined.
// Returns what went wrong, or "".
std::string SendImage(MidiHost& host, const Bytes& image, const TransferSteps& steps = {});

} // namespace TestSupport
