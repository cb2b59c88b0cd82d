/*
 * Pins down how points and rectangles turn one coordinate type into another, and what happens to
 * values the target type cannot hold. Rounding to 32-bit integers saturates, conversion to float
 * clamps at a smaller limit, and in-place rounding stays in double. The last tests cover pixel
 * snapping, rectangle intersection with its per-type threshold, and access to a coordinate by
 * index.
 */
#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/RectT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace OV {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Rounding, HalvesGoAwayFromZeroAndLimitsSaturate) {
    // Each value goes through both a point and a rectangle, so the two must agree. NaN is expected
    // to give the lower limit, like a large negative value. 0.49999999999999994 + 0.5 is rounded
    // to 1.0 before the cut to an integer, hence 1.
    const std::pair<double, int32_t> cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {1e10, kMax},
        {-1e10, kMin},
        {kNaN, kMin},
        {2147483647.0, kMax},
        {-2147483648.0, kMin},
        {0.49999999999999994, 1}, // the half is added in double precision
        {-0.4, 0},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ((PointT<double>{value, value}.GetRounded()), (PointT<int32_t>{expected, expected}));
        EXPECT_EQ((RectT<double>{value, 0, 0, value}.GetRounded()),
                  (RectT<int32_t>{expected, 0, 0, expected}));
    }
    // Float has no value equal to kMax; 2147483648.0f is one above it and must saturate instead of
    // wrapping to kMin.
    EXPECT_EQ((PointT<float>{2147483648.0f, -2.5f}.ToPointLong()), (PointT<int32_t>{kMax, -3}));
    EXPECT_EQ((RectT<float>{2147483648.0f, 0.5f, 0, 0}.GetRounded()), (RectT<int32_t>{kMax, 1, 0, 0}));
}

TEST(Rounding, InPlaceRoundingUsesTheSignBitAndNo32BitLimit) {
    PointT<double> point{-0.0, 1e12 + 0.5};
    point.RoundInPlace();
    EXPECT_EQ(point.x, 0.0);
    EXPECT_EQ(point.y, 1e12 + 1);
    PointT<double> halves{-2.5, 2.5};
    halves.RoundInPlace();
    EXPECT_EQ(halves, (PointT<double>{-3, 3}));
}

TEST(Conversion, ToFloatClampsAtTwoToTheTwentyThree) {
    EXPECT_EQ((PointT<double>{1e9, -1e9}.ToPointFloat()), (PointT<float>{8388608.0f, -8388608.0f}));
    EXPECT_EQ((PointT<double>{kNaN, 0.1}.ToPointFloat()), (PointT<float>{-8388608.0f, 0.1f}));
    EXPECT_EQ((RectT<int32_t>{kMax, kMin, 5, -7}.ToRectFloat()),
              (RectT<float>{8388608.0f, -8388608.0f, 5, -7}));
    // Double holds every 32-bit integer exactly, so no clamp applies here, unlike the float
    // conversion above.
    EXPECT_EQ((RectT<int32_t>{kMax, kMin, 5, -7}.ToDouble()),
              (RectT<double>{2147483647.0, -2147483648.0, 5, -7}));
    EXPECT_EQ((PointT<int32_t>{kMin, 3}.ToDouble()), (PointT<double>{-2147483648.0, 3}));
}

TEST(SnapToPixels, NormalisesThenFloorsBothEdges) {
    struct Case {
        RectT<double> in, out;
    };
    // A width of -4 at 10 becomes 6 to 10. Both edges are floored and the width follows from them:
    // -2.5 and -1.5 give -3 and -2, width 1, while 0.2 and 0.4 both give 0, width 0.
    const Case cases[] = {
        {{10, 0, -4, 1}, {6, 0, 4, 1}},
        {{-2.5, 0, 1, 1}, {-3, 0, 1, 1}},
        {{0.5, 0.5, 10, 10}, {0, 0, 10, 10}},
        {{0.2, 0, 0.2, 1}, {0, 0, 0, 1}},
        {{2.9999999999999996, 0, 1, 1}, {3, 0, 1, 1}},
        {{-2.0, 0, 1, 1}, {-2, 0, 1, 1}},
        {{kNaN, 0, 1e300, 1}, {-9223372036854775808.0, 0, 0, 1}},
        {{-0.0, -0.0, 10, 10}, {0, 0, 10, 10}}, // -0.0 floors as 0
    };
    for (const Case& c : cases) {
        RectT<double> rect = c.in;
        rect.SnapToPixels();
        EXPECT_EQ(rect, c.out) << c.in.x << " " << c.in.width;
    }
}

TEST(Intersect, ResultAndThresholdPerCoordinateType) {
    // The result is written even when the answer is false. Here the left edge is max(0, 10) = 10
    // and the right edge min(10, 20) = 10, so the width is 0; for the pair at 20 it is 10 - 20 =
    // -10.
    RectT<int32_t> longOut;
    EXPECT_FALSE(RectT<int32_t>::Intersect(longOut, {0, 0, 10, 10}, {10, 0, 10, 10}));
    EXPECT_EQ(longOut, (RectT<int32_t>{10, 0, 0, 10}));
    EXPECT_TRUE(RectT<int32_t>::Intersect(longOut, {0, 0, 10, 10}, {9, 9, 10, 10}));
    EXPECT_EQ(longOut, (RectT<int32_t>{9, 9, 1, 1}));
    EXPECT_FALSE(RectT<int32_t>::Intersect(longOut, {0, 0, 10, 10}, {20, 20, 5, 5}));
    EXPECT_EQ(longOut, (RectT<int32_t>{20, 20, -10, -10}));
    // Edges past the 32-bit range wrap as the drawing calls' arithmetic does instead of overflowing.
    RectT<int32_t>::Intersect(longOut, {kMax, 0, kMax, 1}, {0, 0, 1, 1});
    EXPECT_EQ(longOut.x, kMax);

    // The smallest width that counts depends on the type: float rejects 1e-8 and accepts 1e-6,
    // while double still accepts about 1e-8 and rejects 1e-17. A NaN width counts as no overlap.
    RectT<float> floatOut;
    EXPECT_FALSE(RectT<float>::Intersect(floatOut, {0, 0, 1, 1}, {0, 0, 1e-8f, 1}));
    EXPECT_EQ(floatOut.width, 1e-8f);
    EXPECT_TRUE(RectT<float>::Intersect(floatOut, {0, 0, 1, 1}, {0, 0, 1e-6f, 1}));
    RectT<double> doubleOut;
    EXPECT_TRUE(RectT<double>::Intersect(doubleOut, {0, 0, 1, 1}, {1 - 1e-8, 0, 1, 1}));
    EXPECT_FALSE(RectT<double>::Intersect(doubleOut, {0, 0, 1, 1}, {0, 0, 1e-17, 1}));
    EXPECT_FALSE(RectT<double>::Intersect(doubleOut, {0, 0, kNaN, 1}, {0, 0, 1, 1}));
}

TEST(Point, GetCoordinateWalksTheAxes) {
    PointT<double> point{1, 2};
    point.GetCoordinate(0) = 5;
    // An index past the last axis lands on y.
    point.GetCoordinate(7) = 6;
    EXPECT_EQ(point, (PointT<double>{5, 6}));
}

} // namespace
} // namespace OV
