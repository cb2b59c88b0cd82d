#include "tests/OVFramework/Midi/MidiCommFixture.h"
#include "tests/Support/Deadline/Deadline.h"

#include <chrono>

namespace OV {
namespace {

TEST_F(MidiCommTest, SendAnswersWithWhatItSent) {
    RCPtr<LRefCountedObject> render = OpenRender();
    RCPtr<LRefCountedObject> capture = OpenCapture();
    struct Case {
        const RCPtr<LRefCountedObject>* port;
        Bytes message;
        OVRESULT result;
        Bytes received; // empty: nothing reaches the device
    };
    const RCPtr<LRefCountedObject> none;
    const Case table[] = {
        {&render, {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}, 6, {0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7}},
        {&render, {0x90, 0x3C, 0x64}, 3, {0x90, 0x3C, 0x64}},
        {&render, {0xC0, 0x05}, 2, {0xC0, 0x05}},
        {&render, {0xC0, 0x05, 0x7F}, 2, {0xC0, 0x05}},
        {&render, {0x90, 0x3C}, 3, {0x90, 0x3C, 0x00}},
        {&render, {0xFE}, 1, {0xFE}},
        {&render, {0x90, 0x80, 0x00}, E_FAIL, {}}, // a data byte the device would take for a status byte
        {&render, {}, E_INVALIDARG, {}},
        {&capture, {0x90, 0x3C, 0x64}, E_INVALIDARG, {}},
        {&none, {0x90, 0x3C, 0x64}, E_INVALIDARG, {}},
    };
    std::vector<Bytes> expected;
    for (const Case& test : table) {
        EXPECT_EQ(service->Send(*test.port, MessageOf(test.message)), test.result);
        if (!test.received.empty())
            expected.push_back(test.received);
    }
    EXPECT_EQ(inbox.WaitFor(expected.size()), expected);
}

TEST_F(MidiCommTest, ALongMessageNeverDoneFailsAndThePortStaysUsable) {
    RCPtr<LMidiComm> impatient = LMidiComm::Create(driver, std::chrono::milliseconds(50));
    RCPtr<LRefCountedObject> render;
    ASSERT_EQ(impatient->OpenRenderPort(u"KD25", render), S_OK);
    const Bytes message{0xF0, 0x7E, 0x00, 0x06, 0x01, 0xF7};
    driver.Faults("KD25 MIDI 1").doneNeverComes = true;
    EXPECT_EQ(impatient->Send(render, MessageOf(message)), E_FAIL);
    driver.Faults("KD25 MIDI 1").doneNeverComes = false;
    // The next send has the same 50 ms for its Done, which a busy machine may miss now and then: it is sent
    // again until one is done. A port that stays unusable fails every one.
    size_t sends = 0;
    OVRESULT sent = E_FAIL;
    const auto deadline = std::chrono::steady_clock::now() + TestSupport::kPatience;
    while (sent == E_FAIL && std::chrono::steady_clock::now() < deadline) {
        sent = impatient->Send(render, MessageOf(message));
        ++sends;
    }
    EXPECT_EQ(sent, 6);
    EXPECT_EQ(inbox.WaitFor(1 + sends), std::vector<Bytes>(1 + sends, message));
}

TEST_F(MidiCommTest, SendingToAVanishedDeviceFails) {
    RCPtr<LRefCountedObject> render = OpenRender();
    RCPtr<LRefCountedObject> capture = OpenCapture();
    device.reset();
    EXPECT_EQ(service->Send(render, MessageOf({0x90, 0x3C, 0x64})), E_FAIL);
    EXPECT_EQ(service->Send(render, MessageOf({0xF0, 0x40, 0xF7})), E_FAIL);
}

} // namespace
} // namespace OV
