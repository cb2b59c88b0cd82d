// Runs inside the virtual machine: the MIDI service talks through the kernel sequencer to a simulated KD25
// that is another sequencer client of this process.
#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "OVFramework/Midi/MidiComm.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "Platform/Midi/AlsaDeviceHost.h"
#include "Platform/Midi/AlsaDriver.h"
#include "Simulator/SimulatedKeyboard.h"
#include "tests/OVFramework/Midi/CapturedMessages.h"

#include <gtest/gtest.h>

#include <thread>

namespace OV {
namespace {

using namespace std::chrono_literals;
using namespace KeyboardMessages;

class MidiCommVmTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.IsOpen()) << "no ALSA sequencer: run this program in ../shared/tools/alsa-vm";
    }

    Platform::Midi::AlsaDeviceHost host{"Simulated KD25"};
    Simulator::SimulatedKeyboard keyboard{host};
    Platform::Midi::AlsaDriver driver;
};

TEST_F(MidiCommVmTest, TheKeyboardAnswersTheIdentityRequestInOneNotification) {
    RCPtr<LMidiComm> service = LMidiComm::Create(driver);
    RCPtr<LCapturedMessages> client = LCapturedMessages::Create(service);
    RCPtr<LRefCountedObject> capture;
    RCPtr<LRefCountedObject> render;
    // The keyboard's ports appear once the sequencer has announced them.
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         service->OpenCapturePort(u"KD25", capture) != S_OK && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(capture);
    ASSERT_EQ(service->OpenRenderPort(u"KD25", render), S_OK);

    Array<signed char> request;
    for (uint8_t byte : kIdentityRequest)
        request.Add(static_cast<signed char>(byte));
    EXPECT_EQ(service->Send(render, request), static_cast<OVRESULT>(kIdentityRequest.size()));

    const auto reply = client->Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes.size(), kIdentityReplyLength);
    EXPECT_TRUE(StartsLikeIdentity(reply->bytes, kIdentityReplyHeader));
    EXPECT_EQ(reply->timeStamp, 0u);
    EXPECT_EQ(keyboard.Received().size(), 1u);
}

} // namespace
} // namespace OV
