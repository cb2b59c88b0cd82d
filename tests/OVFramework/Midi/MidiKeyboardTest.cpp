/*
 * Sends an identity request through the MIDI service to a simulated keyboard and checks what the
 * keyboard received and what came back to a subscribed client.
 */
#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "Simulator/SimulatedKeyboard.h"
#include "tests/OVFramework/Midi/MidiCommFixture.h"

namespace OV {
namespace {

using namespace KeyboardMessages;

TEST(MidiKeyboardTest, TheSimulatedKeyboardAnswersTheIdentityRequestInOneNotification) {
    Platform::Midi::SimulatedDriver driver;
    Simulator::SimulatedKeyboard keyboard(driver);
    RCPtr<LMidiComm> service = LMidiComm::Create(driver);
    RCPtr<LCapturedMessages> client = LCapturedMessages::Create(service);
    RCPtr<LRefCountedObject> capture;
    RCPtr<LRefCountedObject> render;
    ASSERT_EQ(service->OpenCapturePort(u"kd25", capture), S_OK);
    ASSERT_EQ(service->OpenRenderPort(u"kd25", render), S_OK);

    const Bytes request(kIdentityRequest.begin(), kIdentityRequest.end());
    // Send answers with the number of bytes sent, so success is the request's size and not S_OK.
    EXPECT_EQ(service->Send(render, MessageOf(request)), static_cast<OVRESULT>(request.size()));
    // One call to Next has to yield the whole reply: a reply split over two notifications would
    // fail the length check.
    const auto reply = client->Next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->bytes.size(), kIdentityReplyLength);
    EXPECT_TRUE(StartsLikeIdentity(reply->bytes, kIdentityReplyHeader));
    EXPECT_EQ(keyboard.Received(), std::vector<Bytes>{request});
    EXPECT_TRUE(keyboard.Violations().empty());
}

} // namespace
} // namespace OV
