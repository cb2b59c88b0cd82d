#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

namespace {

// Puts a checked conversion's representation into a string through the string's own converting
// constructor, so that the result is shared and exactly sized like any other.
template <class String, class Text>
OVRESULT ConvertInto(String& out, const Text* text, int32_t count) {
    ConstRCPtr<LIBuffer> representation;
    OVRESULT result = S_OK;
    if constexpr (std::is_same_v<Text, char>)
        result = ConvertUTF8ToUTF16(representation, text, count);
    else
        result = ConvertUTF16ToUTF8(representation, text, count);
    out = String(static_cast<const typename String::View::value_type*>(representation->GetData()));
    return result;
}

} // namespace

OVRESULT ConvertUTF8ToUTF16(WString& out, const char* text, int32_t count) {
    return ConvertInto(out, text, count);
}

OVRESULT ConvertUTF16ToUTF8(UTF8String& out, const char16_t* text, int32_t count) {
    return ConvertInto(out, text, count);
}

WString FormatFixedPoint(int32_t value, int32_t decimals) {
    WString digits = WString::Format(u"%u", value < 0 ? 0u - static_cast<uint32_t>(value) : uint32_t(value));
    if (decimals > 0) {
        while (digits.GetLength() < decimals)
            digits.Insert(0, u"0");
        digits.Insert(digits.GetLength() - decimals, u".");
    }
    return value < 0 ? WString(u"-") + digits : digits;
}

WString FormatDouble(double x, int32_t decimals) {
    if (decimals < 0)
        return WString::Format(u"%lf", x);
    return WString::Format(WString::Format(u"%%.%dlf", decimals).GetBuffer(), x);
}

} // namespace OV
