#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/Result.h"

namespace OV {

// A task that a thread runs: once per trigger of a retriggerable threader or per job of a thread pool.
class LThreadWorker : public virtual LRefCountedObject {
public:
    // params may be null.
    virtual OVRESULT DoWork(RCPtr<LRefCountedObject>& params) = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LThreadWorker);
