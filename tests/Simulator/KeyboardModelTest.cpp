/*
 * Checks the simulated keyboard with no MIDI port and no real clock: tests hand KeyboardModel
 * messages with made-up times and look at its replies, mode, transfer record and violations. Host
 * plays the sending side and keeps the clock, while SendBlocks sends an announce and then whole
 * blocks. Timers are plain calls as well, so a quiet time or the end of a restart happens only
 * when a test asks for it. A transfer with no expected size, block count or image therefore ends
 * only after QuietTime, and a new version shows only after Restarted. The table tests build a
 * fresh model for each row, so violations never carry over.
 */
#include "Simulator/KeyboardModel.h"

#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "tests/Support/ImageTransfer.h"

#include <gtest/gtest.h>

namespace Simulator {
namespace {

using namespace std::chrono_literals;
using Bytes = KeyboardModel::Bytes;
using TestSupport::HexChunk;

// The two requests are copied from the message constants in the included header, while the replies
// below are spelled out byte by byte, so a changed reply code in the model fails the comparison.
const Bytes kAnnounce(KeyboardMessages::kEnterUpdateMode.begin(), KeyboardMessages::kEnterUpdateMode.end());
const Bytes kIdentityRequest(KeyboardMessages::kIdentityRequest.begin(),
                             KeyboardMessages::kIdentityRequest.end());
const Bytes kAck{0xF0, 0x40, 0xF7};
const Bytes kAbort{0xF0, 0x20, 0xF7};
const Bytes kEntered{0xF0, 0x15, 0xF7};

// Drops what else a Reply carries, such as its delay, so that replies compare directly with lists
// of expected messages. A test of the delay has to read the Reply itself.
std::vector<Bytes> BytesOf(const std::vector<KeyboardModel::Reply>& replies) {
    std::vector<Bytes> bytes;
    for (auto& reply : replies)
        bytes.push_back(reply.bytes);
    return bytes;
}

// Drives a model as a well-behaved host would: replies are sent at once, chunks 2 ms apart.
class Host {
public:
    explicit Host(KeyboardSettings settings) : model(settings) {}

    // Moves the clock first, then reports each reply as sent at the moment the message arrived.
    // The model needs ReplySent: until an acknowledgement has left, the next block counts as too
    // early, and the gap before that block is measured from it. Tests of a late or missing
    // acknowledgement call Receive themselves. Tests of a short gap take time off `now`
    // beforehand: minus 1 ms here leaves a gap of 1 ms.
    std::vector<Bytes> Send(const Bytes& message) {
        now += 2ms;
        auto replies = model.Receive(message, now);
        for (auto& reply : replies)
            model.ReplySent(reply, now);
        return BytesOf(replies);
    }
    // Passes the present epoch and chunk count, as a timer set after the last chunk would. A test
    // that plays an outdated timer calls QuietTimeElapsed itself with older values.
    void QuietTime() { model.QuietTimeElapsed(model.Epoch(), model.Chunks()); }
    // Reads the epoch at the moment of the call, so after PowerCycle it ends the restart which
    // that power cycle began.
    void Restarted() { model.RestartDone(model.Epoch()); }
    // The chunks of one block, with every reply.
    std::vector<Bytes> SendBlock(const Bytes& block) {
        std::vector<Bytes> replies;
        // A 22-byte block goes out as 11 + 11 bytes, a 23-byte block as 11 + 11 + 1. Pass one
        // block at a time: chunks are counted from the start of the block, and one that ran on
        // into the next block would be a violation.
        for (std::size_t at = 0; at < block.size(); at += 11) {
            auto more =
                Send(HexChunk(std::span(block).subspan(at, std::min<std::size_t>(11, block.size() - at))));
            replies.insert(replies.end(), more.begin(), more.end());
        }
        return replies;
    }

