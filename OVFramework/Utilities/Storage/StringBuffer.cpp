/*
 * Each code unit's empty buffer is made on the first call and then shared; both widths that
 * strings use are instantiated here.
 */
#include "OVFramework/Utilities/Storage/StringBuffer.h"

namespace OV {

template <class C>
const ConstRCPtr<LIBuffer>& EmptyStringRepresentation() {
    static const ConstRCPtr<LIBuffer> empty = StringBuffer::Create(sizeof(C), 0, true);
    return empty;
}

template const ConstRCPtr<LIBuffer>& EmptyStringRepresentation<char>();
template const ConstRCPtr<LIBuffer>& EmptyStringRepresentation<char16_t>();

} // namespace OV
