/*
 * Plays the sending side of a firmware transfer over a MidiHost. SendImage announces the update,
 * then cuts the image into blocks by the lengths stored in it, sends each as hexadecimal chunks
 * and waits for acknowledgements between blocks. All waiting goes through the host's queue of
 * received messages, which is emptied before each chunk, so messages that a test wants to see
 * itself are lost during a transfer.
 */
#include "tests/Support/ImageTransfer.h"

#include "FirmwareUpdater/Protocol/KeyboardMessages.h"

#include <algorithm>
#include <thread>

namespace TestSupport {

using namespace KeyboardMessages;

namespace {

bool IsAcknowledgement(const Bytes& m) {
    return m.size() == 3 && m[0] == 0xF0 && (m[1] == kBlockAcknowledged || m[1] == kBlockAcknowledgedOther) &&
           m[2] == 0xF7;
}

// The deadline is fixed once, so other messages are dropped without extending the wait: one that
// comes after 3 of 5 seconds leaves 2. Past the deadline the time left is held at zero, which
// still takes what is already queued.
bool WaitForAcknowledgement(MidiHost& host, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (auto message = host.NextMessage(std::chrono::duration_cast<std::chrono::milliseconds>(
               std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration{}))))
        if (IsAcknowledgement(*message))
            return true;
    return false;
}

void ForgetReceived(MidiHost& host) {
    while (host.NextMessage(std::chrono::milliseconds(0))) {
    }
}

} // namespace

// A length has two bytes, high one first, so 300 is stored as 01 2C and lengths must stay below
// 65536. A payload byte follows from its position in the image (the first, at 2, is 2 * 37 + 11 =
// 85), so neighbouring bytes differ and a shifted or lost one shows.
Bytes MakeImage(const std::vector<std::size_t>& payloadLengths) {
    Bytes image;
    for (std::size_t length : payloadLengths) {
        image.push_back(static_cast<std::uint8_t>(length >> 8));
        image.push_back(static_cast<std::uint8_t>(length));
        for (std::size_t i = 0; i < length; ++i)
            image.push_back(static_cast<std::uint8_t>(image.size() * 37 + 11));
    }
    return image;
}

// Two digits for each byte keep the content below 0x80, as a system exclusive message requires: 3A
// becomes F0 33 41 F7.
Bytes HexChunk(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    Bytes chunk{0xF0};
    for (std::uint8_t byte : bytes) {
        chunk.push_back(static_cast<std::uint8_t>(kDigits[byte >> 4]));
        chunk.push_back(static_cast<std::uint8_t>(kDigits[byte & 15]));
    }
    chunk.push_back(0xF7);
    return chunk;
}

std::string SendImage(MidiHost& host, const Bytes& image, const TransferSteps& steps) {
    ForgetReceived(host);
    if (steps.announce) {
        if (host.Send(kEnterUpdateMode) != Platform::Midi::Status::Ok)
            return "the announce was not sent";
        if (!WaitForAcknowledgement(host, steps.announceTimeout))
            return "the announce was not acknowledged";
    }
    std::size_t position = 0;
    for (std::size_t block = 0; position < image.size() && block < steps.blocks; ++block) {
        if (steps.beforeBlock)
            steps.beforeBlock(block);
        if (position + 1 >= image.size())
            return "block " + std::to_string(block) + " has no length";
        // The 2 counts the length bytes, which are sent with the payload: 01 2C gives 302 bytes to
        // send.
        std::size_t left = image[position] * 256u + image[position + 1] + 2;
        // The rest of the image then goes out in this one pass, which leaves no further block and
        // no acknowledgement to wait for.
        if (steps.chunksAcrossBlocks)
            left = image.size() - position;
        if (position + left > image.size())
            return "block " + std::to_string(block) + " runs past the image";
        while (left > 0) {
            std::this_thread::sleep_for(steps.gap);
            ForgetReceived(host);
            // The last chunk of a block may be shorter: 302 bytes by 11 make 27 full chunks and
            // one of 5. chunkBytes must be above zero, or left would never shrink.
            std::size_t size = std::min(left, steps.chunkBytes);
            host.Send(HexChunk(std::span(image).subspan(position, size)));
            position += size;
            left -= size;
        }
        // The test is on the image's end, not on steps.blocks: a transfer stopped early still
        // waits after its last block.
        if (position < image.size() && steps.waitForBlockAcks &&
            !WaitForAcknowledgement(host, steps.ackTimeout))
            return "block " + std::to_string(block) + " was not acknowledged";
    }
    return "";
}

} // namespace TestSupport
