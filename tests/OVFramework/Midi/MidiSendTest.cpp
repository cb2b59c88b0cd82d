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
    // The same port, sent to once more through a service whose wait for the Done no pause of a busy
    // machine reaches: a port left unusable, or one that reports a delivered message as failed, fails it.
    RCPtr<LMidiComm> patient = LMidiComm::Create(driver, TestSupport::kPatience);
    EXPECT_EQ(patient->Send(render, MessageOf(message)), 6);
    EXPECT_EQ(inbox.WaitFor(2), std::vector<Bytes>(2, message));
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
