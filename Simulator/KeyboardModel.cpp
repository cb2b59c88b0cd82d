#include "Simulator/KeyboardModel.h"

#include "FirmwareUpdater/Protocol/KeyboardMessages.h"

#include <algorithm>
#include <utility>

namespace Simulator {

namespace {

using namespace KeyboardMessages;

bool IsIdentityRequest(const KeyboardModel::Bytes& m) {
    return m.size() == kIdentityRequest.size() && StartsLikeIdentity(m, kIdentityRequest);
}

bool IsEnterUpdateMode(const KeyboardModel::Bytes& m) {
    return std::equal(m.begin(), m.end(), kEnterUpdateMode.begin(), kEnterUpdateMode.end());
}

int HexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::size_t BlockSize(const KeyboardModel::Bytes& block) {
    return block[0] * 256u + block[1] + 2;
}

std::string HexText(const KeyboardModel::Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : bytes)
        text += std::string(text.empty() ? "" : " ") + kDigits[byte >> 4] + kDigits[byte & 15];
    return text;
}

} // namespace

KeyboardModel::KeyboardModel(const KeyboardSettings& settings)
    : m_settings(settings), m_mode(settings.mode), m_version(settings.version) {}

std::vector<KeyboardModel::Reply> KeyboardModel::Receive(const Bytes& message, Clock::time_point at) {
    m_received.push_back(message);
    std::vector<Reply> replies;
    if (m_mode == KeyboardMode::Normal)
        replies = InNormalMode(message);
    else if (m_mode == KeyboardMode::Update)
        replies = InUpdateMode(message, at);
    else if (m_mode == KeyboardMode::AwaitingPowerCycle && !IsIdentityRequest(message))
        // A probe may still look for the keyboard here; nothing else is sent to it before the power cycle.
        Violation("message " + HexText(message) + " came while the keyboard waits for a power cycle");
    if (!m_settings.faults.longMessageBeforeReplies)
        return replies;
    std::vector<Reply> padded;
    for (Reply& answer : replies) {
        Bytes filler(300, 0x00);
        filler.front() = 0xF0;
        filler[1] = 0x7D; // the id for non-commercial use: nobody's message
        filler.back() = 0xF7;
        padded.push_back({std::move(filler), answer.delay});
        padded.push_back(std::move(answer));
    }
    return padded;
}

std::vector<KeyboardModel::Reply> KeyboardModel::InNormalMode(const Bytes& message) {
    const KeyboardFaults& faults = m_settings.faults;
    if (IsIdentityRequest(message)) {
        // The keyboard answers any device byte; the updater sends 00.
        if (message[kIdentityDeviceIndex] != kIdentityRequest[kIdentityDeviceIndex])
            Violation("identity request to device " + HexText({message[kIdentityDeviceIndex]}) +
                      "; the updater sends 00");
        if (faults.noIdentityReply)
            return {};
        Bytes identity(kIdentityReplyLength, 0x00);
        std::copy(kIdentityReplyHeader.begin(), kIdentityReplyHeader.end(), identity.begin());
        std::copy(m_version.numbers.begin(), m_version.numbers.end(),
                  identity.begin() + kIdentityVersionOffset);
        identity.back() = 0xF7;
        if (faults.shortIdentityReply)
            identity.erase(identity.end() - 2);
        return {MakeReply(identity, faults.identityReplyDelay)};
    }
    if (IsEnterUpdateMode(message)) {
        if (faults.noEnteredReply)
            return {};
        if (m_settings.manualRestart)
            m_mode = KeyboardMode::AwaitingPowerCycle;
        else
            Restart(KeyboardMode::Update);
        return {MakeReply({0xF0, kEnteredUpdateMode, 0xF7})};
    }
    Violation("message " + HexText(message) + " means nothing to the keyboard in normal mode");
    return {};
}

std::vector<KeyboardModel::Reply> KeyboardModel::InUpdateMode(const Bytes& message, Clock::time_point at) {
    const KeyboardFaults& faults = m_settings.faults;
    if (IsEnterUpdateMode(message)) {
        m_announced = true;
        m_awaitingAck = true;
        m_aborted = false;
        m_blocks.clear();
        m_imageBytes = 0;
        m_block.clear();
        m_chunksInBlock = 0;
        m_lastChunkAt.reset();
        if (faults.noAnnounceAck)
            return {};
        return {Acknowledgement()};
    }
    auto bytes = DecodeChunk(message);
    if (!bytes)
        return {};
    ++m_chunks;
    if (!m_announced)
        Violation("chunk " + std::to_string(m_chunks) + " came before the announce");
    if (m_awaitingAck)
        Violation("chunk " + std::to_string(m_chunks) +
                  " came before the acknowledgement it had to wait for");
    if (m_settings.checkChunkGaps && m_lastChunkAt &&
        at - *m_lastChunkAt < std::chrono::milliseconds(kChunkGapMs))
        Violation("chunk " + std::to_string(m_chunks) + " came " +
                  std::to_string(
                      std::chrono::duration_cast<std::chrono::microseconds>(at - *m_lastChunkAt).count()) +
                  " us after the one before");
    m_lastChunkAt = at;

    std::vector<Reply> replies;
    std::size_t offset = m_block.size();
    std::size_t taken = 0;
    for (std::uint8_t byte : *bytes) {
        if (m_block.size() >= 2 && m_block.size() == BlockSize(m_block)) {
            Violation("chunk " + std::to_string(m_chunks) + " runs past the end of block " +
                      std::to_string(m_blocks.size()));
            break;
        }
        m_block.push_back(byte);
        ++taken;
    }
    CheckChunkSize(offset, taken);
    ++m_chunksInBlock;
    int index = static_cast<int>(m_blocks.size());
    bool complete = m_block.size() >= 2 && m_block.size() == BlockSize(m_block);
    if (m_chunksInBlock == 1) {
        if (faults.earlyAckInBlock == index) {
            if (complete)
                Violation("fault earlyAckInBlock needs a block of two chunks or more; block " +
                          std::to_string(index) + " has one, and its acknowledgement is withheld");
            else
                replies.push_back(Acknowledgement());
        }
        if (faults.abortDuringBlock == index)
            replies.push_back(Abort());
    }
    if (complete)
        BlockComplete(index, replies);
    return replies;
}

