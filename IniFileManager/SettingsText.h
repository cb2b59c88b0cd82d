#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace IniFileManager {

// A key as its names, root first; the empty key names the root.
using KeyPath = std::vector<std::string>;

// True when the bytes are well-formed UTF-8.
bool IsWellFormedUTF8(std::string_view text);

// The name without the blanks around it; nothing when it is empty, longer than the library's limit, begins
// with ";" or "#", or holds "/", "=", "[", "]", a control character or ill-formed UTF-8.
std::optional<std::string> CleanName(std::string_view name);

// The names of a "/" path, each cleaned; nothing when one of them is not a name. The empty text is the root.
std::optional<KeyPath> ParseKey(std::string_view key);

std::string JoinKey(const KeyPath& path);

// A value may be any well-formed UTF-8 of at most the library's limit.
bool IsValidValue(std::string_view value);

// Values and header texts on one line: "\\", "\n", "\r" and "\t" escaped.
std::string Escape(std::string_view text);
// Nothing when the text holds another escape or ends in a lone backslash.
std::optional<std::string> Unescape(std::string_view text);

// The text as a decimal int32: digits with an optional "-" and nothing else.
std::optional<int32_t> ParseInt32(std::string_view text);

} // namespace IniFileManager
