#include "OVFramework/Renderer/Gdi/DrawableText.h"

#include <string_view>

namespace OV {

namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

std::string ToDrawableUTF8(const WString& text) {
    const std::u16string_view units = text.GetView();
    std::u16string wellFormed(units);
    for (size_t index = 0; index < wellFormed.size(); ++index) {
        const char16_t unit = wellFormed[index];
        if (IsHighSurrogate(unit) && index + 1 < wellFormed.size() && IsLowSurrogate(wellFormed[index + 1]))
            ++index;
        else if (IsHighSurrogate(unit) || IsLowSurrogate(unit))
            wellFormed[index] = kReplacementCharacter;
    }
    UTF8String converted;
    if (Failed(ConvertUTF16ToUTF8(converted, wellFormed.data(), static_cast<int32_t>(wellFormed.size()))))
        return {};
    return std::string(converted.GetView());
}

} // namespace OV
