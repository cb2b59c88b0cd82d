#pragma once

#include <string>
#include <string_view>

namespace Platform::Shell {

// The name as one valid file-name component: each of \ / : * ? " < > | & ; , ^ ( ) becomes "_". Every one of
// them is ASCII, so the rule is the same on UTF-8 bytes and on UTF-16 units.
template <class C>
std::basic_string<C> MakeValidFileName(std::basic_string_view<C> name) {
    constexpr std::string_view kInvalid = "\\/:*?\"<>|&;,^()";
    std::basic_string<C> valid(name);
    for (C& unit : valid) {
        if (unit > 0 && unit < 0x80 && kInvalid.find(static_cast<char>(unit)) != std::string_view::npos)
            unit = C('_');
    }
    return valid;
}

inline std::string MakeValidFileName(std::string_view name) {
    return MakeValidFileName<char>(name);
}

} // namespace Platform::Shell