    KeyboardModel model;
    KeyboardModel::Clock::time_point now{};
};

// Default settings describe a keyboard in normal mode. This one already waits for a transfer, so
// it answers kAnnounce with kAck instead of kEntered.
KeyboardSettings InUpdateMode() {
    KeyboardSettings settings;
    settings.mode = KeyboardMode::Update;
    return settings;
}

TEST(KeyboardModelTest, AnswersTheIdentityRequestWithItsVersion) {
    Host host{KeyboardSettings{}};
    // Both requests go to the same host, so violations add up: none after device 00, one after 7F.
    for (std::uint8_t device : {0x00, 0x7F}) {
        Bytes request = kIdentityRequest;
        request[2] = device;
        auto replies = host.Send(request);
        ASSERT_EQ(replies.size(), 1u);
        // The keyboard answers any device byte, but the updater must send 00.
        EXPECT_EQ(host.model.Violations().size(), device == 0x00 ? 0u : 1u);
        // Byte 2, the device, is left out of the comparison. Bytes 11 to 14 hold the four parts of
        // the version, here the default 1.0.0.5.
        const Bytes& reply = replies[0];
        ASSERT_EQ(reply.size(), 37u);
        EXPECT_EQ((Bytes{reply[0], reply[1], reply[3], reply[4], reply[36]}),
                  (Bytes{0xF0, 0x7E, 0x06, 0x02, 0xF7}));
        EXPECT_EQ((Bytes(reply.begin() + 11, reply.begin() + 15)), (Bytes{1, 0, 0, 5}));
    }
    ASSERT_FALSE(host.model.Violations().empty());
    EXPECT_NE(host.model.Violations().back().find("device 7F"), std::string::npos)
        << host.model.Violations().back();
}

TEST(KeyboardModelTest, EntersUpdateModeThroughARestart) {
    Host host{KeyboardSettings{}};
    // The reply comes from the same Receive call that starts the restart. The mode then stays
    // Restarting until RestartDone is called.
    EXPECT_EQ(host.Send(kAnnounce), std::vector<Bytes>{kEntered});
    EXPECT_EQ(host.model.Mode(), KeyboardMode::Restarting);
    host.Restarted();
    EXPECT_EQ(host.model.Mode(), KeyboardMode::Update);
}

TEST(KeyboardModelTest, InManualModeWaitsSilentlyForAPowerCycle) {
    KeyboardSettings settings;
    settings.manualRestart = true;
    Host host{settings};
    EXPECT_EQ(host.Send(kAnnounce), std::vector<Bytes>{kEntered});
    EXPECT_EQ(host.model.Mode(), KeyboardMode::AwaitingPowerCycle);
    // A probe while it waits goes unanswered, and is no breach; a second enter-update-mode message is.
    EXPECT_TRUE(host.Send(kIdentityRequest).empty());
    EXPECT_TRUE(host.model.Violations().empty());
    EXPECT_TRUE(host.Send(kAnnounce).empty());
    EXPECT_EQ(host.model.Violations().size(), 1u);
    // The power cycle only begins the restart; Restarted has to follow before the keyboard is in
    // update mode.
    host.model.PowerCycle();
    host.Restarted();
    EXPECT_EQ(host.model.Mode(), KeyboardMode::Update);
}

TEST(KeyboardModelTest, IgnoresButRecordsOtherMessagesInNormalMode) {
    // The second message is an identity request with one extra byte before F7, so a near match
    // must go unanswered too. The last is empty, which must be recorded like the others. A fresh
    // Host for each message keeps the expected count at one.
    for (const Bytes& message :
         {Bytes{0x90, 0x3C, 0x64}, Bytes{0xF0, 0x7E, 0x00, 0x06, 0x01, 0x00, 0xF7},
          Bytes{0xF0, 0x6F, 0x59, 0x14, 0x6F, 0x05, 0x32, 0x75, 0xF7}, Bytes{0xB5, 0x6F, 0x59}, Bytes{}}) {
        Host host{KeyboardSettings{}};
        EXPECT_TRUE(host.Send(message).empty());
        EXPECT_EQ(host.model.Mode(), KeyboardMode::Normal);
        ASSERT_EQ(host.model.Violations().size(), 1u);
        EXPECT_NE(host.model.Violations()[0].find("normal mode"), std::string::npos)
            << host.model.Violations()[0];
    }
}

TEST(KeyboardModelTest, AcknowledgesTheAnnounceAndEveryBlockAndReassemblesTheImage) {
    auto settings = InUpdateMode();
    settings.expectedBlocks = 3;
    Host host{settings};
    // Each block is two length bytes plus its payload, so payloads of 20, 21 and 0 make blocks of
    // 22, 23 and 2 bytes, and the cuts below fall at 22 and 45. The last block is nothing but its
    // length and still earns an acknowledgement. With expectedBlocks at 3, its end starts the
    // restart without a quiet time.
    Bytes image = TestSupport::MakeImage({20, 21, 0});
    EXPECT_EQ(host.Send(kAnnounce), std::vector<Bytes>{kAck});
    EXPECT_EQ(host.SendBlock(Bytes(image.begin(), image.begin() + 22)), std::vector<Bytes>{kAck});
    EXPECT_EQ(host.SendBlock(Bytes(image.begin() + 22, image.begin() + 45)), std::vector<Bytes>{kAck});
    EXPECT_EQ(host.SendBlock(Bytes(image.begin() + 45, image.end())), std::vector<Bytes>{kAck});
    EXPECT_EQ(host.model.Image(), image);
    // The text after << is evaluated only when the check fails, so Violations()[0] is not read
    // from an empty list.
    EXPECT_TRUE(host.model.Violations().empty()) << host.model.Violations()[0];
    EXPECT_EQ(host.model.Mode(), KeyboardMode::Restarting);
    host.Restarted();
    EXPECT_EQ(host.model.Mode(), KeyboardMode::Normal);
    // A completed install raises the last part of the version by one, here from the default
    // 1.0.0.5.
    EXPECT_EQ(host.model.Version(), FirmwareVersion::Parse("1.0.0.6"));
}

TEST(KeyboardModelTest, AfterAQuietTimeAWholeImageIsComplete) {
    Host host{InUpdateMode()};
    host.Send(kAnnounce);
    // This is a whole block, but a keyboard that expects nothing cannot know whether another will
    // follow, so it stays in update mode until a quiet time has passed.
    host.SendBlock({0x00, 0x01, 0x41});
    host.model.QuietTimeElapsed(host.model.Epoch(),
                                host.model.Chunks() - 1); // data came since: nothing happens
    EXPECT_EQ(host.model.Mode(), KeyboardMode::Update);
    host.QuietTime();
    EXPECT_EQ(host.model.Mode(), KeyboardMode::Restarting);
}

// Sends the announce and then the first `blocks` blocks of the image, as a correct host would.
void SendBlocks(Host& host, const Bytes& image, std::size_t blocks) {
    host.Send(kAnnounce);
    for (std::size_t at = 0; blocks > 0; --blocks) {
        // The length is stored high byte first and does not count its own two bytes: 00 14 gives 0
        // * 256 + 20 + 2 = 22, so the next block starts at byte 22. The image must hold at least
        // `blocks` blocks, or this reads past its end.
        std::size_t size = image[at] * 256u + image[at + 1] + 2;
        host.SendBlock(Bytes(image.begin() + at, image.begin() + at + size));
        at += size;
    }
}

// Payloads of 20 and 21 make blocks of 22 and 23 bytes, 45 in all, and fault switches count blocks
// from 0. QuietTime and Restarted follow in every row, even where the transfer has already ended
// or no restart is due, so neither may install an image that was refused.
TEST(KeyboardModelTest, OnlyAWholeTransferInstallsTheNewFirmware) {
    struct Case {
        const char* transfer;
        std::function<void(KeyboardSettings&)> set;
        std::vector<std::size_t> payloads;
        std::size_t blocksSent;
        bool installs;
    };
    for (auto& [transfer, set, payloads, blocksSent, installs] : std::vector<Case>{
             {"complete, ended by the quiet time", [](auto&) {}, {20, 21}, 2, true},
             {"complete, expected bytes", [](auto& s) { s.expectedBytes = 45; }, {20, 21}, 2, true},
             {"stopped early, expected bytes", [](auto& s) { s.expectedBytes = 45; }, {20, 21}, 1, false},
             {"past the expected bytes", [](auto& s) { s.expectedBytes = 30; }, {20, 21}, 2, false},
             {"aborted after block 0", [](auto& s) { s.faults.abortAfterBlock = 0; }, {20, 21}, 1, false},
             {"aborted during block 0", [](auto& s) { s.faults.abortDuringBlock = 0; }, {20, 21}, 1, false},
             {"aborted during the last block",
              [](auto& s) {
                  // Block 1 is the last of the two expected, so the abort and the full block count
                  // meet in the same block. The abort must win.
                  s.faults.abortDuringBlock = 1;
                  s.expectedBlocks = 2;
              },
              {20, 21},
              2,
              false},
             {"aborted during a one-chunk last block",
              [](auto& s) { s.faults.abortDuringBlock = 1; },
              {1, 1},
              2,
              false},
             {"ack withheld after block 0",
              [](auto& s) { s.faults.noAckAfterBlock = 0; },
              {20, 21},
              1,
              false},
             {"early ack in block 0", [](auto& s) { s.faults.earlyAckInBlock = 0; }, {20, 21}, 1, false},
             {"ack withheld after the last block, expected bytes",
              [](auto& s) {
                  // All 45 bytes have arrived, so the keyboard knows the image is whole although
                  // it never acknowledged block 1.
                  s.expectedBytes = 45;
                  s.faults.noAckAfterBlock = 1;
              },
              {20, 21},
              2,
              true},
             // Without an expectation the keyboard cannot tell the last block from one the host stopped
             // after.
             {"ack withheld after the last block, quiet time",
              [](auto& s) { s.faults.noAckAfterBlock = 1; },
              {20, 21},
              2,
              false},
             {"expected image",
              [](auto& s) {
                  s.expectedImage = TestSupport::MakeImage({20, 21});
              },
              {20, 21},
              2,
              true},
             {"another image of the expected size",
              [](auto& s) {
                  s.expectedImage = TestSupport::MakeImage({20, 21});
                  // Byte 30 lies in the payload of block 1, which starts at byte 22. Size and
                  // block lengths still agree, so only a comparison of the contents can refuse
                  // this image.
                  s.expectedImage[30] ^= 1;
              },
              {20, 21},
              2,
              false},
             {"vanished after block 0", [](auto& s) { s.faults.vanishAfterBlock = 0; }, {20, 21}, 1, false},
         }) {
        auto settings = InUpdateMode();
        set(settings);
        Host host{settings};
        SendBlocks(host, TestSupport::MakeImage(payloads), blocksSent);
        host.QuietTime();
        host.Restarted();
        // The three checks belong together: a refused image must not bring the keyboard back to
        // normal mode, must not be recorded as installed and must leave the version as it was.
        EXPECT_EQ(host.model.Mode() == KeyboardMode::Normal, installs) << transfer;
        EXPECT_EQ(host.model.Record().installed, installs) << transfer;
        EXPECT_EQ(host.model.Version(), FirmwareVersion::Parse(installs ? "1.0.0.6" : "1.0.0.5")) << transfer;
    }
}

TEST(KeyboardModelTest, RecordsAnImageThatRunsPastTheExpectedBytes) {
    auto settings = InUpdateMode();
    // Block 0 ends at byte 22 and block 1 at byte 45, so no block ends exactly at 30. The overrun
    // must count once, although block 1 arrives in three chunks, and the violation must name the
    // expected size.
    settings.expectedBytes = 30;
    Host host{settings};
    SendBlocks(host, TestSupport::MakeImage({20, 21}), 2);
    ASSERT_EQ(host.model.Violations().size(), 1u);
    EXPECT_NE(host.model.Violations()[0].find("30"), std::string::npos) << host.model.Violations()[0];
}

TEST(KeyboardModelTest, RecordsDataSentWhileAnAcknowledgementIsWithheld) {
    // The host sends on regardless in both cases. With noAnnounceAck it is block 0 that comes too
    // early, with noAckAfterBlock = 0 it is block 1. Either way one missing acknowledgement makes
    // one violation, not one for each later chunk.
    for (auto set : std::vector<std::function<void(KeyboardFaults&)>>{[](auto& f) { f.noAnnounceAck = true; },
                                                                      [](auto& f) {
                                                                          f.noAckAfterBlock = 0;
                                                                      }}) {
        auto settings = InUpdateMode();
        set(settings.faults);
        Host host{settings};
        SendBlocks(host, TestSupport::MakeImage({1, 1}), 2);
        ASSERT_EQ(host.model.Violations().size(), 1u);
        EXPECT_NE(host.model.Violations()[0].find("before the acknowledgement"), std::string::npos)
            << host.model.Violations()[0];
    }
}

TEST(KeyboardModelTest, ChecksChunkGapsOnlyWhereTheyAreTimed) {
    auto settings = InUpdateMode();
    settings.checkChunkGaps = false;
    Host host{settings};
    host.Send(kAnnounce);
    host.Send(HexChunk(std::vector<std::uint8_t>{0x00, 0x0C, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Send adds these 2 ms back, so both chunks carry the same time, and a gap of zero passes
    // because checkChunkGaps is off. Length 00 0C makes a block of 14 bytes, correctly split into
    // 11 + 3, so no other rule is broken.
    host.now -= 2ms;
    host.Send(HexChunk(std::vector<std::uint8_t>{10, 11, 12}));
    EXPECT_EQ(host.model.Violations(), std::vector<std::string>{});
}

// Each row must leave exactly one violation, so its sender has to break one rule and keep all the
// others, the 2 ms gap included. A new row that breaks two rules fails on the count.
TEST(KeyboardModelTest, RecordsEveryBreachOfTheChunkRules) {
    struct Case {
        const char* breach;
        std::function<void(Host&)> send;
        const char* recorded;
    };
    // Length 00 14 announces 20 payload bytes, 22 bytes in all, which makes two full chunks of 11.
    const Bytes block{0x00, 0x14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    for (auto& [breach, send, recorded] : std::vector<Case>{
             {"data before the announce", [&](Host& h) { h.Send(HexChunk(std::span(block).first(11))); },
              "before the announce"},
             {"a short chunk",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  h.Send(HexChunk(std::span(block).first(5)));
              },
              "holds 5 bytes where 11 were due"},
             {"a chunk too short for the length",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  // One byte is half of the two-byte length, so the size of the block cannot be
                  // worked out from it.
                  h.Send(HexChunk(std::span(block).first(1)));
              },
              "too short to hold"},
             {"a chunk over a block boundary",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  // Length 00 03 ends block 0 after 5 bytes. The last two bytes already belong to
                  // the next block and needed a chunk of their own.
                  h.Send(HexChunk(std::vector<std::uint8_t>{0x00, 0x03, 1, 2, 3, 0x00, 0x01}));
              },
              "runs past the end of block 0"},
             {"lower-case hexadecimal",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  // Read without regard to case, the digits are 00 01 4A, a whole block with one
                  // payload byte. The lower-case letter is thus the only breach.
                  h.Send({0xF0, '0', '0', '0', '1', '4', 'a', 0xF7});
              },
              "no upper-case hexadecimal digit"},
             {"a data byte of 0x80 or more",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  h.Send({0xF0, '0', '0', 0x81, '1', 0xFF, '4', 0xF7});
              },
              "no upper-case hexadecimal digit"},
             {"an odd number of digits",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  // Three digits make one and a half bytes.
                  h.Send({0xF0, '0', '0', '0', 0xF7});
              },
              "no image chunk"},
             {"too many digits",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  // Twelve bytes make 24 digits, where a chunk holds at most 22.
                  h.Send(HexChunk(std::span(block).first(12)));
              },
              "no image chunk"},
             {"chunks too close",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  h.Send(HexChunk(std::span(block).first(11)));
                  h.now -= 1ms;
                  h.Send(HexChunk(std::span(block).subspan(11)));
              },
              "us after the one before"},
             {"the first chunk too soon after the announce's acknowledgement",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  h.now -= 1ms;
                  h.Send(HexChunk(std::span(block).first(11)));
              },
              "chunk 1 came 1000 us after the keyboard's acknowledgement"},
             {"a block too soon after the previous block's late acknowledgement",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  // The announce is answered at 2 ms, the chunk arrives at 4, its acknowledgement
                  // leaves at 9 and the next chunk arrives at 10. The chunks are 6 ms apart, but
                  // the gap that counts runs from the acknowledgement and is only 1 ms. Send
                  // cannot play this, since it reports replies at once.
                  h.now += 2ms;
                  auto acknowledgement =
                      h.model.Receive(HexChunk(std::vector<std::uint8_t>{0x00, 0x01, 0x41}), h.now);
                  h.now += 5ms;
                  h.model.ReplySent(acknowledgement.at(0), h.now);
                  h.now += 1ms;
                  h.model.Receive(HexChunk(std::vector<std::uint8_t>{0x00, 0x01, 0x42}), h.now);
              },
              "chunk 2 came 1000 us after the keyboard's acknowledgement"},
             {"the next block before the acknowledgement",
              [&](Host& h) {
                  h.Send(kAnnounce);
                  h.now += 2ms;
                  h.model.Receive(HexChunk(std::span(block).first(11)), h.now);
                  h.now += 2ms;
                  h.model.Receive(HexChunk(std::span(block).subspan(11)), h.now); // its ack is never sent
                  h.Send(HexChunk(std::span(block).first(11)));
              },
              "before the acknowledgement"},
         }) {
        Host host{InUpdateMode()};
        send(host);
        auto violations = host.model.Violations();
        // ASSERT_FALSE leaves the test when nothing was recorded, so violations[0] and back()
        // below have an element to read.
        ASSERT_FALSE(violations.empty()) << breach;
        EXPECT_EQ(violations.size(), 1u) << breach << ": " << violations[0];
        EXPECT_NE(violations.back().find(recorded), std::string::npos) << breach << ": " << violations.back();
    }
}

