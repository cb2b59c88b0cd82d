/*
 * Checks how the MIDI service turns incoming data into whole messages for its client. The first
 * tests send through a simulated device; the later ones call the service's driver callback
 * themselves, with buffers of their own making. Each test keeps its port's reference while it
 * feeds data, then takes messages from the client in order. Many end with a short known message as
 * a marker: if that comes next, nothing else was delivered before it.
 */
#include "tests/OVFramework/Midi/MidiCommFixture.h"

#include <algorithm>

namespace OV {
namespace {

using Platform::Midi::InputMessage;

TEST_F(MidiCommTest, SystemExclusiveMessagesArriveWholeAndOnce) {
    RCPtr<LRefCountedObject> port = OpenCapture();
    // 600 bytes need three buffers of 256, 256 bytes fill one exactly with the end inside it, and
    // 3 leave it almost empty.
    for (std::size_t length : {600, 256, 3}) {
        const Bytes message = TestSupport::SysExMessage(length);
        device->Send(message);
        const auto captured = client->Next();
        ASSERT_TRUE(captured) << length;
        EXPECT_EQ(captured->bytes, message) << length;
        EXPECT_EQ(captured->port, u"KD25 MIDI 1");
        EXPECT_EQ(captured->timeStamp, 0u);
    }
    device->Send({0xF0, 0x40, 0xF7});
    EXPECT_EQ(client->NextBytes(), (Bytes{0xF0, 0x40, 0xF7})); // nothing came twice
}

TEST_F(MidiCommTest, AFragmentIsNotGluedInFrontOfTheNextMessage) {
    RCPtr<LRefCountedObject> port = OpenCapture();
    Bytes broken = TestSupport::SysExMessage(300);
    // The 299 bytes left fill one buffer and 43 bytes of a second, so the service already holds a
    // fragment when the next message starts.
    broken.pop_back(); // the next message's F0 breaks it off
    device->Send(broken);
    device->Send({0xF0, 0x40, 0xF7});
    EXPECT_EQ(client->NextBytes(), (Bytes{0xF0, 0x40, 0xF7}));
}

// A device that never ends its message must not make the service hold all it sends.
TEST_F(MidiCommTest, AnEndlessMessageIsDroppedAndTheNextWholeOneArrives) {
    RCPtr<LRefCountedObject> port = OpenCapture();
    // 1,048,576 bytes, 16 times the 64 KiB that a message may have, with no F7 anywhere.
    Bytes endless(1 << 20, 0x11);
    endless.front() = 0xF0;
    device->Send(endless);
    device->Send({0xF0, 0x40, 0xF7});
    EXPECT_EQ(client->NextBytes(), (Bytes{0xF0, 0x40, 0xF7}));
}

TEST_F(MidiCommTest, ShortMessagesArriveWithTheirLengthAndTimeStamp) {
    RCPtr<LRefCountedObject> port = OpenCapture();
    // Lengths of 3, 2, 1 and 3 bytes: the client must get each message without padding.
    const std::vector<Bytes> sent{{0x90, 0x3C, 0x64}, {0xC0, 0x05}, {0xFE}, {0xF2, 0x01, 0x02}};
    for (const Bytes& message : sent)
        device->Send(message);
    std::vector<uint32_t> stamps;
    for (const Bytes& message : sent) {
        const auto captured = client->Next();
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->bytes, message);
        stamps.push_back(captured->timeStamp);
    }
    // The device chooses the stamps here, so only their order can be checked.
    EXPECT_TRUE(std::is_sorted(stamps.begin(), stamps.end()));
}

TEST_F(MidiCommTest, ABurstArrivesInOrderOnTheServiceWorker) {
    RCPtr<LRefCountedObject> port = OpenCapture();
    std::vector<Bytes> sent;
    // Alternates system exclusive and short messages, which reach the service in different ways
    // but must keep their common order. The index stays below 0x80, so it is a valid data byte in
    // both.
    for (uint8_t index = 0; index < 50; ++index)
        sent.push_back(index % 2 ? Bytes{0x90, index, 0x64} : Bytes{0xF0, 0x7D, index, 0xF7});
    for (const Bytes& message : sent)
        device->Send(message);
    for (const Bytes& message : sent) {
        const auto captured = client->Next();
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->bytes, message);
        EXPECT_NE(captured->thread, std::this_thread::get_id());
    }
}

