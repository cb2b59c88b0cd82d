/*
 * Creates counted events, since the constructor is private.
 */
#include "OVFramework/Threads/LEvent.h"

namespace OV {

RCPtr<LEvent> LEvent::Create(bool autoReset) {
    return RCPtr<LEvent>(new LEvent(autoReset));
}

} // namespace OV
