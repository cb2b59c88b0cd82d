/*
 * Plays the device's half of a firmware transfer as a state machine driven from outside. Messages
 * enter through Receive, which dispatches on the mode and returns the replies for the caller to
 * send. The caller reports back through ReplySent once a reply has left, since order and gap
 * checks count from that moment, and ends a restart through RestartDone. Breaches by the host are
 * collected as text while the transfer goes on, and their number since the announce helps decide
 * whether the image is installed. An epoch counter stamps replies and timers, so that those of an
 * earlier state have no effect.
 */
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

// The first two bytes hold the payload length, high byte first, and the result includes those two:
// 01 00 gives 256 + 0 + 2 = 258. The block must already hold both bytes, which IsWhole tests
// first.
std::size_t BlockSize(const KeyboardModel::Bytes& block) {
    return block[0] * 256u + block[1] + 2;
}

bool IsWhole(const KeyboardModel::Bytes& block) {
    return block.size() >= 2 && block.size() == BlockSize(block);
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
    // Recorded in every mode. While the keyboard is off or restarting this is all that happens: no
    // reply and no violation.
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
    // The filler shares the delay of the reply it precedes. It keeps the default meaning Other, so
    // ReplySent changes nothing when it goes out.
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
        identity[kIdentityDeviceIndex] = m_settings.identityDevice;
        std::copy(m_version.numbers.begin(), m_version.numbers.end(),
                  identity.begin() + kIdentityVersionOffset);
        identity.back() = 0xF7;
        // Erasing the last byte but one keeps the closing F7, so this reply is a byte short but
        // still framed; the cut one loses the F7 itself. With both faults set, the short reply
        // wins.
        if (faults.shortIdentityReply)
            identity.erase(identity.end() - 2);
        else if (faults.identityReplyCut)
            identity.pop_back();
        return {MakeReply(identity, faults.identityReplyDelay)};
    }
    if (IsEnterUpdateMode(message)) {
        if (faults.noEnteredReply)
            return {};
        // The mode changes before the reply is built, so after Restart the reply carries the new
        // epoch. Waiting for a power cycle leaves the epoch as it was.
        if (m_settings.manualRestart)
            m_mode = KeyboardMode::AwaitingPowerCycle;
        else
            Restart(KeyboardMode::Update);
        return {MakeReply({0xF0, kEnteredUpdateMode, 0xF7})};
    }
    Violation("message " + HexText(message) + " means nothing to the keyboard in normal mode");
    return {};
}

KeyboardModel::Reply KeyboardModel::Announce() {
    // Raised before the acknowledgement is built at the end, which is stamped with it; with an
    // older stamp ReplySent would ignore it and the host would seem never to have been answered.
    // An announce may come in the middle of a transfer: the old blocks and flags are dropped,
    // while m_violations and m_chunks run on.
    ++m_epoch;
    m_announced = true;
    m_ended = false;
    m_complete = false;
    m_transfer = "running";
    m_violationsBefore = m_violations.size();
    m_awaitedAck = -1;
    m_ackWithheld = m_settings.faults.noAnnounceAck || m_settings.faults.malformedAck;
    m_aborted = false;
    m_abortSent = false;
    m_pastExpected = false;
    m_differs = false;
    m_lastChunkAt.reset();
    m_lastAckAt.reset();
    m_blocks.clear();
    m_imageBytes = 0;
    m_block.clear();
    m_chunksInBlock = 0;
    return Acknowledgement(-1, m_settings.timings.replyDelay);
}

