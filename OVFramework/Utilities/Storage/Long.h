#pragma once

#include "OVFramework/ObjectBase/TypeName.h"

#include <cstdint>

namespace OV {

// The system's 32-bit "long" where its type name shows in texts: behaves as an int32_t, prints as "long".
struct Long {
    constexpr Long(int32_t value = 0) : value(value) {}
    constexpr operator int32_t() const { return value; }

    int32_t value;
};

template <>
struct TypeName<Long> {
    static std::string Get() { return "long"; }
};

} // namespace OV
