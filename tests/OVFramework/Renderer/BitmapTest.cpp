/*
 * Checks which image a bitmap draws from when it is cut out of another one, and what handle
 * results when there is none.
 */
#include "tests/OVFramework/Renderer/TestBitmap.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

TEST(BitmapTest, APartDrawsFromTheFirstImageUpItsOwners) {
    // Only the addresses of these two variables matter: they serve as two distinct image pointers,
    // and their equal values are never compared.
    const int sheet = 0, icon = 0;
    const RCPtr<LBitmap> whole = LTestBitmap::Create(&sheet);
    const RCPtr<LBitmap> part = LTestBitmap::Cut(whole);
    const RCPtr<LBitmap> partOfPart = LTestBitmap::Cut(part);
    const RCPtr<LBitmap> own = LTestBitmap::Create(&icon);
    EXPECT_EQ(whole->GetSourceImage(), &sheet);
    EXPECT_EQ(partOfPart->GetSourceImage(), &sheet);
    EXPECT_EQ(LBitmap::GetHandle(part), reinterpret_cast<uintptr_t>(&sheet));
    EXPECT_EQ(own->GetSourceImage(), &icon);
}

TEST(BitmapTest, WithoutAnImageTheHandleIsZero) {
    EXPECT_EQ(LTestBitmap::Cut(LTestBitmap::Create(nullptr))->GetSourceImage(), nullptr);
    EXPECT_EQ(LBitmap::GetHandle(nullptr), 0u);
}

} // namespace
} // namespace OV
