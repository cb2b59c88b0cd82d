#pragma once

#include "tests/Support/MidiHost.h"

#include <chrono>
#include <string>
#include <vector>

namespace TestSupport {

// An image of blocks with these payload lengths: each block its big-endian length, then the payload.
Bytes MakeImage(const std::vector<std::size_t>& payloadLengths);

// F0, the upper-case hexadecimal text of the bytes, F7.
Bytes HexChunk(std::span<const std::uint8_t> bytes);

// Sends an image as the updater does: the announce (acknowledged), then block by block in chunks of at
// most 11 bytes, 2 ms or more apart, waiting for the acknowledgement after every block but the last and
// ignoring acknowledgements that came before a block's last chunk. Returns what went wrong, or "".
std::string SendImage(MidiHost& host, const Bytes& image,
                      std::chrono::milliseconds ackTimeout = std::chrono::seconds(5));

} // namespace TestSupport
