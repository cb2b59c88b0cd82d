#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"

#include <array>
#include <cstdint>

// A firmware version: four numbers, most significant first, and the text shown for it. Versions compare
// by their numbers only.
struct FirmwareVersion {
    std::array<uint32_t, 4> numbers{};
    OV::WString text;

    friend bool operator<(const FirmwareVersion& a, const FirmwareVersion& b) {
        return a.numbers < b.numbers;
    }
};

OV_STRUCT_TYPE_NAME(FirmwareVersion);
