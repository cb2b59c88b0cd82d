#pragma once

#include <cstdint>
#include <string>

namespace OV {

// Operations answer a 32-bit code: zero or positive is success, negative is failure.
using OVRESULT = int32_t;

inline constexpr OVRESULT S_OK = 0;
inline constexpr OVRESULT S_FALSE = 1; // a success that did nothing
inline constexpr OVRESULT E_FAIL = static_cast<OVRESULT>(0x80004005u);
inline constexpr OVRESULT E_INVALIDARG = static_cast<OVRESULT>(0x80070057u);
inline constexpr OVRESULT E_OUTOFMEMORY = static_cast<OVRESULT>(0x8007000Eu);
inline constexpr OVRESULT E_NOTIMPL = static_cast<OVRESULT>(0x80004001u);
inline constexpr OVRESULT E_ABORT = static_cast<OVRESULT>(0x80004004u);

constexpr bool Succeeded(OVRESULT result) {
    return result >= 0;
}
constexpr bool Failed(OVRESULT result) {
    return result < 0;
}

// "OVRESULT = " and the code's 32 bits in upper-case hexadecimal, without leading zeros.
std::string ResultToString(OVRESULT result);

} // namespace OV