std::vector<KeyboardModel::Reply> KeyboardModel::InUpdateMode(const Bytes& message, Clock::time_point at) {
    const KeyboardFaults& faults = m_settings.faults;
    if (IsEnterUpdateMode(message)) {
        Reply ack = Announce();
        // The transfer has begun even though the reply is withheld. m_awaitedAck stays at -1, so a
        // chunk sent now is recorded as a violation.
        if (faults.noAnnounceAck)
            return {};
        return {ack};
    }
    // A message that cannot be decoded has its violation recorded by DecodeChunk. It is not
    // counted as a chunk and does not move the time from which the next gap is measured.
    auto bytes = DecodeChunk(message);
    if (!bytes)
        return {};
    ++m_chunks;
    const std::string chunk = "chunk " + std::to_string(m_chunks);
    // Taken before the block can be stored below, so it names the block this chunk belongs to:
    // with two whole blocks stored it is 2, and it stays 2 once the third is pushed.
    const int index = static_cast<int>(m_blocks.size());
    // These checks only record. One chunk can earn several violations, and its bytes are still
    // assembled and answered.
    if (!m_announced)
        Violation(chunk + " came before the announce");
    if (m_awaitedAck)
        Violation(chunk + " came before the acknowledgement it had to wait for");
    // An abort in the middle of a block lets the host finish that block; only a chunk that opens
    // another one is a breach.
    if (m_block.empty() && m_abortSent)
        Violation(chunk + " began block " + std::to_string(index) + " after the keyboard's abort");
    if (m_settings.checkChunkGaps && m_lastChunkAt && at - *m_lastChunkAt < kChunkGap)
        Violation(chunk + " came " +
                  std::to_string(
                      std::chrono::duration_cast<std::chrono::microseconds>(at - *m_lastChunkAt).count()) +
                  " us after the one before");
    if (m_settings.checkChunkGaps && m_lastAckAt && at - *m_lastAckAt < kChunkGap)
        Violation(
            chunk + " came " +
            std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(at - *m_lastAckAt).count()) +
            " us after the keyboard's acknowledgement");
    m_lastChunkAt = at;
    // Cleared so that only the first chunk after an acknowledgement is measured against it. Later
    // ones are measured against the chunk before them.
    m_lastAckAt.reset();

    std::size_t offset = m_block.size();
    Append(*bytes);
    // The size passed is what Append stored, not what the chunk carried, because bytes past the
    // block's end are dropped there.
    CheckChunkSize(offset, m_block.size() - offset);
    ++m_chunksInBlock;
    bool complete = IsWhole(m_block);
    if (complete) {
        m_imageBytes += m_block.size();
        // The exchange leaves m_block empty, which the other methods read as standing between two
        // blocks.
        m_blocks.push_back(std::exchange(m_block, {}));
    }
    bool first = m_chunksInBlock == 1;
    // Tested before BlockComplete: a block that triggers the vanishing is kept and counted, but
    // gets no acknowledgement and cannot complete the transfer.
    if ((complete && faults.vanishAfterBlock == index) || (first && faults.vanishDuringBlock == index)) {
        Vanish();
        return {};
    }
    std::vector<Reply> replies;
    if (first) {
        if (faults.earlyAckInBlock == index) {
            if (complete)
                Violation("fault earlyAckInBlock needs a block of two chunks or more; block " +
                          std::to_string(index) + " has one, and its acknowledgement is withheld");
            else
                replies.push_back(Acknowledgement(index, {}));
        }
        if (faults.abortDuringBlock == index)
            replies.push_back(Abort());
    }
    if (complete)
        BlockComplete(index, replies);
    return replies;
}

void KeyboardModel::Append(const Bytes& bytes) {
    for (std::uint8_t byte : bytes) {
        // Asked before each byte, since the block's length is known only once its second byte is
        // in. A block that starts 00 03 is whole at 5 bytes; a sixth byte in the same chunk
        // records one violation, and the rest of the chunk is dropped.
        if (IsWhole(m_block)) {
            Violation("chunk " + std::to_string(m_chunks) + " runs past the end of block " +
                      std::to_string(m_blocks.size()));
            return;
        }
        CheckAgainstExpected(byte);
        m_block.push_back(byte);
    }
}

void KeyboardModel::CheckAgainstExpected(std::uint8_t byte) {
    // The index of this byte in the whole image, valid only while the byte is not yet in m_block.
    // With 258 bytes in stored blocks and 4 in the current one it is 262.
    std::size_t position = m_imageBytes + m_block.size();
    std::size_t expected = ExpectedBytes();
    if (expected == 0)
        return;
    if (position >= expected) {
        if (!std::exchange(m_pastExpected, true))
            Violation("chunk " + std::to_string(m_chunks) + " runs past the " + std::to_string(expected) +
                      " bytes of the image");
        return;
    }
    const Bytes& image = m_settings.expectedImage;
    // The exchange stands last so that the flag is set only by a real difference. Set earlier in
    // the condition, it would silence the report of a later one.
    if (!image.empty() && byte != image[position] && !std::exchange(m_differs, true))
        Violation("byte " + std::to_string(position) + " of the image is " + HexText({byte}) +
                  " instead of " + HexText({image[position]}));
}

std::size_t KeyboardModel::ExpectedBytes() const {
    // An expected image takes precedence over a bare byte count, and 0 means that no size is
    // expected.
    return m_settings.expectedImage.empty() ? m_settings.expectedBytes : m_settings.expectedImage.size();
}

