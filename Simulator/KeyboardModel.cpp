#include "Simulator/KeyboardModel.h"

#include "FirmwareUpdater/Engine/KeyboardMessages.h"

#include <algorithm>
#include <utility>

namespace Simulator {

namespace {

using namespace KeyboardMessages;

bool isIdentityRequest(const KeyboardModel::Bytes& m) {
    // The device byte may be anything.
    return m.size() == 6 && m[0] == 0xF0 && m[1] == 0x7E && m[3] == 0x06 && m[4] == 0x01 && m[5] == 0xF7;
}

bool isEnterUpdateMode(const KeyboardModel::Bytes& m) {
    return std::equal(m.begin(), m.end(), kEnterUpdateMode.begin(), kEnterUpdateMode.end());
}

int hexValue(std::uint8_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::size_t blockSize(const KeyboardModel::Bytes& block) {
    return block[0] * 256u + block[1] + 2;
}

} // namespace

KeyboardModel::KeyboardModel(const KeyboardSettings& settings)
    : settings_(settings), mode_(settings.mode), version_(settings.version) {}

std::vector<KeyboardModel::Reply> KeyboardModel::receive(const Bytes& message, Clock::time_point at) {
    received_.push_back(message);
    std::vector<Reply> replies;
    if (mode_ == KeyboardMode::Normal)
        replies = inNormalMode(message);
    else if (mode_ == KeyboardMode::Update)
        replies = inUpdateMode(message, at);
    if (!settings_.faults.longMessageBeforeReplies)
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

std::vector<KeyboardModel::Reply> KeyboardModel::inNormalMode(const Bytes& message) {
    const KeyboardFaults& faults = settings_.faults;
    if (isIdentityRequest(message)) {
        if (faults.noIdentityReply)
            return {};
        Bytes identity(kIdentityReplyLength, 0x00);
        identity[0] = 0xF0;
        identity[1] = 0x7E;
        identity[3] = 0x06;
        identity[4] = 0x02;
        std::copy(version_.numbers.begin(), version_.numbers.end(),
                  identity.begin() + kIdentityVersionOffset);
        identity.back() = 0xF7;
        if (faults.shortIdentityReply)
            identity.erase(identity.end() - 2);
        return {reply(identity, faults.identityReplyDelay)};
    }
    if (isEnterUpdateMode(message)) {
        if (faults.noEnteredReply)
            return {};
        if (settings_.manualRestart)
            mode_ = KeyboardMode::AwaitingPowerCycle;
        else
            restart(KeyboardMode::Update);
        return {reply({0xF0, kEnteredUpdateMode, 0xF7})};
    }
    return {};
}

std::vector<KeyboardModel::Reply> KeyboardModel::inUpdateMode(const Bytes& message, Clock::time_point at) {
    const KeyboardFaults& faults = settings_.faults;
    if (isEnterUpdateMode(message)) {
        announced_ = true;
        awaitingAck_ = false;
        blocks_.clear();
        block_.clear();
        chunksInBlock_ = 0;
        lastChunkAt_.reset();
        if (faults.noAnnounceAck)
            return {};
        awaitingAck_ = true;
        return {acknowledgement()};
    }
    auto bytes = decodeChunk(message);
    if (!bytes)
        return {};
    ++chunks_;
    if (!announced_)
        violation("chunk " + std::to_string(chunks_) + " came before the announce");
    if (awaitingAck_)
        violation("chunk " + std::to_string(chunks_) + " came before the acknowledgement it had to wait for");
    if (lastChunkAt_ && at - *lastChunkAt_ < std::chrono::milliseconds(kChunkGapMs))
        violation("chunk " + std::to_string(chunks_) + " came " +
                  std::to_string(
                      std::chrono::duration_cast<std::chrono::microseconds>(at - *lastChunkAt_).count()) +
                  " us after the one before");
    lastChunkAt_ = at;

    std::vector<Reply> replies;
    std::size_t offset = block_.size();
    std::size_t taken = 0;
    for (std::uint8_t byte : *bytes) {
        if (block_.size() >= 2 && block_.size() == blockSize(block_)) {
            violation("chunk " + std::to_string(chunks_) + " runs past the end of block " +
                      std::to_string(blocks_.size()));
            break;
        }
        block_.push_back(byte);
        ++taken;
    }
    checkChunkSize(offset, taken);
    ++chunksInBlock_;
    int index = static_cast<int>(blocks_.size());
    bool complete = block_.size() >= 2 && block_.size() == blockSize(block_);
    if (chunksInBlock_ == 1 && !complete) {
        if (faults.earlyAckInBlock == index)
            replies.push_back(acknowledgement());
        if (faults.abortDuringBlock == index)
            replies.push_back(reply({0xF0, kDeviceAbort, 0xF7}));
    }
    if (!complete)
        return replies;
    blocks_.push_back(std::exchange(block_, {}));
    chunksInBlock_ = 0;
    if (faults.abortAfterBlock == index)
        replies.push_back(reply({0xF0, kDeviceAbort, 0xF7}));
    awaitingAck_ = true;
    if (faults.noAckAfterBlock != index && faults.earlyAckInBlock != index)
        replies.push_back(acknowledgement());
    if (settings_.expectedBlocks > 0 && static_cast<int>(blocks_.size()) == settings_.expectedBlocks)
        restart(KeyboardMode::Normal);
    return replies;
}

std::optional<KeyboardModel::Bytes> KeyboardModel::decodeChunk(const Bytes& message) {
    std::size_t digits = message.size() >= 2 ? message.size() - 2 : 0;
    bool framed = message.size() >= 2 && message.front() == 0xF0 && message.back() == 0xF7;
    if (!framed || digits == 0 || digits % 2 != 0 || digits > 2 * kChunkBytes) {
        violation("message of " + std::to_string(message.size()) + " bytes is no image chunk");
        return std::nullopt;
    }
    Bytes bytes;
    for (std::size_t i = 1; i + 1 < message.size(); i += 2) {
        int high = hexValue(message[i]);
        int low = hexValue(message[i + 1]);
        if (high < 0 || low < 0) {
            violation("chunk holds a character that is no upper-case hexadecimal digit");
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

void KeyboardModel::checkChunkSize(std::size_t offset, std::size_t size) {
    if (block_.size() < 2) {
        violation("chunk " + std::to_string(chunks_) + " is too short to hold its block's length");
        return;
    }
    std::size_t due = std::min(kChunkBytes, blockSize(block_) - offset);
    if (size != due)
        violation("chunk " + std::to_string(chunks_) + " holds " + std::to_string(size) + " bytes where " +
                  std::to_string(due) + " were due");
}

void KeyboardModel::replySent(const Bytes& reply) {
    if (reply.size() == 3 && (reply[1] == kBlockAcknowledged || reply[1] == kBlockAcknowledgedOther))
        awaitingAck_ = false;
}

void KeyboardModel::quietTimeElapsed(std::uint64_t chunks) {
    if (mode_ == KeyboardMode::Update && chunks == chunks_ && !blocks_.empty() && block_.empty())
        restart(KeyboardMode::Normal);
}

void KeyboardModel::powerCycle() {
    switch (mode_) {
    case KeyboardMode::Off:
        restart(KeyboardMode::Normal);
        break;
    case KeyboardMode::AwaitingPowerCycle:
        restart(KeyboardMode::Update);
        break;
    case KeyboardMode::Normal:
    case KeyboardMode::Update:
        restart(mode_);
        break;
    case KeyboardMode::Restarting:
        break;
    }
}

void KeyboardModel::restart(KeyboardMode next) {
    mode_ = KeyboardMode::Restarting;
    afterRestart_ = next;
}

void KeyboardModel::restartDone() {
    if (mode_ != KeyboardMode::Restarting)
        return;
    // A complete image is the new firmware.
    if (afterRestart_ == KeyboardMode::Normal && !blocks_.empty() && block_.empty())
        version_ = settings_.newVersion;
    mode_ = afterRestart_;
    announced_ = false;
    awaitingAck_ = false;
}

KeyboardModel::Bytes KeyboardModel::image() const {
    Bytes image;
    for (const Bytes& block : blocks_)
        image.insert(image.end(), block.begin(), block.end());
    return image;
}

KeyboardModel::Reply KeyboardModel::reply(Bytes bytes, std::chrono::milliseconds extraDelay) const {
    return {std::move(bytes), settings_.timings.replyDelay + extraDelay};
}

KeyboardModel::Reply KeyboardModel::acknowledgement() const {
    if (settings_.faults.malformedAck)
        return reply({0xF0, kBlockAcknowledged, 0x00, 0xF7});
    return reply({0xF0, settings_.faults.ackCode, 0xF7});
}

} // namespace Simulator