TEST(KeyboardModelTest, FaultSwitchesChangeTheReplies) {
    const Bytes block0{0x00, 0x14, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    const Bytes half0(block0.begin(), block0.begin() + 11);
    const Bytes rest0(block0.begin() + 11, block0.end());
    // Replies are gathered over all messages of a row, so a row fixes their order but not which
    // chunk drew which reply.
    struct Case {
        const char* fault;
        std::function<void(KeyboardFaults&)> set;
        KeyboardMode mode;
        std::vector<Bytes> messages;
        std::vector<Bytes> replies;
        const char* recorded = ""; // the violation the fault leaves, if any
    };
    // Each of these is a whole block in a single chunk. Such a block has no chunk before its last,
    // so earlyAckInBlock has nowhere to act: the model records a violation and the block gets no
    // acknowledgement at all.
    const Bytes oneChunk0 = HexChunk(std::vector<std::uint8_t>{0x00, 0x01, 0x41});
    const Bytes oneChunk1 = HexChunk(std::vector<std::uint8_t>{0x00, 0x01, 0x42});
    Bytes shortIdentity(36, 0);
    // Where blocks are sent, the first kAck answers the announce. An early acknowledgement
    // replaces the one at the end of the block, so block 0 still yields a single kAck. An abort is
    // an extra reply: kAbort comes first and the kAck of the same block still follows.
    for (auto& [fault, set, mode, messages, replies, recorded] : std::vector<Case>{
             {"no identity reply",
              [](auto& f) { f.noIdentityReply = true; },
              KeyboardMode::Normal,
              {kIdentityRequest},
              {}},
             {"no entered reply",
              [](auto& f) { f.noEnteredReply = true; },
              KeyboardMode::Normal,
              {kAnnounce},
              {}},
             {"no announce ack",
              [](auto& f) { f.noAnnounceAck = true; },
              KeyboardMode::Update,
              {kAnnounce},
              {}},
             {"ack code 1A",
              [](auto& f) { f.ackCode = 0x1A; },
              KeyboardMode::Update,
              {kAnnounce},
              {{0xF0, 0x1A, 0xF7}}},
             {"malformed ack",
              [](auto& f) { f.malformedAck = true; },
              KeyboardMode::Update,
              {kAnnounce},
              {{0xF0, 0x40, 0x00, 0xF7}}},
             {"no ack after block 0",
              [](auto& f) { f.noAckAfterBlock = 0; },
              KeyboardMode::Update,
              {kAnnounce, HexChunk(half0), HexChunk(rest0)},
              {kAck}},
             {"early ack in block 0",
              [](auto& f) { f.earlyAckInBlock = 0; },
              KeyboardMode::Update,
              {kAnnounce, HexChunk(half0), HexChunk(rest0)},
              {kAck, kAck}},
             {"abort after block 0",
              [](auto& f) { f.abortAfterBlock = 0; },
              KeyboardMode::Update,
              {kAnnounce, HexChunk(half0), HexChunk(rest0)},
              {kAck, kAbort, kAck}},
             {"abort during block 0",
              [](auto& f) { f.abortDuringBlock = 0; },
              KeyboardMode::Update,
              {kAnnounce, HexChunk(half0), HexChunk(rest0)},
              {kAck, kAbort, kAck}},
             {"abort during a one-chunk last block",
              [](auto& f) { f.abortDuringBlock = 1; },
              KeyboardMode::Update,
              {kAnnounce, oneChunk0, oneChunk1},
              {kAck, kAck, kAbort, kAck}},
             {"early ack in a one-chunk block",
              [](auto& f) { f.earlyAckInBlock = 0; },
              KeyboardMode::Update,
              {kAnnounce, oneChunk0},
              {kAck},
              "earlyAckInBlock needs a block of two chunks or more"},
         }) {
        KeyboardSettings settings;
        settings.mode = mode;
        set(settings.faults);
        Host host{settings};
        std::vector<Bytes> got;
        for (auto& message : messages)
            for (auto& reply : host.Send(message))
                got.push_back(reply);
        EXPECT_EQ(got, replies) << fault;
        auto violations = host.model.Violations();
        // An empty `recorded` means the fault must leave no violation; otherwise exactly one is
        // expected, containing that text.
        if (*recorded == '\0')
            EXPECT_EQ(violations, std::vector<std::string>{}) << fault;
        else
            EXPECT_TRUE(violations.size() == 1 && violations[0].find(recorded) != std::string::npos) << fault;
    }
}

TEST(KeyboardModelTest, IdentityFaultsShapeTheReply) {
    KeyboardSettings settings;
    settings.faults.shortIdentityReply = true;
    settings.faults.identityReplyDelay = 2500ms;
    // The model is called directly because Host hands back only bytes, and the delay matters here.
    // The fault's 2500 ms are added to the usual reply delay and do not replace it. The short
    // reply has 36 bytes instead of 37 but still closes with F7.
    KeyboardModel model(settings);
    auto replies = model.Receive(kIdentityRequest, {});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].bytes.size(), 36u);
    EXPECT_EQ(replies[0].bytes.back(), 0xF7);
    EXPECT_EQ(replies[0].delay, settings.timings.replyDelay + 2500ms);
}