void KeyboardModel::BlockComplete(int index, std::vector<Reply>& replies) {
    const KeyboardFaults& faults = m_settings.faults;
    m_chunksInBlock = 0;
    if (faults.abortAfterBlock == index)
        replies.push_back(Abort());
    // The wait starts when the block is complete, before the caller can send the reply, and
    // ReplySent ends it. A host that sends on in between is caught by InUpdateMode.
    m_awaitedAck = index;
    bool withheld = faults.noAckAfterBlock == index || faults.earlyAckInBlock == index;
    // A malformed acknowledgement is still sent, unlike a withheld one, but the host cannot
    // recognise it, so Judge treats both alike.
    m_ackWithheld = withheld || faults.malformedAck;
    if (!withheld)
        replies.push_back(Acknowledgement(index, m_settings.timings.replyDelay));
    // Either limit ends the transfer. The acknowledgement was built above, so it carries the
    // transfer's epoch and not that of the restart which End may begin. After a refusal the mode
    // stays Update and more blocks may come; m_ended keeps them from being judged again.
    bool through =
        (m_settings.expectedBlocks > 0 && static_cast<int>(m_blocks.size()) >= m_settings.expectedBlocks) ||
        (ExpectedBytes() > 0 && m_imageBytes >= ExpectedBytes());
    if (through && !m_ended)
        End();
}

void KeyboardModel::End() {
    if (m_aborted)
        NotInstalled("the keyboard aborted the transfer");
    else if (TransferViolations() > 0)
        NotInstalled(std::to_string(TransferViolations()) + " violations since the announce");
    else
        Complete();
}

void KeyboardModel::NotInstalled(const std::string& why) {
    m_ended = true;
    m_transfer = "not installed: " + why;
}

std::optional<KeyboardModel::Bytes> KeyboardModel::DecodeChunk(const Bytes& message) {
    std::size_t digits = message.size() >= 2 ? message.size() - 2 : 0;
    bool framed = message.size() >= 2 && message.front() == 0xF0 && message.back() == 0xF7;
    // A chunk is F0, an even and non-zero number of digits, and F7. F0 30 41 F7 holds the
    // characters 0 and A and decodes to the single byte 0A.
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
    // What the block still lacked before this chunk, capped at a full chunk: a block of 258 bytes
    // with 200 already in lacks 58. The subtraction cannot wrap, because a whole block has left
    // m_block before the next chunk arrives.
    std::size_t due = std::min(kChunkBytes, BlockSize(m_block) - offset);
    if (size != due)
        Violation("chunk " + std::to_string(m_chunks) + " holds " + std::to_string(size) + " bytes where " +
                  std::to_string(due) + " were due");
}

void KeyboardModel::ReplySent(const Reply& reply, Clock::time_point at) {
    // An acknowledgement counts only for the block it answers, and only within its own transfer.
    if (reply.epoch != m_epoch)
        return;
    if (reply.meaning == Reply::Meaning::Acknowledgement) {
        // The gap counts from any acknowledgement of this epoch, even an early one, but the wait
        // ends only with the one for the awaited block. An empty m_awaitedAck equals no block
        // number.
        m_lastAckAt = at;
        if (m_awaitedAck == reply.block)
            m_awaitedAck.reset();
    }
    if (reply.meaning == Reply::Meaning::Abort)
        m_abortSent = true;
}

void KeyboardModel::QuietTimeElapsed(std::uint64_t epoch, std::uint64_t chunks) {
    // m_chunks moves on with each decoded chunk, so a timer set after chunk 5 does nothing once
    // chunk 6 has come.
    if (epoch != m_epoch || chunks != m_chunks || !TransferRunning() || (Expecting() && !m_block.empty()))
        return;
    Judge();
}

void KeyboardModel::JudgeNow() {
    if (TransferRunning())
        Judge();
}

