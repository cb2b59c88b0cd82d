#pragma once

#include <cstdint>

namespace OV {

// The hash of integer keys: NBits bits of the value from bit Shift on. Addresses and serial ids drop
// their low bits first, so that neighbouring ones spread over the buckets.
template <int NBits, int Shift, class T>
uint32_t GetBits(const T& value) {
    static_assert(NBits > 0 && NBits < 32);
    return static_cast<uint32_t>((value >> Shift) & ((1u << NBits) - 1));
}

// The key function of a record that is its own key.
template <class T>
T GetSelf(const T& value) {
    return value;
}

} // namespace OV
