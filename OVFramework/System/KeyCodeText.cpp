/*
 * Turns binding texts into key codes and key codes into menu text. Parsing searches an upper-cased
 * copy for modifier words, then tries a VKEY_ name, a bracketed number and the last character in
 * that order; the first form present decides, so a malformed one gives the empty code instead of
 * trying the next. Printing writes the modifiers first and then the key, and it shows a Windows
 * key modifier that the parser has no word for.
 */
#include "OVFramework/System/KeyCodeText.h"

#include "OVFramework/System/KeyNames.h"

#include <optional>
#include <string_view>

namespace OV {

namespace {

bool IsAsciiLetter(char16_t unit) {
    return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

// The number at the start of the text, read as the C runtime reads one, when it fits a character.
std::optional<char16_t> ReadCharacterNumber(std::u16string_view text) {
    // For blank text this is npos, which also fails the loop's bound, so no digit is counted and
    // the result is empty.
    size_t at = text.find_first_not_of(u" \t\n\v\f\r");
    if (at != std::u16string_view::npos && text[at] == u'+')
        ++at;
    uint32_t value = 0;
    size_t digits = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at, ++digits) {
        value = value * 10 + (text[at] - u'0');
        // Tested after each digit, so a long run of digits is refused before value can wrap.
        if (value > KeyCode::kCharacterMask)
            return std::nullopt;
    }
    // Counting digits tells "[0]", which is the number zero, from "[]" or "[x]", which hold no
    // number. Anything after the digits is ignored, so "[32x]" reads as 32.
    if (digits == 0)
        return std::nullopt;
    return static_cast<char16_t>(value);
}

// The character between the first "[" and the first "]" after it.
std::optional<char16_t> ReadBracketedCharacter(std::u16string_view text, size_t open) {
    const size_t close = text.find(u']');
    if (close == std::u16string_view::npos || close < open)
        return std::nullopt;
    // In "ALT+[32]" open is 4 and close is 7, so two characters from position 5 are read: "32".
    return ReadCharacterNumber(text.substr(open + 1, close - open - 1));
}

} // namespace

KeyCode ParseKeyCode(const WString& text) {
    // Only the searches use this copy; the last-character form reads the original text, so "a" and
    // "A" stay different keys.
    const WString upper = text.ToUpper();
    const bool ctrl = upper.Find(u"CTRL") >= 0;
    const uint32_t alt = upper.Find(u"ALT") >= 0 ? KeyCode::kAlt : 0;
    const int32_t name = upper.Find(u"VKEY_");
    if (name >= 0) {
        // The name runs to the end of the text, so modifiers have to stand before it, as in
        // "SHIFT+VKEY_F1".
        const uint32_t virtualKey = KeyNameToVirtualKey(upper.Mid(name));
        if (virtualKey == 0)
            return KeyCode();
        const uint32_t shift = upper.Find(u"SHIFT") >= 0 ? KeyCode::kShift : 0;
        return KeyCode(KeyCode::Pressed(virtualKey, (ctrl ? KeyCode::kCtrl : 0) | shift | alt), 0, 0);
    }
    // A typed character has Ctrl and Shift inside it, so characters carry neither bit.
    const int32_t open = upper.Find(u"[");
    if (open >= 0) {
        const std::optional<char16_t> character = ReadBracketedCharacter(upper.GetView(), open);
        return character ? KeyCode(*character | alt, 0, 0) : KeyCode();
    }
    if (text.IsEmpty())
        return KeyCode();
    char16_t character = text.GetView().back();
    // Keeps the low five bits, so 'c' (0x63) and 'C' (0x43) both become 3. Other characters stay
    // as they are.
    if (ctrl && IsAsciiLetter(character))
        character &= 0x1F;
    return KeyCode(character | alt, 0, 0);
}

WString KeyCodeToText(const KeyCode& code) {
    const char16_t character = code.GetCharacter();
    // Control characters are what Ctrl and a letter type.
    const bool controlCharacter = code.IsCharacterCode() && character >= 1 && character <= 26;
    WString text;
    if ((code.keyWord & KeyCode::kCtrl) || controlCharacter)
        text += u"Ctrl+";
    if (code.keyWord & KeyCode::kAlt)
        text += u"Alt+";
    if (code.keyWord & KeyCode::kShift)
        text += u"Shift+";
    if (code.keyWord & KeyCode::kWindowsKey)
        text += u"Cmd+";
    if (code.IsEmpty())
        return text;
    if (!code.IsCharacterCode())
        return text + VirtualKeyToText(code.GetVirtualKey());
    // Undoes the parser's masking: 3 + 64 is 67, 'C'. A character outside 33 to 126, such as a
    // space, adds nothing after the modifiers.
    if (controlCharacter)
        text += static_cast<char16_t>(character + u'@');
    else if (character >= 33 && character <= 126)
        text += character;
    return text;
}

} // namespace OV
