#include "OVFramework/Renderer/Gdi/GDIRenderer.h"
#include "OVFramework/Utilities/Storage/HashedList.h"
#include "OVFramework/Utilities/Storage/PurgableObjectCache.h"
#include "tests/OVFramework/Renderer/TestBitmap.h"

#include <gtest/gtest.h>

#include <array>

namespace OV {
namespace {

using Descriptor = LGDIRenderer::CashableBitmapDescriptor<8>;

// A scaled copy of a bitmap, as the renderer caches it.
class LScaledBitmap : public LRefCountedObject {};

using BitmapCache = PurgableObjectCache<LScaledBitmap, Descriptor, Descriptor, &GetSelf<Descriptor>, 8,
                                        &Descriptor::GetHashBits>;

class GDIRendererTest : public testing::Test {
protected:
    alignas(16) std::array<char, 64> image{};
    RCPtr<LBitmap> sheet = LTestBitmap::Create(image.data() + 32);
    RCPtr<LBitmap> sprite = LTestBitmap::Cut(sheet);
};

TEST_F(GDIRendererTest, DescriptorsAreEqualForTheSameBitmapObjectAndSize) {
    struct Case {
        Descriptor other;
        bool equal;
    };
    const Descriptor key{sheet, 10, 20};
    for (const Case& c :
         {Case{{sheet, 10, 20}, true}, Case{{sheet, 11, 20}, false}, Case{{sheet, 10, 21}, false},
          Case{{sprite, 10, 20}, false}, Case{{nullptr, 10, 20}, false}}) {
        EXPECT_EQ(key == c.other, c.equal);
    }
}

TEST_F(GDIRendererTest, BitmapsOfOneImageHashAlike) {
    const uint32_t bucket = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(image.data() + 32) >> 4) & 255;
    EXPECT_EQ(Descriptor::GetHashBits({sheet, 1, 1}), bucket);
    EXPECT_EQ(Descriptor::GetHashBits({sprite, 7, 9}), bucket);
    EXPECT_EQ(Descriptor::GetHashBits({}), 0u);
}

TEST_F(GDIRendererTest, OneBitmapAtTwoSizesHasTwoEntriesInOneBucket) {
    HashedList<Descriptor, Descriptor, &GetSelf<Descriptor>, 8, &Descriptor::GetHashBits> list;
    EXPECT_TRUE(list.Add({sheet, 10, 20}));
    EXPECT_TRUE(list.Add({sheet, 20, 10}));
    EXPECT_FALSE(list.Add({sheet, 10, 20}));
    EXPECT_EQ(list.GetCount(), 2);
    const Descriptor none{};
    EXPECT_EQ(list.Find({sheet, 20, 10}, none).width, 20);
    EXPECT_EQ(&list.Find({sheet, 20, 20}, none), &none);
    EXPECT_EQ(decltype(list)::Pair::Create({}, {})->ToString(),
              WString(u"struct OV::LGDIRenderer::CashableBitmapDescriptor<8>"));
}

TEST_F(GDIRendererTest, TheCacheHoldsItsKeysBitmapsUntilItGoes) {
    {
        BitmapCache cache(256);
        cache.Lookup({sheet, 10, 20}, false) = ConstRCPtr<LScaledBitmap>(new LScaledBitmap);
        cache.Lookup({sprite, 10, 20}, false) = ConstRCPtr<LScaledBitmap>(new LScaledBitmap);
        EXPECT_TRUE(cache.Lookup({sheet, 10, 20}, false));
        EXPECT_FALSE(cache.Lookup({sheet, 20, 20}, false));
        EXPECT_GT(sprite->GetReferenceCount(), 1);
    }
    EXPECT_EQ(sprite->GetReferenceCount(), 1);
    EXPECT_EQ(sheet->GetReferenceCount(), 2); // here and as the sprite's owner
}

} // namespace
} // namespace OV
