#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"

#include <ostream>
#include <string>

namespace OV {

inline std::string Printable(const WString& text) {
    return text.ToUTF8().GetBuffer();
}

// Failed expectations show a string as its text.
inline void PrintTo(const WString& text, std::ostream* out) {
    *out << '"' << Printable(text) << '"';
}

} // namespace OV