TEST(KeyboardModelTest, CanPutALongMessageBeforeEveryReply) {
    auto settings = InUpdateMode();
    settings.faults.longMessageBeforeReplies = true;
    KeyboardModel model(settings);
    auto replies = BytesOf(model.Receive(kAnnounce, {}));
    ASSERT_EQ(replies.size(), 2u);
    // The long message is a reply of its own ahead of the acknowledgement, which itself stays
    // unchanged.
    EXPECT_EQ(replies[0].size(), 300u);
    EXPECT_EQ(replies[1], kAck);
}

TEST(KeyboardModelTest, AnAcknowledgementNeverCountsForALaterBlock) {
    Host host{InUpdateMode()};
    const Bytes image = TestSupport::MakeImage({1, 1, 1});
    host.Send(kAnnounce);
    // Receives a block without reporting its acknowledgement as sent, so that the test decides
    // when it leaves. Each block is 3 bytes, two of length and one of payload, so block 2 starts
    // at byte 6.
    auto send = [&](std::size_t block) {
        host.now += 2ms;
        return host.model.Receive(HexChunk(std::span(image).subspan(block * 3, 3)), host.now);
    };
    auto late = send(0); // its acknowledgement has not left yet
    send(1);             // so this block began too early
    ASSERT_EQ(late.size(), 1u);
    host.model.ReplySent(late[0], host.now); // and leaving now, it does not answer block 1
    send(2);
    auto violations = host.model.Violations();
    // Chunk 2 is the first violation, as block 0 was still unanswered. Chunk 3 is the second, as
    // the acknowledgement of block 1 never left.
    ASSERT_EQ(violations.size(), 2u);
    EXPECT_NE(violations[1].find("chunk 3 came before the acknowledgement"), std::string::npos)
        << violations[1];
}

