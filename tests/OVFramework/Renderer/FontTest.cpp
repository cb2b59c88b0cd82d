#include "OVFramework/Renderer/Font.h"
#include "OVFramework/Utilities/Storage/RCPtrMap.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

class LTestFont : public LFont {
public:
    static RCPtr<LFont> Create() { return RCPtr<LFont>(new LTestFont); }
};

// Stands for the font-file information of a family.
class LFileInfo : public LRefCountedObject {};

TEST(FontTest, EveryFontTakesTheNextSerialId) {
    const RCPtr<LFont> first = LTestFont::Create();
    const RCPtr<LFont> second = LTestFont::Create();
    EXPECT_GE(LFont::GetUniqueID(first), 1);
    EXPECT_EQ(LFont::GetUniqueID(second), LFont::GetUniqueID(first) + 1);
    EXPECT_EQ(LFont::GetUniqueID(nullptr), 0);
}

TEST(FontTest, TheFontFileMapKeepsTheLastValueOfAFont) {
    RCPtrMap<LFont, LFileInfo, 8> map;
    const RCPtr<LFont> font = LTestFont::Create();
    EXPECT_EQ(&map.GetValue(font), &RCPtr<LFileInfo>::Null());
    const RCPtr<LFileInfo> regular(new LFileInfo);
    const RCPtr<LFileInfo> bold(new LFileInfo);
    EXPECT_TRUE(map.SetValue(font, regular));
    EXPECT_FALSE(map.SetValue(font, bold));
    EXPECT_EQ(map.GetValue(font), bold);
    EXPECT_EQ(regular->GetReferenceCount(), 1);
    EXPECT_EQ(map.FindPair(font)->ToString(), font->ToString()); // the font speaks for its pair
    map.RemoveAll();
    EXPECT_EQ(font->GetReferenceCount(), 1);
}

} // namespace
} // namespace OV
