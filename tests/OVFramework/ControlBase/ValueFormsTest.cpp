/*
 * Feeds tables of attribute texts to the readers for numbers, booleans and colors, then checks the
 * typed getters of XMLAttributes. The number readers take the number at the start of a text, give
 * zero when there is none, and give an empty optional when it does not fit. The getters report
 * that last case as std::out_of_range and leave the caller's variable as it was. One test changes
 * the locale of the whole process and puts it back when its scope ends.
 */
#include "OVFramework/ControlBase/ValueForms.h"
#include "OVFramework/ControlBase/XMLAttributes.h"

#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace OV {
namespace {

// std::nullopt stands for a number that does not fit its form.
TEST(ValueFormsTest, WholeAndIntegerNumbers) {
    // The two columns differ in the "0x" rows alone: the whole reader stops at the x and keeps the
    // 0, while the integer reader goes on in hexadecimal.
    const struct {
        const char16_t* text;
        std::optional<int32_t> whole;
        std::optional<int32_t> integer;
    } cases[] = {
        {u"42", 42, 42},
        {u"-17", -17, -17},
        {u"+8", 8, 8},
        {u"12ab", 12, 12},
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u"-", 0, 0},
        {u" 7", 7, 7},
        {u"0x0009", 0, 9},
        {u"0x7c04", 0, 0x7C04},
        {u"0x12345", 0, 0x1234}, // four digits at most
        {u"0xFFFF", 0, 0xFFFF},
        {u"0x", 0, 0},
        {u"0xg1", 0, 0},
        {u"0X10", 0, 0}, // only a lower-case "0x" is hexadecimal
        {u"2147483647", 2147483647, 2147483647},
        {u"-2147483648", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min()},
        {u"2147483648", std::nullopt, std::nullopt},
        {u"-2147483649", std::nullopt, std::nullopt},
        {u"99999999999999999999", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadWholeValue(c.text), c.whole) << Printable(c.text);
        EXPECT_EQ(ReadIntegerValue(c.text), c.integer) << Printable(c.text);
        // The coordinate reader has no column of its own because it must accept and refuse the
        // same texts as the whole reader. "2147483648" is therefore refused although a double
        // could hold it, and "0x0009" gives 0.0.
        const std::optional<double> coordinate = ReadCoordinateValue(c.text);
        EXPECT_EQ(coordinate.has_value(), c.whole.has_value()) << Printable(c.text);
        // A mismatch was already reported above without ending the test, so both optionals are
        // checked before they are read.
        if (coordinate && c.whole) {
            EXPECT_EQ(*coordinate, static_cast<double>(*c.whole)) << Printable(c.text);
        }
    }
}

TEST(ValueFormsTest, RealNumbersAreDecimalOnlyAndFitAFloat) {
    // Too large and too small end differently: 1e39 is refused, 1e-60 becomes zero. The long row
    // of digits is 2 to the power of 128, just past the largest float, and shows that the limit
    // also holds without an exponent. A zero mantissa stays zero whatever its exponent.
    const struct {
        const char16_t* text;
        std::optional<float> real;
    } cases[] = {
        {u"8.25", 8.25f},
        {u"-0.5", -0.5f},
        {u"+.5", 0.5f},
        {u"1.", 1.0f},
        {u"1e3", 1000.0f},
        {u"2.5E-1x", 0.25f},
        {u"3e", 3.0f}, // an exponent without digits is not part of the number
        {u"3e+", 3.0f},
        {u"abc", 0.0f},
        {u".", 0.0f},
        {u"", 0.0f},
        {u"inf", 0.0f},
        {u"nan", 0.0f},
        {u"0x1p3", 0.0f}, // no hexadecimal floats: "0" and then letters
        {u"3.4e38", 3.4e38f},
        {u"1e-60", 0.0f}, // too small for a float: zero
        {u"0.0000e99999999999", 0.0f},
        {u"1e39", std::nullopt},
        {u"-1e39", std::nullopt},
        {u"340282366920938463463374607431768211456", std::nullopt},
        {u"1e99999999999999999999", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadRealValue(c.text), c.real) << Printable(c.text);
}

// Under a locale with a decimal comma (scripts/install-deps generates de_DE.UTF-8), a reader that followed
// the process locale would stop at the point.
TEST(ValueFormsTest, RealNumbersIgnoreTheProcessLocale) {
    // Declared before the first change of locale, so that its destructor also runs when the test
    // is skipped. The name is copied because a later setlocale call may overwrite the string it
    // returned.
    struct RestoreLocale {
        std::string saved = std::setlocale(LC_ALL, nullptr);
        ~RestoreLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    } restore;
    const char* used = nullptr;
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "nl_NL.UTF-8", "es_ES.UTF-8"}) {
        // setlocale gives null for a locale that is not installed and then changes nothing. The
        // separator is checked too, since the test proves nothing under a decimal point.
        if (std::setlocale(LC_ALL, name) && std::string(std::localeconv()->decimal_point) == ",") {
            used = name;
            break;
        }
    }
    if (!used)
        GTEST_SKIP()
            << "no locale with a decimal comma is installed (scripts/install-deps makes de_DE.UTF-8)";
    RecordProperty("locale", used);
    std::printf("Process locale %s, decimal separator \"%s\"\n", used, std::localeconv()->decimal_point);
    // A reader that stopped at the point would give 8 here, and zero for the next text.
    EXPECT_EQ(ReadRealValue(u"8.25"), 8.25f) << "under " << used;
    EXPECT_EQ(ReadRealValue(u"-0.5e1"), -5.0f) << "under " << used;
}

