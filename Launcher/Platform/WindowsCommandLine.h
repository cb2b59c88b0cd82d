#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Launcher {

// Splits an argument text as Windows programs read it: blanks separate outside quotes, '"' toggles quoting,
// 2n backslashes before '"' give n backslashes and a toggle, 2n+1 give n backslashes and a literal '"', other
// backslashes are literal, and "" is an empty argument.
std::vector<std::string> SplitArguments(std::string_view text);

// The argument text as a user would type it on Windows, from the arguments a shell gave: joined by one blank,
// an argument that holds a blank wrapped in double quotes. The argument after an -msiargs option is that
// option's delimited text: kept as it is when it begins with a delimiter of its own (any character but a
// letter, a digit, '/', '-' and '$'), so that one without its closing delimiter stays unterminated; else
// enclosed in a delimiter that it does not hold.
std::string JoinArguments(const std::vector<std::string>& arguments);

} // namespace Launcher
