/*
 * Scans UTF-16 text by hand into booleans, numbers and colours. The real form marks out where the
 * number ends and leaves the conversion to from_chars, while the whole form adds up its digits
 * itself and also serves the integer and coordinate forms. An empty optional means that the number
 * does not fit; text without a number is not an error and reads 0.
 */
#include "OVFramework/ControlBase/ValueForms.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace OV {
namespace {

bool IsDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

// The -1 for any other unit is what ends the digit loop in ReadIntegerValue.
int HexDigitValue(char16_t unit) {
    if (IsDigit(unit))
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    return -1;
}

// Leading white space is skipped, as the C library's number readers do.
size_t SkipBlanks(std::u16string_view text) {
    size_t at = 0;
    while (at < text.size() &&
           (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n'))
        ++at;
    return at;
}

// Answers the given position unchanged when no digit stands there, which is how ReadRealValue
// tells whether a part has digits.
size_t SkipDigits(std::u16string_view text, size_t at) {
    while (at < text.size() && IsDigit(text[at]))
        ++at;
    return at;
}

// Whether a number that a float cannot hold is too large rather than too small: the power of ten of its first
// significant digit (from the digits around the point and the written exponent) is not negative.
bool IsTooLarge(std::string_view number) {
    const size_t exponentAt = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, exponentAt);
    const size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos)
        return false;
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    // "250.0" has its first digit at 0 and its point at 3, which gives power 2; "0.05" has them at
    // 3 and 1, which gives -2.
    long power = first < point ? static_cast<long>(point - first - 1) : -static_cast<long>(first - point);
    if (exponentAt != std::string_view::npos) {
        std::string_view written = number.substr(exponentAt + 1);
        if (written.starts_with('+'))
            written.remove_prefix(1);
        long exponent = 0;
        // An exponent that does not even fit a long is decided by its sign alone.
        if (std::from_chars(written.data(), written.data() + written.size(), exponent).ec != std::errc())
            return !written.starts_with('-');
        // The digits of a document are far fewer than this, so the sum cannot overflow.
        exponent = std::clamp(exponent, -1000000000L, 1000000000L);
        power += exponent;
    }
    return power >= 0;
}

} // namespace

bool ReadBooleanValue(std::u16string_view text) {
    return text == u"True";
}

std::optional<float> ReadRealValue(std::u16string_view text) {
    const size_t start = SkipBlanks(text);
    size_t at = start;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    const size_t integerEnd = SkipDigits(text, at);
    size_t end = integerEnd;
    bool anyDigit = integerEnd > at;
    if (end < text.size() && text[end] == u'.') {
        const size_t fractionEnd = SkipDigits(text, end + 1);
        anyDigit = anyDigit || fractionEnd > end + 1;
        end = fractionEnd;
    }
    if (!anyDigit)
        return 0.0f;
    // The exponent counts only when digits follow it: "2em" reads 2, and "2e-3" reads 0.002.
    if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
        size_t exponent = end + 1;
        if (exponent < text.size() && (text[exponent] == u'+' || text[exponent] == u'-'))
            ++exponent;
        const size_t exponentEnd = SkipDigits(text, exponent);
        if (exponentEnd > exponent)
            end = exponentEnd;
    }
    // Every unit of the number is ASCII; from_chars takes no leading "+".
    std::string number(text.begin() + start + (text[start] == u'+'), text.begin() + end);
    float value = 0;
    const auto [last, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars reports overflow and underflow with the same error and leaves the value alone, so
    // the text has to decide: "1e39" answers nothing, "-1e-60" gives -0.
    if (error == std::errc::result_out_of_range) {
        if (IsTooLarge(number))
            return std::nullopt;
        return number[0] == '-' ? -0.0f : 0.0f;
    }
    return value;
}

std::optional<int32_t> ReadWholeValue(std::u16string_view text) {
    size_t at = SkipBlanks(text);
    const bool negative = at < text.size() && text[at] == u'-';
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-'))
        ++at;
    // The negative side reaches one further, so "-2147483648" is read and "2147483648" is not.
    const int64_t limit =
        negative ? -int64_t{std::numeric_limits<int32_t>::min()} : std::numeric_limits<int32_t>::max();
    int64_t magnitude = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at) {
        magnitude = magnitude * 10 + (text[at] - u'0');
        // Checking after each digit stops the magnitude long before it could overflow 64 bits.
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

std::optional<int32_t> ReadIntegerValue(std::u16string_view text) {
    // The prefix must be lower case and stand at the very start: " 0x10" and "0X10" go to the
    // whole form, which stops at the "x" and reads 0.
    if (!text.starts_with(u"0x"))
        return ReadWholeValue(text);
    int32_t value = 0;
    // "0x0409" gives 1033. Stopping after four digits keeps the value at 65535 or less; further
    // digits are ignored.
    for (size_t at = 2; at < text.size() && at < 6 && HexDigitValue(text[at]) >= 0; ++at)
        value = value * 16 + HexDigitValue(text[at]);
    return value;
}

std::optional<double> ReadCoordinateValue(std::u16string_view text) {
    const std::optional<int32_t> whole = ReadWholeValue(text);
    if (!whole)
        return std::nullopt;
    // A double holds each 32-bit integer exactly, so nothing is lost here; a fraction was already
    // cut, "12.7" giving 12.
    return *whole;
}

ColorT<float> ReadColorValue(std::u16string_view text) {
    ColorT<float> color;
    // A view need not end in a null, and FromHexString gets only a pointer, so it is handed a
    // terminated copy.
    const std::u16string terminated(text);
    color.FromHexString(terminated.c_str());
    return color;
}

} // namespace OV
