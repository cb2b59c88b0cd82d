#pragma once

#include "OVFramework/ObjectBase/TaggableObject.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"

#include <typeinfo>

namespace OV {

template <class T, uint32_t Grow, uint32_t Keep>
class LRCPtrArray;

template <class T, uint32_t Grow, uint32_t Keep>
struct TypeName<LRCPtrArray<T, Grow, Keep>> {
    static std::string Get() {
        return "class " + TemplateTypeName("OV::LRCPtrArray",
                                           {TypeName<T>::Get(), std::to_string(Grow), std::to_string(Keep)});
    }
};

// A reference array that is itself shared by reference count, so that one list can have several holders.
// Made with new and deleted by its last Release.
template <class T, uint32_t Grow, uint32_t Keep>
class LRCPtrArray : public RCPtrArray<T, Grow, Keep>, public LTaggableObject {
public:
    explicit LRCPtrArray(uint32_t initialCount = 0, uint32_t reserveCount = 0)
        : RCPtrArray<T, Grow, Keep>(initialCount, reserveCount) {
        // Lets ToString name the list's own class.
        static const bool registered = RegisterTypeName(typeid(LRCPtrArray), TypeName<LRCPtrArray>::Get());
        (void)registered;
    }

protected:
    ~LRCPtrArray() override = default;
};

} // namespace OV
