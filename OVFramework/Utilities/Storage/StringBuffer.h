#pragma once

#include "OVFramework/Utilities/Storage/LBufferT.h"

namespace OV {

// The buffer that holds the units of a string and its zero terminator; the 128-byte keep spares small
// edits a reallocation.
using StringBuffer = LBufferT<1, 128, 8, char*, &GetSystemAllocator>;

// A new zero-filled string buffer of units units of C; more than 32 bits of bytes cannot be had.
template <class C>
RCPtr<LIBuffer> CreateStringBuffer(int64_t units) {
    const int64_t bytes = units * static_cast<int64_t>(sizeof(C));
    if (bytes > int64_t{UINT32_MAX})
        RaiseBadAllocation();
    return StringBuffer::Create(static_cast<uint32_t>(bytes), 0, true);
}

// The one buffer, holding a single zero unit, that every empty string of unit C shares.
template <class C>
const ConstRCPtr<LIBuffer>& EmptyStringRepresentation();

} // namespace OV
