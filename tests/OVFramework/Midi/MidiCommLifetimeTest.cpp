/*
 * Checks how long a MIDI service lives and what two services on one driver keep apart. One test
 * drops its own references while a delivery is still running, and a promise set in the destructor
 * tells which thread destroyed the service. The other opens the same device through two services
 * and sees that each hands out its own port and passes the message to its own client.
 */
#include "tests/OVFramework/Midi/MidiCommFixture.h"

#include <future>

namespace OV {
namespace {

using namespace std::chrono_literals;

// A service that tells on which thread it is destroyed.
class LProbedMidiComm : public LMidiComm {
public:
    static RCPtr<LProbedMidiComm> Create(Platform::Midi::Driver& driver,
                                         std::promise<std::thread::id>& destroyed) {
        return RCPtr<LProbedMidiComm>(new LProbedMidiComm(driver, destroyed));
    }
    // This body runs before the base class is torn down, so the promise tells where destruction
    // began, not that it is over.
    ~LProbedMidiComm() override { m_destroyed.set_value(std::this_thread::get_id()); }

private:
    LProbedMidiComm(Platform::Midi::Driver& driver, std::promise<std::thread::id>& destroyed)
        : LMidiComm(driver, kSendWait), m_destroyed(destroyed) {}

    // Held by reference, so the promise must outlive the service; the test declares it before the
    // pointers to the service.
    std::promise<std::thread::id>& m_destroyed;
};

TEST_F(MidiCommTest, AServiceLetGoDuringADeliveryGoesOnItsWorker) {
    std::promise<std::thread::id> destroyed;
    std::future<std::thread::id> destruction = destroyed.get_future();
    std::promise<void> receiving;
    std::promise<void> letGo;
    std::shared_future<void> letGoSeen = letGo.get_future().share();
    RCPtr<LProbedMidiComm> probed = LProbedMidiComm::Create(driver, destroyed);
    // The client holds its delivery until the test has let go, then leaves the service itself, so that the
    // delivery in flight holds the service's last reference.
    RCPtr<LCapturedMessages> late = LCapturedMessages::Create(
        probed, [&](LCapturedMessages& self, const RCPtr<LNotificationDistributor>& sender) {
            receiving.set_value();
            EXPECT_EQ(letGoSeen.wait_for(10s), std::future_status::ready);
            self.Unsubscribe(sender, NID_MIDI_DATA_CAPTURED);
        });
    RCPtr<LRefCountedObject> port;
    ASSERT_EQ(probed->OpenCapturePort(u"KD25", port), S_OK);
    device->Send({0x90, 0x3C, 0x64});
    ASSERT_EQ(receiving.get_future().wait_for(10s), std::future_status::ready);
    // The port, the service and the client go before letGo is set. If one of them were still held
    // when the handler returned, the last release could fall to this thread and the final check
    // would fail.
    port = nullptr;
    probed = nullptr;
    late = nullptr;
    letGo.set_value();
    ASSERT_EQ(destruction.wait_for(10s), std::future_status::ready);
    EXPECT_NE(destruction.get(), std::this_thread::get_id());
}

TEST_F(MidiCommTest, EveryServiceHasItsOwnPortsAndDeliveries) {
    RCPtr<LMidiCommInterface> other = LMidiComm::Create(driver);
    RCPtr<LCapturedMessages> otherClient = LCapturedMessages::Create(other);
    RCPtr<LRefCountedObject> port = OpenCapture();
    RCPtr<LRefCountedObject> otherPort;
    ASSERT_EQ(other->OpenCapturePort(u"KD25", otherPort), S_OK);
    EXPECT_NE(port, otherPort);
    device->Send({0xC0, 0x05});
    EXPECT_EQ(client->NextBytes(), (Bytes{0xC0, 0x05}));
    EXPECT_EQ(otherClient->NextBytes(), (Bytes{0xC0, 0x05}));
}

} // namespace
} // namespace OV