// Buffers handed to the service as the driver's callback hands them, to reach cases the simulated devices
// never produce.
class MidiCaptureCallbackTest : public MidiCommTest {
protected:
    // A buffer as the driver would return it: what was recorded, how it was returned, and its
    // capacity, which is not the number of bytes recorded.
    struct Buffer {
        Bytes bytes;
        InputMessage message = InputMessage::LongData;
        uint32_t length = Platform::Midi::kInputBufferSize;
    };

    void Deliver(const Buffer& buffer) {
        // The memory is padded with zeros to its full capacity, while the header gives the
        // recorded count apart from it, so a 20-byte buffer counts as partly filled. The bytes
        // must not be more than the capacity. Memory and header live only until the call returns.
        Bytes memory = buffer.bytes;
        memory.resize(buffer.length);
        Platform::Midi::Header header{memory.data(), buffer.length,
                                      static_cast<uint32_t>(buffer.bytes.size())};
        LMidiComm::MidiInProc(AsCapturePort(port)->GetDevice(), buffer.message,
                              reinterpret_cast<std::uintptr_t>(service.Get()),
                              reinterpret_cast<std::uintptr_t>(&header), 0);
    }
    // The packed value holds the first byte lowest: 0x643C90 is 90 3C 64.
    void Short(uint32_t packed, uint32_t timeStamp) {
        LMidiComm::MidiInProc(AsCapturePort(port)->GetDevice(), InputMessage::Data,
                              reinterpret_cast<std::uintptr_t>(service.Get()), packed, timeStamp);
    }

    // Kept open for the whole test, since the callback is given this port's handle and ignores
    // others.
    RCPtr<LRefCountedObject> port = OpenCapture();
};

