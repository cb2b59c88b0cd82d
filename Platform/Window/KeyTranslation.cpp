/*
 * Takes a keyboard event from X to Windows form in separate steps: choosing the keysym that names
 * the key, finding its virtual key, building the key message, and giving the UTF-16 units of the
 * typed character. The functions share nothing but a constant table, so the caller carries each
 * result to the next step. Key messages rest on the virtual key and characters on the keysym and
 * code point, so neither path needs the other.
 */
#include "Platform/Window/KeyTranslation.h"

#include "Platform/Window/VirtualKeys.h"

#include <X11/keysym.h>
#include <algorithm>
#include <iterator>

namespace Platform::Window {

namespace {

struct KeysymEntry {
    uint32_t keysym;
    uint8_t code;
    bool extended;
};

// Keys whose keysyms are not in one of the consecutive runs handled in VirtualKeyFromKeysym; sorted by
// keysym.
constexpr KeysymEntry kKeysyms[] = {
    {XK_space, VK_SPACE, false},
    {XK_apostrophe, VK_OEM_7, false},
    {XK_comma, VK_OEM_COMMA, false},
    {XK_minus, VK_OEM_MINUS, false},
    {XK_period, VK_OEM_PERIOD, false},
    {XK_slash, VK_OEM_2, false},
    {XK_semicolon, VK_OEM_1, false},
    {XK_less, VK_OEM_102, false},
    {XK_equal, VK_OEM_PLUS, false},
    {XK_bracketleft, VK_OEM_4, false},
    {XK_backslash, VK_OEM_5, false},
    {XK_bracketright, VK_OEM_6, false},
    {XK_grave, VK_OEM_3, false},
    {XK_ISO_Level3_Shift, VK_MENU, true},
    {XK_ISO_Left_Tab, VK_TAB, false},
    {XK_BackSpace, VK_BACK, false},
    {XK_Tab, VK_TAB, false},
    {XK_Clear, VK_CLEAR, false},
    {XK_Return, VK_RETURN, false},
    {XK_Pause, VK_PAUSE, false},
    {XK_Scroll_Lock, VK_SCROLL, false},
    {XK_Escape, VK_ESCAPE, false},
    {XK_Home, VK_HOME, true},
    {XK_Left, VK_LEFT, true},
    {XK_Up, VK_UP, true},
    {XK_Right, VK_RIGHT, true},
    {XK_Down, VK_DOWN, true},
    {XK_Prior, VK_PRIOR, true},
    {XK_Next, VK_NEXT, true},
    {XK_End, VK_END, true},
    {XK_Select, VK_SELECT, false},
    {XK_Print, VK_SNAPSHOT, false},
    {XK_Execute, VK_EXECUTE, false},
    {XK_Insert, VK_INSERT, true},
    {XK_Menu, VK_APPS, true},
    {XK_Help, VK_HELP, false},
    {XK_Num_Lock, VK_NUMLOCK, false},
    {XK_KP_Enter, VK_RETURN, true},
    // Without NumLock the keypad gives the navigation keys, not extended (the others are).
    {XK_KP_Home, VK_HOME, false},
    {XK_KP_Left, VK_LEFT, false},
    {XK_KP_Up, VK_UP, false},
    {XK_KP_Right, VK_RIGHT, false},
    {XK_KP_Down, VK_DOWN, false},
    {XK_KP_Prior, VK_PRIOR, false},
    {XK_KP_Next, VK_NEXT, false},
    {XK_KP_End, VK_END, false},
    {XK_KP_Begin, VK_CLEAR, false},
    {XK_KP_Insert, VK_INSERT, false},
    {XK_KP_Delete, VK_DELETE, false},
    {XK_KP_Multiply, VK_MULTIPLY, false},
    {XK_KP_Add, VK_ADD, false},
    {XK_KP_Separator, VK_SEPARATOR, false},
    {XK_KP_Subtract, VK_SUBTRACT, false},
    {XK_KP_Decimal, VK_DECIMAL, false},
    {XK_KP_Divide, VK_DIVIDE, true},
    {XK_Shift_L, VK_SHIFT, false},
    {XK_Shift_R, VK_SHIFT, false},
    {XK_Control_L, VK_CONTROL, false},
    {XK_Control_R, VK_CONTROL, true},
    {XK_Caps_Lock, VK_CAPITAL, false},
    {XK_Meta_L, VK_MENU, false},
    {XK_Meta_R, VK_MENU, true},
    {XK_Alt_L, VK_MENU, false},
    {XK_Alt_R, VK_MENU, true},
    {XK_Super_L, VK_LWIN, true},
    {XK_Super_R, VK_RWIN, true},
    {XK_Delete, VK_DELETE, true},
};

// The range takes in the keypad's navigation keys, operators and Enter as well as its digits.
bool IsKeypadKeysym(uint32_t keysym) {
    return keysym >= XK_KP_Space && keysym <= XK_KP_Equal;
}

} // namespace

// Keysyms in a run become codes by their offset: XK_c lies 2 after XK_a and gives VK_A + 2, as
// XK_C does. The rest are looked up in the table.
VirtualKey VirtualKeyFromKeysym(uint32_t keysym) {
    if (keysym >= XK_0 && keysym <= XK_9)
        return {static_cast<uint8_t>(VK_0 + (keysym - XK_0)), false};
    if (keysym >= XK_a && keysym <= XK_z)
        return {static_cast<uint8_t>(VK_A + (keysym - XK_a)), false};
    if (keysym >= XK_A && keysym <= XK_Z)
        return {static_cast<uint8_t>(VK_A + (keysym - XK_A)), false};
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return {static_cast<uint8_t>(VK_NUMPAD0 + (keysym - XK_KP_0)), false};
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return {static_cast<uint8_t>(VK_F1 + (keysym - XK_F1)), false};
    // The binary search needs ascending rows, so a row added in the wrong place stops the build.
    static_assert(
        std::is_sorted(std::begin(kKeysyms), std::end(kKeysyms),
                       [](const KeysymEntry& a, const KeysymEntry& b) { return a.keysym < b.keysym; }));
    // The search stops at the first row not below the keysym, which may belong to a higher one, so
    // equality is still tested afterwards.
    const auto found =
        std::lower_bound(std::begin(kKeysyms), std::end(kKeysyms), keysym,
                         [](const KeysymEntry& entry, uint32_t value) { return entry.keysym < value; });
    if (found == std::end(kKeysyms) || found->keysym != keysym)
        return {};
    return {found->code, found->extended};
}

// Both keysyms must be keypad ones for the state's to win: XK_KP_Home at level 0 with XK_KP_7
// under NumLock gives XK_KP_7, and so VK_NUMPAD7.
uint32_t KeysymForVirtualKey(uint32_t levelZero, uint32_t forState) {
    return IsKeypadKeysym(levelZero) && IsKeypadKeysym(forState) ? forState : levelZero;
}

Message KeyMessage(WindowId window, const KeyFacts& facts) {
    // F10 is tested apart from Alt, so it stays a system key even with Ctrl down.
    const bool system = (facts.altContext && !facts.ctrlDown) || facts.key.code == VK_F10;
    uint32_t id = 0;
    if (facts.release)
        id = system ? WM_SYSKEYUP : WM_KEYUP;
    else
        id = system ? WM_SYSKEYDOWN : WM_KEYDOWN;
    // A first press with scan code 0x1E gives 0x001E0001, its repeat 0x401E0001 and its release
    // 0xC01E0001.
    uint32_t data = 1u | (static_cast<uint32_t>(facts.scanCode) << 16);
    data |= facts.key.extended ? 1u << 24 : 0;
    data |= facts.altContext ? 1u << 29 : 0;
    data |= facts.previousDown || facts.release ? 1u << 30 : 0;
    data |= facts.release ? 1u << 31 : 0;
    // Widening an unsigned value keeps lParam positive, even for a release with bit 31 set.
    return {window, id, facts.key.code, static_cast<int64_t>(data)};
}

// The editing keys are recognised by keysym, whatever code point came with them; other keys start
// from the code point. A character of 0 stands for none until the check near the end.
std::u16string CharacterUnits(uint32_t keysym, char32_t codePoint, const CharacterModifiers& modifiers) {
    if (modifiers.alt || modifiers.windowsKey || keysym == XK_Delete || keysym == XK_KP_Delete)
        return {};
    char32_t character = codePoint;
    switch (keysym) {
    case XK_Return:
    case XK_KP_Enter:
        character = modifiers.ctrl ? 0x0A : 0x0D;
        break;
    case XK_BackSpace:
        character = modifiers.ctrl ? 0x7F : 0x08;
        break;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab:
        character = modifiers.ctrl ? 0 : 0x09;
        break;
    case XK_Escape:
        character = 0x1B;
        break;
    default:
        // Masking makes Ctrl+C 0x63 & 0x1F = 3, and Ctrl+[ becomes 0x1B by its offset. Ctrl+2
        // gives 0 and so no character, while Space passes unchanged.
        if (!modifiers.ctrl)
            break;
        // Windows makes control characters of letters and "[\]" only; X would convert digits too.
        if ((codePoint >= U'a' && codePoint <= U'z') || (codePoint >= U'A' && codePoint <= U'Z'))
            character = (codePoint & 0x1F);
        else if (codePoint >= U'[' && codePoint <= U']')
            character = codePoint - U'[' + 0x1B;
        else if (codePoint != U' ')
            character = 0;
        break;
    }
    // Surrogate values and values above the Unicode range have no valid UTF-16 form of their own.
    if (character == 0 || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return {};
    if (character < 0x10000)
        return std::u16string(1, static_cast<char16_t>(character));
    // U+1F600 leaves 0xF600 above the base: its top bits 0x3D give 0xD83D, its low ten bits 0x200
    // give 0xDE00.
    const char32_t above = character - 0x10000;
    return {static_cast<char16_t>(0xD800 + (above >> 10)), static_cast<char16_t>(0xDC00 + (above & 0x3FF))};
}

} // namespace Platform::Window
