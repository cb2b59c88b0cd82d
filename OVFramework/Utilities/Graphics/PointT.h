#pragma once

#include "OVFramework/Utilities/Graphics/Rounding.h"

#include <cstdint>
#include <type_traits>

namespace OV {

// T is int32_t (the system's long), float or double.
template <class T>
struct PointT {
    T x{};
    T y{};

    friend bool operator==(const PointT&, const PointT&) = default;

    PointT<int32_t> GetRounded() const requires std::is_same_v<T, double> {
        return {RoundToLong(x), RoundToLong(y)};
    }
    PointT<int32_t> ToPointLong() const requires std::is_same_v<T, float> {
        return {RoundToLong(x), RoundToLong(y)};
    }
    PointT<double> ToDouble() const requires std::is_same_v<T, int32_t> {
        return {static_cast<double>(x), static_cast<double>(y)};
    }
    PointT<float> ToPointFloat() const requires std::is_same_v<T, double> {
        return {ClampToFloatRange(x), ClampToFloatRange(y)};
    }
    // 64-bit rounding without the 32-bit limits.
    void RoundInPlace() requires std::is_same_v<T, double> {
        x = RoundHalfAwayFromZero(x);
        y = RoundHalfAwayFromZero(y);
    }
    // The layout code walks both axes through this: 0 is x, any other axis y.
    T& GetCoordinate(int axis) { return axis == 0 ? x : y; }
    const T& GetCoordinate(int axis) const { return axis == 0 ? x : y; }
};

} // namespace OV
