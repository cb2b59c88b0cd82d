// The text form of a counted object lives with the strings it is made of, so that the object model
// below them needs no strings of its own.
#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

StringT<char16_t, char> LRefCountedObject::ToString() const {
    return StringT<char16_t, char>(DynamicTypeName(typeid(*this)).c_str());
}

} // namespace OV
