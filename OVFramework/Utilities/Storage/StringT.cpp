/*
 * Conversions forward to AssignConverted, which also handles locked targets; number texts are
 * built with WString::Format.
 */
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

OVRESULT ConvertUTF8ToUTF16(WString& out, const char* text, int32_t count) {
    return out.AssignConverted(text, count);
}

OVRESULT ConvertUTF16ToUTF8(UTF8String& out, const char16_t* text, int32_t count) {
    return out.AssignConverted(text, count);
}

WString FormatFixedPoint(int32_t value, int32_t decimals) {
    // Negated as unsigned, so INT32_MIN gives 2147483648 without overflow.
    WString digits = WString::Format(u"%u", value < 0 ? 0u - static_cast<uint32_t>(value) : uint32_t(value));
    if (decimals > 0) {
        // -7 with 3 decimals: "7" is padded to "007", then becomes ".007" and finally "-.007".
        if (digits.GetLength() < decimals)
            digits.Insert(
                0, WString(std::u16string(static_cast<size_t>(decimals - digits.GetLength()), u'0').c_str()));
        digits.Insert(digits.GetLength() - decimals, u".");
    }
    return value < 0 ? WString(u"-") + digits : digits;
}

WString FormatDouble(double x, int32_t decimals) {
    if (decimals < 0)
        return WString::Format(u"%lf", x);
    // The inner call builds the format itself: 3 decimals give "%.3lf".
    return WString::Format(WString::Format(u"%%.%dlf", decimals).GetBuffer(), x);
}

} // namespace OV
