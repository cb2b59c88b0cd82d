#pragma once

#include "OVFramework/Utilities/Storage/LBufferT.h"

namespace OV {

// The buffer that holds the units of a string and its zero terminator; the 128-byte keep spares small
// edits a reallocation.
using StringBuffer = LBufferT<1, 128, 8, char*, &GetSystemAllocator>;

// The one buffer, holding a single zero unit, that every empty string of unit C shares.
template <class C>
const ConstRCPtr<LIBuffer>& EmptyStringRepresentation();

} // namespace OV