void KeyboardModel::Judge() {
    const bool withheld = m_awaitedAck && m_ackWithheld;
    const std::string afterWithheld = withheld ? "it stopped after block " + std::to_string(*m_awaitedAck) +
                                                     ", whose acknowledgement the keyboard withheld"
                                               : "";
    // The first cause that fits names the outcome, so the order matters. Stopping inside a block
    // is always charged to the host, while stopping between blocks for want of an acknowledgement
    // is not.
    if (m_aborted) {
        NotInstalled("the keyboard aborted the transfer");
    } else if (!m_block.empty()) {
        std::string why = "the transfer stopped inside block " + std::to_string(m_blocks.size());
        Violation(why);
        NotInstalled(why);
    } else if (Expecting()) {
        if (withheld) {
            NotInstalled(afterWithheld);
        } else {
            std::string why = ExpectedBytes() > 0
                                  ? "the transfer stopped at byte " + std::to_string(m_imageBytes) + " of " +
                                        std::to_string(ExpectedBytes())
                                  : "the transfer stopped after " + std::to_string(m_blocks.size()) + " of " +
                                        std::to_string(m_settings.expectedBlocks) + " blocks";
            Violation(why);
            NotInstalled(why);
        }
    } else if (TransferViolations() > 0) {
        NotInstalled(std::to_string(TransferViolations()) + " violations since the announce");
    } else if (withheld) {
        // Without an expected image, a block whose acknowledgement was withheld cannot be told from the last.
        NotInstalled(afterWithheld + ", and the keyboard expects no image that says it was the last");
    } else if (m_blocks.empty()) {
        NotInstalled("no block arrived");
    } else {
        Complete();
    }
}

void KeyboardModel::Complete() {
    m_ended = true;
    // The version does not change yet. RestartDone uses this flag to install the image when the
    // restart is over.
    m_complete = true;
    m_transfer = "installing";
    Restart(KeyboardMode::Normal);
}

void KeyboardModel::PowerCycle() {
    // Must come before the switch, because TransferRunning needs the Update mode that Restart
    // overwrites.
    if (TransferRunning())
        NotInstalled("a power cycle cut the transfer");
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
    // A restart under way goes on. Beginning another would raise the epoch, and the RestartDone
    // call due for the first would be refused.
    case KeyboardMode::Restarting:
        break;
    }
}

void KeyboardModel::Vanish() {
    if (TransferRunning())
        NotInstalled("the ports vanished during the transfer");
    ++m_epoch;
    m_mode = KeyboardMode::Off;
}

void KeyboardModel::Restart(KeyboardMode next) {
    // This only begins a restart. The mode stays Restarting until RestartDone is called with the
    // epoch set here.
    ++m_epoch;
    m_mode = KeyboardMode::Restarting;
    m_afterRestart = next;
}

bool KeyboardModel::RestartDone(std::uint64_t epoch) {
    if (m_mode != KeyboardMode::Restarting || epoch != m_epoch)
        return false;
    // The exchange uses the flag up, so a later restart does not install again.
    if (std::exchange(m_complete, false)) {
        m_version = m_settings.newVersion;
        m_installed = true;
        m_transfer = "installed";
    }
    m_mode = m_afterRestart;
    // The next transfer needs an announce of its own. m_blocks is kept, so Record still shows the
    // image after the restart.
    m_announced = false;
    m_awaitedAck.reset();
    m_aborted = false;
    m_abortSent = false;
    return true;
}

KeyboardModel::Bytes KeyboardModel::Image() const {
    Bytes image;
    for (const Bytes& block : m_blocks)
        image.insert(image.end(), block.begin(), block.end());
    return image;
}

KeyboardRecord KeyboardModel::Record() const {
    // The values are matched to the fields of KeyboardRecord by position, so a change of order
    // there must be made here too.
    return {m_mode, m_version, m_blocks.size(), Image(), m_installed, m_transfer, m_violations};
}

KeyboardModel::Reply KeyboardModel::MakeReply(Bytes bytes, std::chrono::milliseconds extraDelay) const {
    return {std::move(bytes), m_settings.timings.replyDelay + extraDelay, Reply::Meaning::Other, -1, m_epoch};
}

KeyboardModel::Reply KeyboardModel::Abort() {
    // Set when the abort is decided, while m_abortSent waits for ReplySent: until the reply has
    // left, the host may begin a block without a breach.
    m_aborted = true;
    Reply abort = MakeReply({0xF0, kDeviceAbort, 0xF7});
    abort.meaning = Reply::Meaning::Abort;
    return abort;
}

KeyboardModel::Reply KeyboardModel::Acknowledgement(int block, std::chrono::milliseconds delay) {
    if (m_settings.faults.malformedAck)
        return {{0xF0, kBlockAcknowledged, 0x00, 0xF7}, delay, Reply::Meaning::Other, block, m_epoch};
    return {{0xF0, m_settings.faults.ackCode, 0xF7}, delay, Reply::Meaning::Acknowledgement, block, m_epoch};
}

} // namespace Simulator
