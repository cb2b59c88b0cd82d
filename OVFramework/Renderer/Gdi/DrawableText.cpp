/*
 * Filters the text unit by unit into well-formed UTF-16 and then converts the result in one call,
 * so that the conversion meets no unpaired surrogate.
 */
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

// Tab, line feed, carriage return and the other C0 and C1 controls.
bool IsControl(char16_t unit) {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

} // namespace

std::string ToDrawableUTF8(const WString& text) {
    const std::u16string_view units = text.GetView();
    std::u16string wellFormed;
    wellFormed.reserve(units.size());
    for (size_t index = 0; index < units.size(); ++index) {
        const char16_t unit = units[index];
        // A pair is copied whole and the index moves past its low half, which would otherwise be
        // read as a lone one. A high surrogate at the end of the text falls through to the
        // replacement.
        if (IsHighSurrogate(unit) && index + 1 < units.size() && IsLowSurrogate(units[index + 1])) {
            wellFormed += unit;
            wellFormed += units[++index];
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            wellFormed += kReplacementCharacter;
        } else if (!IsControl(unit)) {
            wellFormed += unit;
        }
    }
    UTF8String converted;
    // A failed conversion gives an empty string.
    if (Failed(ConvertUTF16ToUTF8(converted, wellFormed.data(), static_cast<int32_t>(wellFormed.size()))))
        return {};
    return std::string(converted.GetView());
}

} // namespace OV