TEST(ValueFormsTest, BooleansAndColors) {
    EXPECT_TRUE(ReadBooleanValue(u"True"));
    // The match is exact: case counts, and a trailing space makes it false, whereas the number
    // readers ignore what follows the number.
    for (const char16_t* text : {u"true", u"TRUE", u"1", u"True ", u""})
        EXPECT_FALSE(ReadBooleanValue(text)) << Printable(text);

    // The prefix is optional and its case is free. Eight digits are ARGB, six leave alpha at zero,
    // two set alpha alone, and five give zero.
    const struct {
        const char16_t* text;
        uint32_t argb;
    } colors[] = {
        {u"0xFFECE9D8", 0xFFECE9D8}, {u"80FF0000", 0x80FF0000}, {u"0X00ff00", 0x0000FF00},
        {u"0x7F", 0x7F000000},       {u"0x12345", 0},           {u"", 0},
    };
    for (const auto& c : colors)
        EXPECT_EQ(ReadColorValue(c.text).ToARGB(), c.argb) << Printable(c.text);
}

TEST(ValueFormsTest, AttributeGettersReportPresenceAndNameTheValueThatDoesNotFit) {
    const XMLAttributes attributes(u"Locale", {{u"LCID", u"0x0009"},
                                               {u"Big", u"99999999999"},
                                               {u"Huge", u"1e40"},
                                               {u"Flag", u"True"},
                                               {u"Color", u"0xFF000000"}});
    int32_t number = -1;
    EXPECT_TRUE(attributes.GetInteger(u"LCID", number));
    EXPECT_EQ(number, 9);
    // A missing attribute is no error: the getter returns false and number keeps the 9 read from
    // LCID.
    EXPECT_FALSE(attributes.GetWhole(u"Missing", number));
    EXPECT_EQ(number, 9);
    WString text(u"default");
    EXPECT_FALSE(attributes.GetString(u"lcid", text)); // names are case-sensitive
    EXPECT_EQ(text, u"default");
    bool flag = false;
    EXPECT_TRUE(attributes.GetBoolean(u"Flag", flag));
    EXPECT_TRUE(flag);
    ColorT<float> color;
    EXPECT_TRUE(attributes.GetColor(u"Color", color));
    EXPECT_EQ(color.ToARGB(), 0xFF000000u);

    // Caught by hand instead of with EXPECT_THROW because the message is compared as well; it must
    // name the value, the attribute and the element.
    try {
        attributes.GetInteger(u"Big", number);
        ADD_FAILURE() << "no error";
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(),
                     "the value \"99999999999\" of attribute Big of element Locale is out of range");
    }
    float real = 2.0f;
    EXPECT_THROW(attributes.GetReal(u"Huge", real), std::out_of_range);
    double coordinate = 3.0;
    EXPECT_THROW(attributes.GetCoordinate(u"Big", coordinate), std::out_of_range);
    // The getters that threw wrote nothing: each variable still holds what it had before the call.
    EXPECT_EQ(number, 9);
    EXPECT_EQ(real, 2.0f);
    EXPECT_EQ(coordinate, 3.0);
}

} // namespace
} // namespace OV