void KeyboardModel::BlockComplete(int index, std::vector<Reply>& replies) {
    const KeyboardFaults& faults = m_settings.faults;
    m_imageBytes += m_block.size();
    m_blocks.push_back(std::exchange(m_block, {}));
    m_chunksInBlock = 0;
    if (faults.abortAfterBlock == index)
        replies.push_back(Abort());
    m_awaitingAck = true;
    if (faults.noAckAfterBlock != index && faults.earlyAckInBlock != index)
        replies.push_back(Acknowledgement());
    std::size_t expectedBytes = m_settings.expectedBytes;
    if (expectedBytes > 0 && m_imageBytes > expectedBytes)
        Violation("block " + std::to_string(index) + " ends at byte " + std::to_string(m_imageBytes) +
                  ", past the " + std::to_string(expectedBytes) + " bytes of the image");
    bool whole =
        (m_settings.expectedBlocks > 0 && static_cast<int>(m_blocks.size()) == m_settings.expectedBlocks) ||
        (expectedBytes > 0 && m_imageBytes == expectedBytes);
    // An aborted image is never installed: the keyboard stays in update mode for a new announce.
    if (whole && !m_aborted)
        Complete();
}

std::optional<KeyboardModel::Bytes> KeyboardModel::DecodeChunk(const Bytes& message) {
    std::size_t digits = message.size() >= 2 ? message.size() - 2 : 0;
    bool framed = message.size() >= 2 && message.front() == 0xF0 && message.back() == 0xF7;
    if (!framed || digits == 0 || digits % 2 != 0 || digits > 2 * kChunkBytes) {
        Violation("message of " + std::to_string(message.size()) + " bytes is no image chunk");
        return std::nullopt;
    }
    Bytes bytes;
    for (std::size_t i = 1; i + 1 < message.size(); i += 2) {
        int high = HexValue(message[i]);
        int low = HexValue(message[i + 1]);
        if (high < 0 || low < 0) {
            Violation("chunk holds a character that is no upper-case hexadecimal digit");
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

void KeyboardModel::CheckChunkSize(std::size_t offset, std::size_t size) {
    if (m_block.size() < 2) {
        Violation("chunk " + std::to_string(m_chunks) + " is too short to hold its block's length");
        return;
    }
    std::size_t due = std::min(kChunkBytes, BlockSize(m_block) - offset);
    if (size != due)
        Violation("chunk " + std::to_string(m_chunks) + " holds " + std::to_string(size) + " bytes where " +
                  std::to_string(due) + " were due");
}

void KeyboardModel::ReplySent(const Bytes& reply) {
    if (reply.size() == 3 && (reply[1] == kBlockAcknowledged || reply[1] == kBlockAcknowledgedOther))
        m_awaitingAck = false;
}

void KeyboardModel::QuietTimeElapsed(std::uint64_t chunks) {
    if (m_mode == KeyboardMode::Update && EndsByQuietTime() && chunks == m_chunks && !m_blocks.empty() &&
        m_block.empty() && !m_aborted && !m_awaitingAck)
        Complete();
}

void KeyboardModel::Complete() {
    m_complete = true;
    Restart(KeyboardMode::Normal);
}

void KeyboardModel::PowerCycle() {
    switch (m_mode) {
    case KeyboardMode::Off:
        Restart(KeyboardMode::Normal);
        break;
    case KeyboardMode::AwaitingPowerCycle:
        Restart(KeyboardMode::Update);
        break;
    case KeyboardMode::Normal:
    case KeyboardMode::Update:
        Restart(m_mode);
        break;
    case KeyboardMode::Restarting:
        break;
    }
}

void KeyboardModel::Restart(KeyboardMode next) {
    m_mode = KeyboardMode::Restarting;
    m_afterRestart = next;
}

void KeyboardModel::RestartDone() {
    if (m_mode != KeyboardMode::Restarting)
        return;
    if (std::exchange(m_complete, false))
        m_version = m_settings.newVersion;
    m_mode = m_afterRestart;
    m_announced = false;
    m_awaitingAck = false;
    m_aborted = false;
}

KeyboardModel::Bytes KeyboardModel::Image() const {
    Bytes image;
    for (const Bytes& block : m_blocks)
        image.insert(image.end(), block.begin(), block.end());
    return image;
}

KeyboardModel::Reply KeyboardModel::MakeReply(Bytes bytes, std::chrono::milliseconds extraDelay) const {
    return {std::move(bytes), m_settings.timings.replyDelay + extraDelay};
}

KeyboardModel::Reply KeyboardModel::Abort() {
    m_aborted = true;
    return MakeReply({0xF0, kDeviceAbort, 0xF7});
}

KeyboardModel::Reply KeyboardModel::Acknowledgement() const {
    if (m_settings.faults.malformedAck)
        return MakeReply({0xF0, kBlockAcknowledged, 0x00, 0xF7});
    return MakeReply({0xF0, m_settings.faults.ackCode, 0xF7});
}

} // namespace Simulator
