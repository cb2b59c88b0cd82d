#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Threads/Event.h"

namespace OV {

// An event held in counted pointers, so that threads can hand it to each other. It lives until its
// last reference goes.
class LEvent : public virtual LRefCountedObject, public Event {
public:
    // Every caller asks for an auto-reset event.
    static RCPtr<LEvent> Create(bool autoReset);

private:
    explicit LEvent(bool autoReset) : Event(autoReset) {}
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LEvent);
