#include "OVFramework/Midi/MidiRenderPort.h"

#include "OVFramework/Midi/MidiComm.h"
#include "OVFramework/Midi/MidiPortName.h"

namespace OV {

RCPtr<LMidiRenderPort> LMidiRenderPort::Create(const WString& name,
                                               std::shared_ptr<Platform::Midi::Output> device,
                                               const RCPtr<LMidiComm>& owner) {
    if (name.GetLength() == 0 || !device || !owner)
        return nullptr;
    return RCPtr<LMidiRenderPort>(new LMidiRenderPort(name, std::move(device), owner));
}

LMidiRenderPort::LMidiRenderPort(const WString& name, std::shared_ptr<Platform::Midi::Output> device,
                                 const RCPtr<LMidiComm>& owner)
    : m_name(name), m_device(std::move(device)), m_owner(owner) {
    m_free.Set();
}

// Runs without the service lock, like the input port's closing.
LMidiRenderPort::~LMidiRenderPort() {
    // A long message still in flight keeps the driver from closing: take it back first.
    m_device->Reset();
    m_device->Close();
    m_device.reset();
    m_owner = nullptr;
}

bool LMidiRenderPort::MatchesName(const WString& requested) const {
    return MidiNameMatches(m_name, requested);
}

OVRESULT LMidiRenderPort::ReleaseInternalReferences() {
    {
        const RCPtr<LMidiRenderPort> self(this);
        m_owner->RemoveRenderPort(this);
    }
    return LRefCountedObject::ReleaseInternalReferences();
}

} // namespace OV
