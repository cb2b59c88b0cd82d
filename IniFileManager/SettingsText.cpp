/*
 * Checks and converts the pieces of settings text: names, keys, values and numbers. ParseKey
 * splits a key at "/" and passes each part through CleanName, which trims blanks and relies on
 * IsWellFormedUTF8, as IsValidValue does. Unescape reverses Escape. The functions keep no state,
 * and the parsing ones answer nothing for bad input instead of guessing at it.
 */
#include "IniFileManager/SettingsText.h"

#include "IniFileManager/IniFileManager.h"

#include <charconv>
#include <cstdint>

namespace IniFileManager {

bool IsWellFormedUTF8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    for (size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // low and high bound the second byte only, where overlong forms, surrogates and too large
        // values show; later bytes need just 0x80 to 0xBF. For E2 82 AC, length is 3, 82 passes
        // the bounds, AC passes the loop, and i moves on by 3.
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        } else {
            // Continuation bytes without a lead, 0xC0 and 0xC1 (which could only start overlong
            // forms) and 0xF5 upwards end here.
            return false;
        }
        // The length test comes first, so a sequence cut off at the end is refused before a byte
        // past the text is read.
        if (size - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;
        for (size_t k = 2; k < length; ++k) {
            if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

std::optional<std::string> CleanName(std::string_view name) {
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
    // A line that begins with ";" or "#" is a comment, so such a name would be lost on reading.
    if (name.size() > static_cast<size_t>(kIniMaxNameBytes) || name.front() == ';' || name.front() == '#')
        return std::nullopt;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '=' || c == '[' || c == ']')
            return std::nullopt;
    }
    if (!IsWellFormedUTF8(name))
        return std::nullopt;
    return std::string(name);
}

// "a/ b" gives "a" and "b"; "/a", "a//b" and "a/" give nothing, because each holds an empty name.
std::optional<KeyPath> ParseKey(std::string_view key) {
    KeyPath path;
    if (key.empty())
        return path;
    for (size_t start = 0;;) {
        const size_t slash = key.find('/', start);
        // For the last name slash is npos, and substr cuts the oversized count to what is left.
        std::optional<std::string> name = CleanName(key.substr(start, slash - start));
        if (!name)
            return std::nullopt;
        path.push_back(std::move(*name));
        if (slash == std::string_view::npos)
            return path;
        start = slash + 1;
    }
}

std::string JoinKey(const KeyPath& path) {
    std::string key;
    for (const std::string& name : path) {
        if (!key.empty())
            key += '/';
        key += name;
    }
    return key;
}

bool IsValidValue(std::string_view value) {
    return value.size() <= static_cast<size_t>(kIniMaxValueBytes) && IsWellFormedUTF8(value);
}

std::string Escape(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    // Going byte by byte cannot damage UTF-8: the bytes of a multi-byte character are all 0x80 or
    // above and match no case.
    for (const char c : text) {
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        case '\t':
            escaped += "\\t";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            plain += text[i];
            continue;
        }
        if (++i == text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            plain += '\\';
            break;
        case 'n':
            plain += '\n';
            break;
        case 'r':
            plain += '\r';
            break;
        case 't':
            plain += '\t';
            break;
        default:
            return std::nullopt;
        }
    }
    return plain;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that does not fit, so "12x" leaves stop before end.
    // "2147483648" fails as out of range, and "+5" fails because a plus sign is not accepted.
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

} // namespace IniFileManager
