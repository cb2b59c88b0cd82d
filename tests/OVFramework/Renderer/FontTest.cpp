/*
 * Checks that fonts are interned: LFont::Create looks in a shared list for the same name, size and
 * style and makes a new object with the next serial id only when none is found. The list lasts
 * across tests, so each test uses font names of its own. Further tests cover leaving the list,
 * metrics fetched on demand from the application's measurer, and fonts as keys of a pointer map.
 */
#include "OVFramework/Renderer/Font.h"
#include "OVFramework/Utilities/Storage/RCPtrMap.h"
#include "tests/Support/FakeMeasurer.h"

#include <gtest/gtest.h>

#include <limits>

namespace OV {
namespace {

// Stands for the font-file information of a family.
class LFileInfo : public LRefCountedObject {};

TEST(FontTest, EveryFontTakesTheNextSerialId) {
    const RCPtr<LFont> first = LFont::Create(u"Serial One", 9, 0);
    const RCPtr<LFont> second = LFont::Create(u"Serial Two", 9, 0);
    EXPECT_GE(LFont::GetUniqueID(first), 1);
    // Consecutive ids need both names to be new; a font already listed would come back with its
    // older id.
    EXPECT_EQ(LFont::GetUniqueID(second), LFont::GetUniqueID(first) + 1);
    // Real ids start at 1, which leaves 0 for no font.
    EXPECT_EQ(LFont::GetUniqueID(nullptr), 0);
}

TEST(FontTest, EqualFontsAreOneObjectWhateverTheCaseOfTheirName) {
    const RCPtr<LFont> font = LFont::Create(u"Interned Arial", 8.25f, 0);
    EXPECT_EQ(LFont::Create(u"INTERNED arial", 8.25f, 0), font);
    // The spelling of the first creation stays; a later request in another case does not rename
    // the font.
    EXPECT_EQ(font->GetName(), u"Interned Arial");

    const RCPtr<LFont> bold = LFont::Create(u"Interned Arial", 8.25f, LFont::kBold);
    EXPECT_NE(bold, font);
    EXPECT_GT(LFont::GetUniqueID(bold), LFont::GetUniqueID(font));
    EXPECT_NE(LFont::Create(u"Interned Arial", 9, 0), font);
}

TEST(FontTest, AReleasedFontLeavesTheListAndComesBackWithANewId) {
    RCPtr<LFont> font = LFont::Create(u"Released", 10, LFont::kItalic);
    const int32_t id = LFont::GetUniqueID(font);
    EXPECT_EQ(LFont::Create(u"Released", 10, LFont::kItalic), font); // the list keeps it while it is held
    // Giving up the last outside reference takes the font off the list, so the next request makes
    // a new object with a higher id.
    font = nullptr;
    EXPECT_GT(LFont::GetUniqueID(LFont::Create(u"Released", 10, LFont::kItalic)), id);
}

TEST(FontTest, AFontLeavesTheListByIdentityEvenWhenItsSizeEqualsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const RCPtr<LFont> first = LFont::Create(u"Unsized", nan, 0);
    const RCPtr<LFont> second = LFont::Create(u"Unsized", nan, 0);
    // NaN is not equal to itself, so the lookup misses and two fonts with the same values are
    // listed. Removal by value would find neither.
    EXPECT_NE(first, second);
    EXPECT_EQ(second->ReleaseInternalReferences(), S_OK);
    EXPECT_EQ(second->ReleaseInternalReferences(), E_FAIL); // no longer listed
    EXPECT_EQ(second->GetReferenceCount(), 1);
    // Only the second font was unlisted; the list still holds its reference to the first.
    EXPECT_EQ(first->GetInternalReferenceCount(), 1);
}

TEST(FontTest, MetricsAreMeasuredOnceAndNotWithoutAMeasurer) {
    const RCPtr<LFont> font = LFont::Create(u"Measured Later", 8, 0);
    // The zeros given without a measurer must not be stored as the metrics, or the values expected
    // below would never appear.
    EXPECT_EQ(font->GetLineHeight(), 0);
    EXPECT_EQ(font->GetAscent(), 0);
    EXPECT_EQ(font->GetDescent(), 0);

    const RCPtr<FakeMeasurer> measurer(new FakeMeasurer(10));
    ApplicationMeasurerScope scope(measurer);
    EXPECT_EQ(font->GetLineHeight(), 13);
    EXPECT_EQ(font->GetAscent(), -10);
    EXPECT_EQ(font->GetDescent(), 3);
    // Three getters cost one request, since the first stores all three metrics.
    EXPECT_EQ(measurer->metricRequests, 1);
}

TEST(FontTest, TheFontFileMapKeepsTheLastValueOfAFont) {
    RCPtrMap<LFont, LFileInfo, 8> map;
    const RCPtr<LFont> font = LFont::Create(u"Mapped", 9, 0);
    // A missing key gives a reference to the shared null pointer, so the addresses are compared
    // and not just the values.
    EXPECT_EQ(&map.GetValue(font), &RCPtr<LFileInfo>::Null());
    const RCPtr<LFileInfo> regular(new LFileInfo);
    const RCPtr<LFileInfo> bold(new LFileInfo);
    // True means that the key was new, and false that an existing value was replaced.
    EXPECT_TRUE(map.SetValue(font, regular));
    EXPECT_FALSE(map.SetValue(font, bold));
    EXPECT_EQ(map.GetValue(font), bold);
    // The map let go of the value it replaced, leaving only the test's own reference.
    EXPECT_EQ(regular->GetReferenceCount(), 1);
    EXPECT_EQ(map.FindPair(font)->ToString(), font->ToString()); // the font speaks for its pair
    map.RemoveAll();
    EXPECT_EQ(font->GetReferenceCount(), 2); // the caller's and the font list's
}

} // namespace
} // namespace OV
