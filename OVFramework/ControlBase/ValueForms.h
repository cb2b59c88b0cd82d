#pragma once

#include "OVFramework/Utilities/Graphics/ColorT.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace OV {

// How the skin and string-table documents write values. The number forms read the longest leading part that
// is a number of their kind (none reads 0), the same in every process locale; they answer nothing when that
// number does not fit the form, so that a document cannot hand a cut or infinite value to the program.

// True exactly for "True".
bool ReadBooleanValue(std::u16string_view text);
// A decimal floating-point number (sign, digits, point, exponent; no "inf" or "nan") as a 32-bit float.
std::optional<float> ReadRealValue(std::u16string_view text);
// A decimal integer with an optional sign, 32-bit signed.
std::optional<int32_t> ReadWholeValue(std::u16string_view text);
// "0x" and up to four hexadecimal digits, else a whole value. Language ids are written in this form.
std::optional<int32_t> ReadIntegerValue(std::u16string_view text);
// A whole value as a position or size.
std::optional<double> ReadCoordinateValue(std::u16string_view text);
// Hexadecimal AARRGGBB, RRGGBB (alpha 0) or AA, with an optional "0x" or "0X"; anything else is transparent
// black.
ColorT<float> ReadColorValue(std::u16string_view text);

} // namespace OV
