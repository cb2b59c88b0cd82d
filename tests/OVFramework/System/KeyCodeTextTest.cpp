/*
 * Checks the path from a binding text to a key code and from a key code to the text shown in a
 * menu. ParseKeyCode turns texts such as "CTRL+S" into codes, KeyCodeToText writes codes out with
 * their modifier prefixes, and the two lookups in KeyNames.h convert between key names, virtual
 * keys and display texts. The directions are not exact inverses: some keys have a name but no
 * display text, and several names can stand for one key.
 */
#include "OVFramework/System/KeyCodeText.h"
#include "OVFramework/System/KeyNames.h"

#include "PrintableKeyCode.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

// A virtual key keeps its modifiers: F5 is 0x74, and with the pressed bit 0x20, Ctrl 0x01 and
// Shift 0x02 in the top byte the word is 0x23740000. A character keeps Alt but loses Ctrl and
// Shift. Ctrl with a letter becomes the control character instead, so S, the 19th letter, gives
// 0x13. Without Ctrl the letter keeps the case it was written in, as "alt+x" shows.
TEST(KeyCodeTextTest, BindingTextsNameTheirKeys) {
    const struct {
        const char16_t* text;
        uint32_t keyWord;
    } cases[] = {
        {u"CTRL+SHIFT+VKEY_F5", 0x23740000},
        {u"ALT+[32]", 0x04000020},
        {u"CTRL+VKEY_F4", 0x21730000},
        {u"CTRL+[3]", 0x00000003}, // the number is the character: Ctrl+C
        {u"CTRL+S", 0x00000013},   // what a typed Ctrl+S delivers
        {u"ctrl+s", 0x00000013},
        {u"Ctrl-Alt z", 0x0400001A},
        {u"CTRL+1", 0x00000031}, // only letters have a control character
        {u"SHIFT+S", 0x00000053},
        {u"S", 0x00000053},
        {u"alt+x", 0x04000078},
        {u"vkey_return", 0x200D0000},
        {u"VKEY_LSHIFT", 0x22A00000}, // "SHIFT" inside the name counts as Shift
        {u"ALT+VKEY_BACK", 0x24080000},
        {u"[ +65xyz]", 0x00000041}, // read as the C runtime reads a number
        {u"[65535]", 0x0000FFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseKeyCode(c.text), KeyCode(c.keyWord, 0, 0)) << Printable(c.text);
}

// A bracketed number must fit the 16 character bits, so 65535 is the last one accepted and 65536
// gives the empty code. Function keys end at F24, and a blank after a key name makes the name
// unknown.
TEST(KeyCodeTextTest, TextsThatNameNoKeyGiveTheEmptyCode) {
    const char16_t* const texts[] = {
        u"",          u"[",          u"CTRL+[3",  u"]3[",      u"[]",
        u"[x]",       u"[-5]",       u"[70000]",  u"[65536]",  u"[99999999999999999999]",
        u"VKEY_NOPE", u"CTRL+VKEY_", u"VKEY_F25", u"VKEY_f5 ",
    };
    for (const char16_t* text : texts)
        EXPECT_EQ(ParseKeyCode(text), KeyCode()) << Printable(text);
}

// Prefixes come in the fixed order Ctrl, Alt, Shift, Cmd. Codes 1 to 26 are shown as Ctrl and a
// letter, the code plus 64: 19 gives 83, which is "S". If the Ctrl bit is set as well, "Ctrl+"
// still appears once. Characters 33 to 126 show as themselves. A key without a display text leaves
// its prefixes standing alone, as in "Alt+" for Alt with Backspace or the blank.
TEST(KeyCodeTextTest, CodesReadAsMenusShowThem) {
    // The display texts answer before any name has been looked up.
    EXPECT_EQ(KeyCodeToText(KeyCode(0x21740000, 0, 0)), u"Ctrl+F5");
    const struct {
        KeyCode code;
        const char16_t* text;
    } cases[] = {
        {KeyCode(0x01000053, 0, 0), u"Ctrl+S"},
        {KeyCode(19, 0, 0), u"Ctrl+S"},
        {KeyCode(0x01000013, 0, 0), u"Ctrl+S"},
        {KeyCode(0x02000013, 0, 0), u"Ctrl+Shift+S"},
        {KeyCode(1, 0, 0), u"Ctrl+A"},
        {KeyCode(26, 0, 0), u"Ctrl+Z"},
        {ParseKeyCode(u"ALT+VKEY_BACK"), u"Alt+"},
        {KeyCode(0x0F000041, 0, 0), u"Ctrl+Alt+Shift+Cmd+A"},
        {KeyCode(0x20250000, 0, 0), u"Left Arrow"},
        {KeyCode(0x20090000, 0, 0), u""},
        {KeyCode(0x20FF0000, 0, 0), u""},
        {KeyCode(0x04000020, 0, 0), u"Alt+"},
        {KeyCode(33, 0, 0), u"!"},
        {KeyCode(126, 0, 0), u"~"},
        {KeyCode(0, 0, 0), u""},
        {KeyCode(27, 0, 0), u""},
        {KeyCode(127, 0, 0), u""},
        {KeyCode(0x00E9, 0, 0), u""},
        {KeyCode(), u""},
        {KeyCode(0x81000000, 0, 0), u"Ctrl+"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyCodeToText(c.code), c.text) << testing::PrintToString(c.code);
}

struct KeyRow {
    // Stored without the "VKEY_" prefix, which the test adds before it looks the name up.
    std::u16string name;
    uint32_t virtualKey;
    // Empty for a key that has a name but no display text.
    std::u16string text;
};

// Keys whose names and texts count up from a first one: letters, or numbers from a first digit.
void AddSeries(std::vector<KeyRow>& rows, const std::u16string& name, const std::u16string& text,
               uint32_t first, int count, char16_t firstSymbol) {
    // Numbers need their own branch because they can grow past one digit, which adding the index
    // to a single character could not express.
    const bool numbers = firstSymbol >= u'0' && firstSymbol <= u'9';
    for (int index = 0; index < count; ++index) {
        // With first symbol '1' and index 11 this gives "12", so the F series reaches VKEY_F12
        // with virtual key 112 + 11 = 123.
        const std::string number = std::to_string(firstSymbol - u'0' + index);
        const std::u16string symbol = numbers ? std::u16string(number.begin(), number.end())
                                              : std::u16string(1, char16_t(firstSymbol + index));
        rows.push_back({name + symbol, first + index, text + symbol});
    }
}

// The expected key table, written out here independently of the lookups it is compared with. Where
// several names share a virtual key, as KANA, HANGEUL and HANGUL share 21, their rows repeat the
// same text, since the lookup by number can give just one.
std::vector<KeyRow> AllKeys() {
    std::vector<KeyRow> rows = {
        {u"BACK", 8, u""},
        {u"TAB", 9, u""},
        {u"CLEAR", 12, u"Clear"},
        {u"RETURN", 13, u"Return"},
        {u"SHIFT", 16, u"Shift"},
        {u"CONTROL", 17, u"Control"},
        {u"MENU", 18, u"Menu"},
        {u"PAUSE", 19, u"Pause"},
        {u"CAPITAL", 20, u"Capital"},
        {u"KANA", 21, u"Kana"},
        {u"HANGEUL", 21, u"Kana"},
        {u"HANGUL", 21, u"Kana"},
        {u"JUNJA", 23, u"Junja"},
        {u"FINAL", 24, u"Final"},
        {u"HANJA", 25, u"Hanja"},
        {u"KANJI", 25, u"Hanja"},
        {u"ESCAPE", 27, u"Escape"},
        {u"CONVERT", 28, u"Convert"},
        {u"NONCONVERT", 29, u"Non-convert"},
        {u"ACCEPT", 30, u"Accept"},
        {u"MODECHANGE", 31, u"Mode Change"},
        {u"SPACE", 32, u"Space"},
        {u"PAGEUP", 33, u"Page Up"},
        {u"PAGEDN", 34, u"Page Down"},
        {u"END", 35, u"End"},
        {u"HOME", 36, u"Home"},
        {u"LEFT", 37, u"Left Arrow"},
        {u"UP", 38, u"Up Arrow"},
        {u"RIGHT", 39, u"Right Arrow"},
        {u"DOWN", 40, u"Down Arrow"},
        {u"SELECT", 41, u"Select"},
        {u"PRINT", 42, u"Print"},
        {u"EXECUTE", 43, u"Execute"},
        {u"SNAPSHOT", 44, u"Snapshot"},
        {u"INSERT", 45, u"Insert"},
        {u"DELETE", 46, u"Del"},
        {u"HELP", 47, u"Help"},
        {u"LWIN", 91, u"Left Win"},
        {u"RWIN", 92, u"Right Win"},
        {u"APPS", 93, u"Apps"},
        {u"SLEEP", 95, u"Sleep"},
        {u"MULTIPLY", 106, u"*"},
        {u"ADD", 107, u"+"},
        {u"SEPARATOR", 108, u"Separator"},
        {u"SUBTRACT", 109, u"-"},
        {u"DECIMAL", 110, u"."},
        {u"DIVIDE", 111, u"/"},
        {u"NUMLOCK", 144, u"Numlock"},
        {u"SCROLL", 145, u"Scroll"},
        {u"OEM_NEC_EQUAL", 146, u"NEC Equal"},
        {u"OEM_FJ_JISHO", 146, u"NEC Equal"},
        {u"OEM_FJ_MASSHOU", 147, u"Masshou"},
        {u"OEM_FJ_TOUROKU", 148, u"Touroku"},
        {u"OEM_FJ_LOYA", 149, u"Loya"},
        {u"OEM_FJ_ROYA", 150, u"Roya"},
        {u"LSHIFT", 160, u"Left Shift"},
        {u"RSHIFT", 161, u"Right Shift"},
        {u"LCONTROL", 162, u"Left Control"},
        {u"RCONTROL", 163, u"Right Control"},
        {u"LMENU", 164, u"Left Menu"},
        {u"RMENU", 165, u"Right Menu"},
        {u"BROWSER_BACK", 166, u"Browser Back"},
        {u"BROWSER_FORWARD", 167, u"Browser Forward"},
        {u"BROWSER_REFRESH", 168, u"Browser Refresh"},
        {u"BROWSER_STOP", 169, u"Browser Stop"},
        {u"BROWSER_SEARCH", 170, u"Browser Search"},
        {u"BROWSER_FAVORITES", 171, u"Browser Favorites"},
        {u"BROWSER_HOME", 172, u"Browser Home"},
        {u"VOLUME_MUTE", 173, u"Volume Mute"},
        {u"VOLUME_DOWN", 174, u"Volume Down"},
        {u"VOLUME_UP", 175, u"Volume Up"},
        {u"MEDIA_NEXT_TRACK", 176, u"Media Next Track"},
        {u"MEDIA_PREV_TRACK", 177, u"Media Prev Track"},
        {u"MEDIA_STOP", 178, u"Media Stop"},
        {u"MEDIA_PLAY_PAUSE", 179, u"Media Play Pause"},
        {u"LAUNCH_MAIL", 180, u"Launch Mail"},
        {u"LAUNCH_MEDIA_SELECT", 181, u"Launch Media Select"},
        {u"LAUNCH_APP1", 182, u"Launch App 1"},
        {u"LAUNCH_APP2", 183, u"Launch App 2"},
    };
    // Digits and letters have no prefix in either column, so their names are simply VKEY_0 to
    // VKEY_9 and VKEY_A to VKEY_Z.
    AddSeries(rows, u"", u"", 48, 10, u'0');
    AddSeries(rows, u"", u"", 65, 26, u'A');
    AddSeries(rows, u"NUMPAD", u"Numpad ", 96, 10, u'0');
    AddSeries(rows, u"F", u"F", 112, 24, u'1');
    return rows;
}

TEST(KeyCodeTextTest, EveryKeyNameHasItsCodeAndDisplayText) {
    const std::vector<KeyRow> rows = AllKeys();
    // 79 rows are written out and the four series add 10 + 26 + 10 + 24 = 70. The assertion ends
    // the test if a row is lost, which the loop alone would not notice. A new key needs a new
    // count here.
    ASSERT_EQ(rows.size(), 149u);
    for (const KeyRow& row : rows) {
        const WString name = WString(u"VKEY_") + WString(row.name.c_str());
        EXPECT_EQ(KeyNameToVirtualKey(name), row.virtualKey) << Printable(name);
        EXPECT_EQ(VirtualKeyToText(row.virtualKey), row.text.c_str()) << Printable(name);
    }
}

// The lookup does not fold case: "vkey_f5" is unknown here although ParseKeyCode accepts
// "vkey_return", so a caller has to bring the name into upper case first.
TEST(KeyCodeTextTest, NamesCompareExactlyAndKeysWithoutATextHaveNone) {
    const char16_t* const unknown[] = {u"",   u"VKEY_",    u"vkey_f5",    u"VKEY_F5 ",
                                       u"F5", u"VKEY_F50", u"VKEY_NUMPAD"};
    // Zero is the answer for an unknown name; no key in the table has that number.
    for (const char16_t* name : unknown)
        EXPECT_EQ(KeyNameToVirtualKey(name), 0u) << Printable(name);
    // 8 and 9 are named keys without a text, and 136 is the first number after F24. 0x10074 has
    // F5's number 0x74 in its low bits, so a lookup that cut its argument down to a byte or 16
    // bits would wrongly answer "F5".
    for (const uint32_t virtualKey : {0u, 8u, 9u, 22u, 94u, 136u, 151u, 184u, 255u, 0x10074u})
        EXPECT_EQ(VirtualKeyToText(virtualKey), u"") << virtualKey;
}

} // namespace
} // namespace OV
