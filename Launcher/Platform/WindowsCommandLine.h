#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Launcher {

// Splits an argument text as Windows programs read it: blanks separate outside quotes, '"' toggles quoting,
// 2n backslashes before '"' give n backslashes and a toggle, 2n+1 give n backslashes and a literal '"', other
// backslashes are literal, and "" is an empty argument.
std::vector<std::string> SplitArguments(std::string_view text);

// The argument text as Windows hands it to a program: the arguments joined by one blank, an argument that
// holds a blank wrapped in double quotes.
std::string JoinArguments(const std::vector<std::string>& arguments);

} // namespace Launcher
