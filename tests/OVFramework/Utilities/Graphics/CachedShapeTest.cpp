#include "OVFramework/Utilities/Graphics/ColorRectListT.h"
#include "OVFramework/Utilities/Graphics/PolylineT.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

// Back ends key what they build by address and rebuild while the flag is set: a new object, a copy and an
// object assigned over must never count as unchanged.
TEST(CachedShapes, NewCopiedAndAssignedShapesCountAsChanged) {
    PolylineT<float> polyline;
    EXPECT_EQ(polyline.changed, 1);
    polyline.points.Add({1, 2});
    polyline.lineWidth = 3;
    polyline.changed = 0;
    PolylineT<float> copy(polyline);
    EXPECT_EQ(copy.changed, 1);
    EXPECT_EQ(copy.GetCount(), 1u);
    EXPECT_EQ(copy.GetPoint(0), (PointT<float>{1, 2}));
    EXPECT_EQ(copy.lineWidth, 3);
    copy.changed = 0;
    copy = PolylineT<float>();
    EXPECT_EQ(copy.changed, 1);
    EXPECT_EQ(copy.GetCount(), 0u);
    EXPECT_EQ(copy.GetHandle(), reinterpret_cast<std::uintptr_t>(&copy));

    ColorRectListT<float> list;
    EXPECT_EQ(list.changed, 1);
    list.items.Add({{0, 0, 4, 2}, {1, 0, 0, 1}});
    list.xScale = 2;
    list.changed = 0;
    ColorRectListT<float> listCopy(list);
    EXPECT_EQ(listCopy.changed, 1);
    EXPECT_EQ(listCopy.GetCount(), 1u);
    EXPECT_EQ(listCopy.GetRect(0), (RectT<float>{0, 0, 4, 2}));
    EXPECT_EQ(listCopy.GetColor(0), (ColorT<float>{1, 0, 0, 1}));
    EXPECT_EQ(listCopy.xScale, 2);
    listCopy.changed = 0;
    listCopy = list;
    EXPECT_EQ(listCopy.changed, 1);
    EXPECT_EQ(listCopy.GetHandle(), reinterpret_cast<std::uintptr_t>(&listCopy));
}

} // namespace
} // namespace OV
