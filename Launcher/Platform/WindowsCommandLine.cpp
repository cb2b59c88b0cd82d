/*
 * Converts between one Windows-style command text and a list of arguments. SplitArguments scans
 * the text once, carrying its quoting state from character to character. JoinArguments goes the
 * other way and looks at the previous argument to decide whether the current one gets installer
 * delimiters, double quotes or nothing.
 */
#include "Launcher/Platform/WindowsCommandLine.h"

namespace Launcher {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsMsiArgumentsOption(std::string_view argument) {
    // Eight is the length of "-msiargs"; either '-' or '/' may lead, so the loop starts at index
    // 1.
    if (argument.size() != 8 || (argument[0] != '-' && argument[0] != '/')) {
        return false;
    }
    for (std::string_view::size_type i = 1; i < argument.size(); ++i) {
        // Setting bit 0x20 folds upper case to lower: 'M' is 0x4D and becomes 0x6D, 'm'.
        if ((argument[i] | 0x20) != "-msiargs"[i]) {
            return false;
        }
    }
    return true;
}

bool BeginsWithDelimiter(std::string_view text) {
    const std::string_view::size_type first = text.find_first_not_of(" \t");
    // Empty or blank text counts as delimited and is passed on unchanged.
    if (first == std::string_view::npos) {
        return true;
    }
    const char c = text[first];
    const bool content = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '/' || c == '-' || c == '$';
    return !content;
}

// Takes the first candidate absent from the text: A="x" holds '"', so it becomes #A="x"#.
std::string Delimited(const std::string& text) {
    for (const char delimiter : std::string_view("\"#|~%!")) {
        if (text.find(delimiter) == std::string::npos) {
            return delimiter + text + delimiter;
        }
    }
    // Every candidate occurs in it: the text is cut at the first of them, as the user would see on Windows.
    return '"' + text + '"';
}

} // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    std::string_view::size_type i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsBlank(c) && !quoted) {
            if (inArgument) {
                arguments.push_back(current);
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        // Set before the character is examined, so "" yields an empty argument although nothing is
        // appended.
        inArgument = true;
        if (c == '\\') {
            std::string_view::size_type count = 0;
            while (i < text.size() && text[i] == '\\') {
                ++count;
                ++i;
            }
            if (i < text.size() && text[i] == '"') {
                // Three backslashes before '"' give one backslash and a literal '"'; two give one
                // backslash and leave the '"' unread.
                current.append(count / 2, '\\');
                if (count % 2 == 1) {
                    current += '"';
                    ++i;
                }
                // An even count leaves the '"' to toggle quoting on the next round.
            } else {
                current.append(count, '\\');
            }
            continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else {
            current += c;
        }
        ++i;
    }
    // The end of the text also ends an argument, even inside an open quote.
    if (inArgument) {
        arguments.push_back(current);
    }
    return arguments;
}

std::string JoinArguments(const std::vector<std::string>& arguments) {
    std::string text;
    for (std::vector<std::string>::size_type i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (i > 0) {
            text += ' ';
        }
        // Tested before the blank check, so delimited text holding blanks is not wrapped in double
        // quotes as well.
        if (i > 0 && IsMsiArgumentsOption(arguments[i - 1])) {
            text += BeginsWithDelimiter(argument) ? argument : Delimited(argument);
        } else if (argument.find_first_of(" \t") != std::string::npos) {
            text += '"' + argument + '"';
        } else {
            text += argument;
        }
    }
    return text;
}

} // namespace Launcher
