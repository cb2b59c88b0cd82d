#pragma once

#include "OVFramework/Utilities/Graphics/Rounding.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <type_traits>

namespace OV {

// x and y are the corner with the smallest coordinates; width and height may be negative until
// normalised. T is int32_t (the system's long), float or double.
template <class T>
struct RectT {
    T x{};
    T y{};
    T width{};
    T height{};

    friend bool operator==(const RectT&, const RectT&) = default;

    RectT<int32_t> GetRounded() const requires std::is_floating_point_v<T> {
        return {RoundToLong(x), RoundToLong(y), RoundToLong(width), RoundToLong(height)};
    }
    RectT<double> ToDouble() const requires std::is_same_v<T, int32_t> {
        return {static_cast<double>(x), static_cast<double>(y), static_cast<double>(width),
                static_cast<double>(height)};
    }
    RectT<float> ToRectFloat() const requires std::is_same_v<T, int32_t> {
        return {ClampToFloatRange(static_cast<float>(x)), ClampToFloatRange(static_cast<float>(y)),
                ClampToFloatRange(static_cast<float>(width)), ClampToFloatRange(static_cast<float>(height))};
    }

    // Turns negative extents around, then floors both edges of each axis.
    void SnapToPixels() requires std::is_same_v<T, double> {
        if (width < 0) {
            x += width;
            width = -width;
        }
        if (height < 0) {
            y += height;
            height = -height;
        }
        const int64_t left = FloorWithTolerance(x);
        const int64_t top = FloorWithTolerance(y);
        const int64_t right = FloorWithTolerance(x + width);
        const int64_t bottom = FloorWithTolerance(y + height);
        x = static_cast<double>(left);
        y = static_cast<double>(top);
        width = static_cast<double>(WrappingDifference(right, left));
        height = static_cast<double>(WrappingDifference(bottom, top));
    }

    // Rounds both edges of each axis half away from zero, so that the far edge lands where it would alone.
    void RoundToPixels() requires std::is_same_v<T, double> {
        const double left = RoundHalfAwayFromZero(x);
        const double top = RoundHalfAwayFromZero(y);
        width = RoundHalfAwayFromZero(x + width) - left;
        height = RoundHalfAwayFromZero(y + height) - top;
        x = left;
        y = top;
    }

    // Writes the overlap even when there is none; true when both extents exceed the type's threshold.
    static bool Intersect(RectT& out, const RectT& a, const RectT& b) {
        const T left = std::max(a.x, b.x);
        const T top = std::max(a.y, b.y);
        const T right = std::min(Sum(a.x, a.width), Sum(b.x, b.width));
        const T bottom = std::min(Sum(a.y, a.height), Sum(b.y, b.height));
        out = {left, top, Difference(right, left), Difference(bottom, top)};
        return out.width > Threshold() && out.height > Threshold();
    }

private:
    // Integer coordinates wrap as the 32-bit arithmetic of the drawing calls does, never overflow.
    static T Sum(T a, T b) {
        if constexpr (std::is_integral_v<T>)
            return static_cast<T>(static_cast<std::make_unsigned_t<T>>(a) +
                                  static_cast<std::make_unsigned_t<T>>(b));
        else
            return a + b;
    }
    static T Difference(T a, T b) {
        if constexpr (std::is_integral_v<T>)
            return static_cast<T>(static_cast<std::make_unsigned_t<T>>(a) -
                                  static_cast<std::make_unsigned_t<T>>(b));
        else
            return a - b;
    }
    static int64_t WrappingDifference(int64_t a, int64_t b) {
        return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
    }
    static constexpr T Threshold() {
        if constexpr (std::is_same_v<T, float>)
            return FLT_EPSILON;
        else if constexpr (std::is_same_v<T, double>)
            return DBL_EPSILON;
        else
            return 0;
    }
};

} // namespace OV