// Needs a length of at least 1. Filled(4, 0xF0, 0xF7) gives F0 11 11 F7.
Bytes Filled(std::size_t length, uint8_t first, uint8_t last = 0x11) {
    Bytes bytes(length, 0x11);
    bytes.front() = first;
    bytes.back() = last;
    return bytes;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
    Bytes joined;
    for (const Bytes& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// A full buffer that does not end in F7 leaves its message open, one ending in F7 completes it,
// and one starting with F0 drops any open fragment. The cases combine these with errors, empty
// buffers and the size limit.
TEST_F(MidiCaptureCallbackTest, BuffersMakeMessagesByTheCompletionRule) {
    const Bytes head = Filled(256, 0xF0);       // full, not ended: the start of a longer message
    const Bytes stray = Filled(20, 0x90, 0xF7); // complete, but no message starts with it
    const Bytes fresh{0xF0, 0x40, 0xF7};
    const Bytes exact = Filled(256, 0xF0, 0xF7); // full and ended
    const Bytes middle = Filled(256, 0x11);
    const Bytes tail = Filled(256, 0x11, 0xF7);
    // A message of 64 KiB is the longest kept: a head, the middle buffers, and a tail.
    const auto longest = [&](std::size_t middles, const Bytes& last) {
        std::vector<Buffer> buffers{{head}};
        buffers.insert(buffers.end(), middles, Buffer{middle});
        buffers.push_back({last});
        return buffers;
    };
    // 256 buffers of 256 bytes, the head, 254 middles and the tail, make exactly 65,536 bytes.
    Bytes whole64KiB = head;
    for (int index = 0; index < 254; ++index)
        whole64KiB.insert(whole64KiB.end(), middle.begin(), middle.end());
    whole64KiB.insert(whole64KiB.end(), tail.begin(), tail.end());
    // The head and 256 middles are 65,792 bytes, one buffer past the limit. After that the tail
    // and the stray buffer end in F7 but start no message, so only the fresh one arrives.
    std::vector<Buffer> pastTheLimit = longest(255, middle);
    pastTheLimit.insert(pastTheLimit.end(), {{middle}, {tail}, {stray}, {fresh}});
    struct Case {
        const char* name;
        std::vector<Buffer> buffers;
        std::vector<Bytes> delivered;
    };
    const Case table[] = {
        {"a stray buffer is dropped", {{stray}, {fresh}}, {fresh}},
        {"a stray buffer continues a message", {{head}, {stray}}, {Joined({head, stray})}},
        {"a full buffer ending in F7 is whole", {{exact}}, {exact}},
        {"a fresh message drops the fragment", {{head}, {fresh}}, {fresh}},
        {"a fresh long message drops the fragment",
         {{head}, {head}, {{0xF0, 0x7F}, InputMessage::LongError}, {fresh}},
         {fresh}},
        {"an error keeps the fragment",
         {{head}, {{0x10, 0x11}, InputMessage::LongError}, {stray}},
         {Joined({head, stray})}},
        {"empty buffers carry nothing", {{{}}, {head}, {{}}, {stray}}, {Joined({head, stray})}},
        {"a message of 64 KiB arrives", longest(254, tail), {whole64KiB}},
        {"past 64 KiB everything waits for the next F0", pastTheLimit, {fresh}},
    };
    for (const Case& test : table) {
        for (const Buffer& buffer : test.buffers)
            Deliver(buffer);
        Deliver({Filled(4, 0xF0, 0xF7)}); // ends the case and drops any fragment
        // A missing message shows as the marker coming too early, an extra one as something else
        // in the marker's place.
        for (const Bytes& message : test.delivered)
            EXPECT_EQ(client->NextBytes(), message) << test.name;
        EXPECT_EQ(client->NextBytes(), Filled(4, 0xF0, 0xF7)) << test.name;
    }
}

TEST_F(MidiCaptureCallbackTest, ShortMessagesKeepTheDriversTimeStamp) {
    struct Case {
        uint32_t packed;
        Bytes bytes;
    };
    // The first byte decides how many follow: two for 90 and F2, one for C0 and F1, none for FE.
    const Case table[] = {{0x643C90, {0x90, 0x3C, 0x64}},
                          {0x05C0, {0xC0, 0x05}},
                          {0xFE, {0xFE}},
                          {0x0201F2, {0xF2, 0x01, 0x02}},
                          {0x01F1, {0xF1, 0x01}}};
    uint32_t timeStamp = 1000;
    for (const auto& [packed, bytes] : table)
        Short(packed, ++timeStamp);
    // The same count runs again for the check, 1001 to 1005. All messages were handed over before
    // the first is read, so each must carry its own stamp.
    timeStamp = 1000;
    for (const auto& [packed, bytes] : table) {
        const auto captured = client->Next();
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->bytes, bytes);
        EXPECT_EQ(captured->timeStamp, ++timeStamp);
    }
}

TEST_F(MidiCaptureCallbackTest, CallbacksForOtherHandlesOrWithoutAServiceAreIgnored) {
    // First a handle that is not the port's, then a service pointer of zero. Had either call been
    // delivered, its 0x90 or 0x80 would reach the client ahead of 0xFE.
    LMidiComm::MidiInProc(nullptr, InputMessage::Data, reinterpret_cast<std::uintptr_t>(service.Get()), 0x90,
                          1);
    LMidiComm::MidiInProc(AsCapturePort(port)->GetDevice(), InputMessage::Data, 0, 0x80, 1);
    Short(0xFE, 2);
    EXPECT_EQ(client->NextBytes(), (Bytes{0xFE}));
}

} // namespace
} // namespace OV
