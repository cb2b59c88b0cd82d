#pragma once

#include "OVFramework/Midi/MidiCapturePort.h"
#include "OVFramework/Midi/MidiComm.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "Platform/Midi/SimulatedDriver.h"
#include "tests/Support/CapturedMessages.h"
#include "tests/Support/DeviceInbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OV {

using Bytes = std::vector<uint8_t>;

inline Array<signed char> MessageOf(const Bytes& bytes) {
    Array<signed char> message;
    for (uint8_t byte : bytes)
        message.Add(static_cast<signed char>(byte));
    return message;
}

inline RCPtr<LMidiCapturePort> AsCapturePort(const RCPtr<LRefCountedObject>& port) {
    return DynamicRCPtrCast<LMidiCapturePort>(port);
}

// A service over the simulated driver with one device, "KD25 MIDI 1", and a client of the service.
// Members go in reverse order: the client before the service, the service's ports before the driver.
class MidiCommTest : public testing::Test {
protected:
    RCPtr<LRefCountedObject> OpenCapture(const char16_t* name = u"kd25") {
        RCPtr<LRefCountedObject> port;
        EXPECT_EQ(service->OpenCapturePort(name, port), S_OK);
        return port;
    }
    RCPtr<LRefCountedObject> OpenRender(const char16_t* name = u"kd25") {
        RCPtr<LRefCountedObject> port;
        EXPECT_EQ(service->OpenRenderPort(name, port), S_OK);
        return port;
    }

    Platform::Midi::SimulatedDriver driver;
    TestSupport::DeviceInbox inbox;
    std::unique_ptr<Platform::Midi::VirtualDevice> device = driver.Present("KD25 MIDI 1", inbox.Receiver());
    RCPtr<LMidiComm> service = LMidiComm::Create(driver);
    RCPtr<LCapturedMessages> client = LCapturedMessages::Create(service);
};

} // namespace OV
