#pragma once

#include "OVFramework/System/KeyCode.h"

#include <cstdio>
#include <ostream>

namespace OV {

// Failed expectations show a key code as its three words in hexadecimal.
inline void PrintTo(const KeyCode& code, std::ostream* out) {
    char text[48];
    std::snprintf(text, sizeof text, "{0x%08X, 0x%X, 0x%X}", code.keyWord, code.sideModifiers, code.keyData);
    *out << text;
}

} // namespace OV