TEST(KeyboardModelTest, ATimerSetBeforeARestartDoesNothingAfterIt) {
    Host host{InUpdateMode()};
    host.Send(kAnnounce);
    host.SendBlock({0x00, 0x01, 0x41});
    // These values stand for a quiet-time timer set before the power cycle. The block sent was a
    // whole image, so if the model did not check the epoch, the late timer could install a
    // transfer that the power cycle had already cut.
    auto epoch = host.model.Epoch();
    auto chunks = host.model.Chunks();
    host.model.PowerCycle();
    auto restart = host.model.Epoch();
    // The return value tells whether the call ended a restart, so the same epoch works only once.
    EXPECT_TRUE(host.model.RestartDone(restart));
    EXPECT_FALSE(host.model.RestartDone(restart)); // a second end of the same restart
    host.model.QuietTimeElapsed(epoch, chunks);
    EXPECT_EQ(host.model.Mode(), KeyboardMode::Update);
    EXPECT_EQ(host.model.Record().transfer, "not installed: a power cycle cut the transfer");
}

// A silence inside a block ends the transfer of a keyboard that expects nothing; one that expects an image
// knows the rest must come and waits for it, and the updater's end judges a transfer that stopped there.
TEST(KeyboardModelTest, ASilenceInsideABlockEndsOnlyATransferOfNoExpectedImage) {
    const Bytes image = TestSupport::MakeImage({20, 21});
    const std::string stopped = "the transfer stopped inside block 0";
    struct Case {
        const char* keyboard;
        std::function<void(KeyboardSettings&)> set;
        bool endedBySilence;
    };
    for (auto& [keyboard, set, endedBySilence] : std::vector<Case>{
             {"expecting nothing", [](auto&) {}, true},
             {"expecting a size", [](auto& s) { s.expectedBytes = 45; }, false},
             {"expecting a block count", [](auto& s) { s.expectedBlocks = 2; }, false},
             {"expecting the image", [&](auto& s) { s.expectedImage = image; }, false},
         }) {
        auto settings = InUpdateMode();
        set(settings);
        // Both hosts stop after 11 of the 22 bytes of block 0. One is then judged as it stands,
        // the other goes on sending.
        Host halted{settings};
        Host paused{settings};
        for (Host* host : {&halted, &paused}) {
            host->Send(kAnnounce);
            host->Send(HexChunk(std::span(image).first(11)));
            host->QuietTime();
            EXPECT_EQ(host->model.Record().transfer, endedBySilence ? "not installed: " + stopped : "running")
                << keyboard;
        }
        halted.model.JudgeNow(); // the updater has ended
        EXPECT_EQ(halted.model.Record().transfer, "not installed: " + stopped) << keyboard;
        // Where the silence has already ended the transfer, JudgeNow must not record the same stop
        // a second time.
        EXPECT_EQ(halted.model.Violations(), std::vector<std::string>{stopped}) << keyboard;
        if (endedBySilence)
            continue;
        // Bytes 11 to 21 complete block 0 and block 1 follows from byte 22. The pause must leave
        // no trace: the transfer goes on from where it stood and installs.
        paused.Send(HexChunk(std::span(image).subspan(11, 11)));
        paused.SendBlock(Bytes(image.begin() + 22, image.end()));
        EXPECT_EQ(paused.model.Record().transfer, "installing") << keyboard;
        EXPECT_EQ(paused.model.Violations(), std::vector<std::string>{}) << keyboard;
    }
}

