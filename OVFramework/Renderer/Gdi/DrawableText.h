#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"

#include <string>

namespace OV {

// The text as UTF-8 for the text engine. A lone surrogate becomes U+FFFD, so that one bad unit shows as a
// replacement character instead of losing the whole string.
std::string ToDrawableUTF8(const WString& text);

} // namespace OV
