#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Threads/TrafficLight.h"
#include "OVFramework/Utilities/Storage/StringT.h"
#include "Platform/Midi/Output.h"

#include <memory>

namespace OV {

class LMidiComm;

// An open MIDI output of the service. Like the input port, it leaves its service's list and closes its
// device when the last reference held outside the service goes.
class LMidiRenderPort : public virtual LRefCountedObject {
public:
    // Null for an empty name or a missing device or owner.
    static RCPtr<LMidiRenderPort> Create(const WString& name, std::shared_ptr<Platform::Midi::Output> device,
                                         const RCPtr<LMidiComm>& owner);
    ~LMidiRenderPort() override;

    bool MatchesName(const WString& requested) const;
    const WString& GetName() const { return m_name; }
    Platform::Midi::Output* GetDevice() const { return m_device.get(); }
    // Signalled while no long message is in flight.
    TrafficLight& GetFreeSignal() { return m_free; }

    OVRESULT ReleaseInternalReferences() override;

private:
    LMidiRenderPort(const WString& name, std::shared_ptr<Platform::Midi::Output> device,
                    const RCPtr<LMidiComm>& owner);

    WString m_name;
    std::shared_ptr<Platform::Midi::Output> m_device;
    RCPtr<LMidiComm> m_owner;
    TrafficLight m_free;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMidiRenderPort);