// In these rows the silence falls between blocks, and there it ends the transfer even if more was
// expected. `violation` separates the causes: a host that stops short commits a breach, while one
// that stops because the keyboard aborted or withheld an acknowledgement does not.
TEST(KeyboardModelTest, AQuietTimeEndsAStoppedTransferByWhatTheKeyboardExpects) {
    struct Case {
        const char* stop;
        std::function<void(KeyboardSettings&)> set;
        std::size_t blocks;
        const char* transfer;
        bool violation;
    };
    for (auto& [stop, set, blocks, transfer, violation] : std::vector<Case>{
             {"short of the expected bytes", [](auto& s) { s.expectedBytes = 45; }, 1,
              "not installed: the transfer stopped at byte 22 of 45", true},
             {"short of the expected blocks", [](auto& s) { s.expectedBlocks = 2; }, 1,
              "not installed: the transfer stopped after 1 of 2 blocks", true},
             {"after a withheld acknowledgement",
              [](auto& s) {
                  s.expectedBytes = 45;
                  s.faults.noAckAfterBlock = 0;
              },
              1, "not installed: it stopped after block 0, whose acknowledgement the keyboard withheld",
              false},
             {"after the keyboard's abort",
              [](auto& s) {
                  s.expectedBytes = 45;
                  s.faults.abortAfterBlock = 0;
              },
              1, "not installed: the keyboard aborted the transfer", false},
             {"whole, without an expectation", [](auto&) {}, 2, "installing", false},
         }) {
        auto settings = InUpdateMode();
        set(settings);
        Host host{settings};
        SendBlocks(host, TestSupport::MakeImage({20, 21}), blocks);
        host.QuietTime();
        EXPECT_EQ(host.model.Record().transfer, transfer) << stop;
        EXPECT_EQ(host.model.Violations().size(), violation ? 1u : 0u) << stop;
    }
}

} // namespace
} // namespace Simulator
