// Runs inside the virtual machine: the MIDI service talks through the kernel sequencer to a simulated KD25
// that is another sequencer client of this process.
#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "OVFramework/Midi/MidiComm.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "Platform/Midi/Alsa/AlsaDevices.h"
#include "Simulator/SimulatedKeyboard.h"
#include "tests/Support/CapturedMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace OV {
namespace {

using namespace std::chrono_literals;
using namespace KeyboardMessages;

// One process holds both ends: the simulated keyboard, made from the host, and the service, which
// reaches it through the driver.
class MidiCommVmTest : public testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here also skips the test's body, and it has to come before the
        // keyboard, which needs a host.
        ASSERT_NE(host, nullptr)
            << "no ALSA sequencer: run this program in scripts/alsa-vm/run-in-alsa-vm.sh";
        keyboard = std::make_unique<Simulator::SimulatedKeyboard>(*host);
    }

    // Declared before the keyboard and so destroyed after it, as the keyboard is built on this
    // host.
    const std::unique_ptr<Platform::Midi::DeviceHost> host =
        Platform::Midi::CreateAlsaDeviceHost("Simulated KD25");
    std::unique_ptr<Simulator::SimulatedKeyboard> keyboard;
    const std::unique_ptr<Platform::Midi::Driver> driver = Platform::Midi::CreateAlsaDriver();
};

TEST_F(MidiCommVmTest, TheKeyboardAnswersTheIdentityRequestInOneNotification) {
    RCPtr<LMidiComm> service = LMidiComm::Create(*driver);
    RCPtr<LCapturedMessages> client = LCapturedMessages::Create(service);
    RCPtr<LRefCountedObject> capture;
    RCPtr<LRefCountedObject> render;
    // The keyboard's ports appear once the sequencer has announced them.
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         service->OpenCapturePort(u"KD25", capture) != S_OK && std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(1ms);
    // The loop also ends at its deadline, so only this tells whether the port was opened.
    ASSERT_TRUE(capture);
    ASSERT_EQ(service->OpenRenderPort(u"KD25", render), S_OK);

    Array<signed char> request;
    // The service takes signed bytes; 0xF0 becomes -16 with the same bits.
    for (uint8_t byte : kIdentityRequest)
        request.Add(static_cast<signed char>(byte));
    // On success Send returns the number of bytes, not S_OK.
    EXPECT_EQ(service->Send(render, request), static_cast<OVRESULT>(kIdentityRequest.size()));

    const auto reply = client->Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes.size(), kIdentityReplyLength);
    EXPECT_TRUE(StartsLikeIdentity(reply->bytes, kIdentityReplyHeader));
    EXPECT_EQ(reply->timeStamp, 0u);
    // The request reached the keyboard as one message, not in pieces.
    EXPECT_EQ(keyboard->Received().size(), 1u);
}

} // namespace
} // namespace OV
