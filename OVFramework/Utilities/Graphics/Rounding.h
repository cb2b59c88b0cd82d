#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace OV {

inline constexpr double kFloatClamp = 8388608.0; // 2^23

// Truncation toward zero into 64 bits. Values that do not fit (and NaN) give the processor's
// "integer indefinite" value instead of undefined behaviour.
inline int64_t TruncateToInt64(double value) {
    if (!(value > -9223372036854775808.0 && value < 9223372036854775808.0))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Truncation toward zero into 32 bits; values that do not fit (and NaN) give the processor's "integer
// indefinite" value, -2147483648.
inline int32_t TruncateToLong(double value) {
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Half away from zero, saturating at the 32-bit limits; NaN gives the lower limit.
inline int32_t RoundToLong(double value) {
    if (std::isnan(value) || value < -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    if (value > 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value < 0 ? value - 0.5 : value + 0.5);
}

// Rounds half away from zero with the sign bit deciding, so -0.0 rounds as a negative value.
inline double RoundHalfAwayFromZero(double value) {
    return static_cast<double>(TruncateToInt64(std::signbit(value) ? value - 0.5 : value + 0.5));
}

// floor(), except that a value within about one rounding step below an integer gives that integer.
// -0.0 counts as 0; NaN takes the negative branch.
inline int64_t FloorWithTolerance(double value) {
    if (value >= 0)
        return TruncateToInt64(value + value * DBL_EPSILON);
    return TruncateToInt64(value - (value * DBL_EPSILON + 1));
}

inline float ClampToFloatRange(double value) {
    if (!(value >= -kFloatClamp))
        return static_cast<float>(-kFloatClamp);
    if (value > kFloatClamp)
        return static_cast<float>(kFloatClamp);
    return static_cast<float>(value);
}

} // namespace OV
