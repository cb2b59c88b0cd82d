#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"

#include <string>

namespace OV {

// The text as UTF-8 for the text engine. A lone surrogate becomes U+FFFD, so that one bad unit shows as a
// replacement character instead of losing the whole string. Control characters (tab, line feed, carriage
// return and the rest) are left out: they have no glyph to draw and no width.
std::string ToDrawableUTF8(const WString& text);

} // namespace OV
