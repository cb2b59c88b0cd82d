/*
 * Compares the text produced by WString::Format, FormatFixedPoint and FormatDouble with fixed
 * expectations, including the length limit and the exceptions for unusable arguments. Most results
 * pass through Printable first, so that they can be compared with plain literals.
 */
#include "OVFramework/Utilities/Storage/StringT.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace OV {
namespace {

TEST(FormatTest, Directives) {
    const WString version(u"1.2.3");
    // Widths are minimums, so 0x1AB overruns %2X. Short types keep the low bits: 70000 less 65536
    // is 4464, and 300 less 256 is 44. With no decimals 2.5 rounds to the even 2, while -0.05 is
    // stored slightly beyond -0.05 and so gives -0.1. An unknown directive such as %q is copied as
    // it stands.
    const std::pair<WString, const char*> cases[] = {
        {WString::Format(u"%d|%i|%u", -5, 7, -1), "-5|7|4294967295"},
        {WString::Format(u"%x|%X|%2X|%2X", 255, 255, 10, 0x1AB), "ff|FF| A|1AB"},
        {WString::Format(u"%08lx", 0xBEEFu), "0000beef"},
        {WString::Format(u"%lld|%llx", -9000000000LL, 0x123456789ULL), "-9000000000|123456789"},
        {WString::Format(u"Update Firmware Version: %s", version), "Update Firmware Version: 1.2.3"},
        {WString::Format(u"%s and %s", u"gr\xFC\xDF", std::u16string(u"\xD83D\xDE00")), "grüß and 😀"},
        {WString::Format(u"[%5s|%-5s|%.2s]", u"ab", u"ab", u"abc"), "[   ab|ab   |ab]"},
        {WString::Format(u"%c%c", u'\x20AC', 'x'), "€x"},
        {WString::Format(u"%lf|%.2lf|%0.0f|%.1f", 2.5, 3.14159, 2.5, -0.05), "2.500000|3.14|2|-0.1"},
        {WString::Format(u"%+d|% d|%05d|%-4d|%.3d", 3, 3, -42, 7, 5), "+3| 3|-0042|7   |005"},
        {WString::Format(u"%#x|%#o|%o", 255, 8, 8), "0xff|010|10"},
        {WString::Format(u"%f|%F", std::numeric_limits<double>::infinity(), -std::nan("")), "inf|-NAN"},
        {WString::Format(u"100%% %q"), "100% %q"},
        {WString::Format(u"item%d", 12), "item12"},
        {WString::Format(u"%hd|%hhu", 70000, 300), "4464|44"},
    };
    for (const auto& [formatted, expected] : cases)
        EXPECT_EQ(Printable(formatted), expected);
}

TEST(FormatTest, OutputIsCutAt16383Units) {
    const std::u16string long16383(16383, u'x');
    EXPECT_EQ(WString::Format(u"%s", long16383.c_str()).GetLength(), 16383);
    // The limit applies to the whole result: the string fills all 16383 units and the '!' is
    // dropped. Padding from a width counts towards it too.
    EXPECT_EQ(WString::Format(u"%s!", long16383.c_str()).GetLength(), 16383);
    EXPECT_EQ(WString::Format(u"%20000d", 1).GetLength(), 16383);
}

TEST(FormatTest, MissingOrMismatchedArgumentsRaiseInvalidArgument) {
    EXPECT_THROW(WString::Format(u"%d"), Exception<std::invalid_argument>);
    EXPECT_THROW(WString::Format(u"%s", 5), Exception<std::invalid_argument>);
    EXPECT_THROW(WString::Format(u"%d", u"text"), Exception<std::invalid_argument>);
    // The argument's type could be converted, but 1e300 has no value in the integer range, so it
    // is refused like a wrong type.
    EXPECT_THROW(WString::Format(u"%d", 1e300), Exception<std::invalid_argument>);
    EXPECT_THROW(WString::Format(u"%x", std::nan("")), Exception<std::invalid_argument>);
    EXPECT_EQ(WString::Format(u"%.1f", 2), u"2.0"); // a floating directive widens an integer
    EXPECT_EQ(WString::Format(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
}

TEST(FormatTest, FixedPointAndDouble) {
    // The second number says how many digits follow the point, padded with zeros and with no zero
    // in front: 5 with 2 gives ".05". Negative counts act like 0. The smallest int32_t is included
    // because its magnitude, 2147483648, does not fit the type.
    const std::tuple<int32_t, int32_t, const char*> fixed[] = {
        {123, 2, "1.23"},   {5, 2, ".05"},   {7, 0, "7"},  {7, -3, "7"},
        {-123, 2, "-1.23"}, {-5, 2, "-.05"}, {0, 1, ".0"}, {-2147483647 - 1, 3, "-2147483.648"},
    };
    for (const auto& [value, decimals, expected] : fixed)
        EXPECT_EQ(Printable(FormatFixedPoint(value, decimals)), expected) << value << ", " << decimals;
    EXPECT_EQ(FormatDouble(2.5, 1), u"2.5");
    // A negative number of decimals selects the usual six.
    EXPECT_EQ(FormatDouble(2.5, -1), u"2.500000");
    EXPECT_EQ(FormatDouble(2.0, 0), u"2");
}

TEST(FormatTest, TheCutNeverSplitsASurrogatePair) {
    // With the pair the text has 16384 units, one too many. Cutting at 16383 would leave half a
    // character, so the whole pair goes and 16382 remain.
    std::u16string text(16382, u'x');
    text += u"\U0001F600";
    const WString formatted = WString::Format(u"%s", text.c_str());
    EXPECT_EQ(formatted.GetLength(), 16382);
}

TEST(FormatTest, FixedPointWithManyDecimals) {
    const WString text = FormatFixedPoint(1, 20000);
    // A point, 19999 zeros and the 1 make 20001 units, so fixed-point text is not held to the
    // limit that applies to Format.
    ASSERT_EQ(text.GetLength(), 20001);
    EXPECT_EQ(text.GetBuffer()[0], u'.');
    EXPECT_EQ(text.GetBuffer()[20000], u'1');
}

} // namespace
} // namespace OV
