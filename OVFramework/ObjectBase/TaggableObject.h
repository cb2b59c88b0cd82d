#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

namespace OV {

// A shared object that carries a tag reference for the classes built on it.
class LTaggableObject : public virtual LRefCountedObject {
protected:
    ConstRCPtr<LRefCountedObject> m_tag;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LTaggableObject);
