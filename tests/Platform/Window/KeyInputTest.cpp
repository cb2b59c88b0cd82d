/*
 * Follows a key from its X keysym to a virtual key and typed UTF-16 units, and from a key message
 * to the folded word. Tables check the plain translations; the fixture injects messages into the
 * twin, and the loop passes them to a handler that folds each on arrival. Modifiers come from keys
 * pressed earlier in the same process, so the order of injection decides the expected words.
 */
#include "Platform/Window/KeyFolding.h"
#include "Platform/Window/KeyTranslation.h"
#include "Platform/Window/MessageLoop.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "Platform/Window/VirtualKeys.h"

#include "tests/Platform/Window/KeyStates.h"
#include <X11/keysym.h>

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon.h>

namespace Platform::Window {
namespace {

struct KeysymCase {
    uint32_t keysym;
    // Code and extended flag; code 0 means that the keysym has no virtual key.
    VirtualKey expected;
};

TEST(KeyTranslation, KeysymsGiveTheVirtualKeyAndTheExtendedFlag) {
    // The extended flag tells apart keys that share a code: Home is 0x24 with it and keypad Home
    // 0x24 without, while for Enter the keypad key is the one that has it. The right Ctrl and Alt
    // have it too, but the right Shift does not, so the side of a Shift key has to come from its
    // scan code.
    const KeysymCase cases[] = {
        {XK_a, {0x41, false}},
        {XK_A, {0x41, false}},
        {XK_z, {0x5A, false}},
        {XK_0, {0x30, false}},
        {XK_9, {0x39, false}},
        {XK_F1, {0x70, false}},
        {XK_F12, {0x7B, false}},
        {XK_F24, {0x87, false}},
        {XK_KP_0, {0x60, false}},
        {XK_KP_7, {0x67, false}},
        {XK_KP_Home, {0x24, false}},
        {XK_Home, {0x24, true}},
        {XK_KP_Insert, {0x2D, false}},
        {XK_Insert, {0x2D, true}},
        {XK_KP_Delete, {0x2E, false}},
        {XK_Delete, {0x2E, true}},
        {XK_KP_Begin, {0x0C, false}},
        {XK_KP_Enter, {0x0D, true}},
        {XK_Return, {0x0D, false}},
        {XK_KP_Divide, {0x6F, true}},
        {XK_KP_Multiply, {0x6A, false}},
        {XK_KP_Decimal, {0x6E, false}},
        {XK_Control_L, {0x11, false}},
        {XK_Control_R, {0x11, true}},
        {XK_Alt_L, {0x12, false}},
        {XK_Alt_R, {0x12, true}},
        {XK_ISO_Level3_Shift, {0x12, true}},
        {XK_Shift_R, {0x10, false}},
        {XK_ISO_Left_Tab, {0x09, false}},
        {XK_Super_L, {0x5B, true}},
        {XK_Super_R, {0x5C, true}},
        {XK_Menu, {0x5D, true}},
        {XK_Left, {0x25, true}},
        {XK_Next, {0x22, true}},
        {XK_bracketleft, {0xDB, false}},
        {XK_less, {0xE2, false}},
        {XK_Print, {0x2C, false}},
        {XK_Num_Lock, {0x90, false}},
        {XK_udiaeresis, {0, false}},
        {XK_dead_acute, {0, false}},
        {XKB_KEY_XF86AudioPlay, {0, false}},
        {0, {0, false}},
    };
    for (const KeysymCase& test : cases)
        EXPECT_EQ(VirtualKeyFromKeysym(test.keysym), test.expected) << std::hex << test.keysym;
}

TEST(KeyTranslation, OnTheKeypadNumLockPicksDigitsOrNavigationElsewhereShiftChangesNothing) {
    // The first argument is the key's plain symbol, the second the one it gives with the modifiers
    // held. Taking KP_7 here leads to 0x67, where KP_Home would lead to 0x24.
    EXPECT_EQ(KeysymForVirtualKey(XK_KP_Home, XK_KP_7), static_cast<uint32_t>(XK_KP_7));
    EXPECT_EQ(KeysymForVirtualKey(XK_KP_Home, XK_KP_Home), static_cast<uint32_t>(XK_KP_Home));
    EXPECT_EQ(KeysymForVirtualKey(XK_a, XK_A), static_cast<uint32_t>(XK_a));
    EXPECT_EQ(KeysymForVirtualKey(XK_Tab, XK_ISO_Left_Tab), static_cast<uint32_t>(XK_Tab));
}

struct CharacterCase {
    const char* name;
    uint32_t keysym;
    CharacterModifiers modifiers;
    std::u16string expected;
};

TEST(KeyTranslation, CharactersFollowWindowsRules) {
    const CharacterModifiers none;
    const CharacterModifiers ctrl{true, false, false};
    const CharacterModifiers alt{false, true, false};
    const CharacterModifiers windows{false, false, true};
    // Ctrl keeps the low five bits of a letter or bracket: s is 0x73 and gives 0x13, [ is 0x5B and
    // gives 0x1B. Digits give nothing with Ctrl, and a space stays a space. The last keysym is
    // 0x01000000 plus the code point U+1F600, which takes two units, D83D and DE00.
    const CharacterCase cases[] = {
        {"a", XK_a, none, u"a"},
        {"Shift+a", XK_A, none, u"A"},
        {"Ctrl+S", XK_s, ctrl, u"\x13"},
        {"Ctrl+Shift+S", XK_S, ctrl, u"\x13"},
        {"Enter", XK_Return, none, u"\r"},
        {"Ctrl+Enter", XK_Return, ctrl, u"\n"},
        {"keypad Enter", XK_KP_Enter, none, u"\r"},
        {"Tab", XK_Tab, none, u"\t"},
        {"Shift+Tab", XK_ISO_Left_Tab, none, u"\t"},
        {"Ctrl+Tab", XK_Tab, ctrl, u""},
        {"Escape", XK_Escape, none, u"\x1B"},
        {"Ctrl+Escape", XK_Escape, ctrl, u"\x1B"},
        {"BackSpace", XK_BackSpace, none, u"\b"},
        {"Ctrl+BackSpace", XK_BackSpace, ctrl, u"\x7F"},
        {"Delete", XK_Delete, none, u""},
        {"keypad Delete", XK_KP_Delete, none, u""},
        {"Alt+a", XK_a, alt, u""},
        {"Windows+a", XK_a, windows, u""},
        {"Ctrl+[", XK_bracketleft, ctrl, u"\x1B"},
        {"Ctrl+]", XK_bracketright, ctrl, u"\x1D"},
        {"Ctrl+1", XK_1, ctrl, u""},
        {"Ctrl+Space", XK_space, ctrl, u" "},
        {"keypad 7", XK_KP_7, none, u"7"},
        {"dead key", XK_dead_acute, none, u""},
        {"beyond the BMP", 0x0101F600, none, u"\U0001F600"},
    };
    for (const CharacterCase& test : cases)
        EXPECT_EQ(CharacterUnits(test.keysym, xkb_keysym_to_utf32(test.keysym), test.modifiers),
                  test.expected)
            << test.name;
}

// Key messages made as the server's events make them, sent through the twin and the loop; the handler folds
// each with the key states as of that message, as the OS window does.
struct KeyWordTest : testing::Test {
    // Both vectors grow by one entry per message, so an index means the same message in each; an
    // empty optional marks a message that was not folded.
    struct Folder final : MessageHandler {
        std::vector<Message> messages;
        std::vector<std::optional<FoldedKey>> folded;
        void OnMessage(const Message& message) override {
            messages.push_back(message);
            folded.push_back(FoldKeyMessage(message, IsKeyDown));
        }
    };

    // Declared before the loop, which is built on it.
    TwinWindowSystem twin;
    MessageLoop loop{twin};
    Folder folder;
    WindowId window = 0;

    void SetUp() override {
        window = twin.CreateWindow({"Test", "keys", {0, 0, 100, 100}, 0, 0, false, false});
        loop.AddWindow(window, folder);
    }
    // Some tests end with Ctrl, Shift or a Windows key still held, which would show up in the
    // words of the next test.
    void TearDown() override { ReleaseAllKeys(); }
    // Only injects the message; nothing is folded until Run. previousDown makes a press a repeat,
    // altContext sets the context bit, and scanCode matters where the side of a Shift key is
    // checked.
    void Key(uint32_t keysym, bool release, bool previousDown = false, bool altContext = false,
             uint8_t scanCode = 0) {
        KeyFacts facts;
        facts.key = VirtualKeyFromKeysym(keysym);
        facts.scanCode = scanCode;
        facts.release = release;
        facts.previousDown = previousDown;
        facts.altContext = altContext;
        twin.Inject(KeyMessage(window, facts));
    }
    // The last field is 0, so modifiers in a folded character can come only from the key states.
    void Character(char16_t unit) { twin.Inject({window, WM_CHAR, unit, 0}); }
    // Dispatches what was injected, then ends when the loop falls idle.
    void Run() {
        // A quit does not wait for input, so one posted before the run would end the loop with the
        // injected messages undelivered.
        loop.Run([this](int) {
            loop.PostQuit(0);
            return false;
        });
    }
};

TEST_F(KeyWordTest, ShiftTabPressedRepeatedAndReleasedCarriesTheSideOfTheShiftKeyDown) {
    // The keysym stays XK_Shift_L in both rounds, so the expected side follows from the scan code
    // alone.
    for (const uint8_t scanCode : {kLeftShiftScanCode, kRightShiftScanCode}) {
        const uint32_t side = scanCode == kLeftShiftScanCode ? 0x01 : 0x02;
        Key(XK_Shift_L, false, false, false, scanCode);
        Key(XK_Tab, false);
        Key(XK_Tab, false, true);
        Key(XK_Tab, true);
        Key(XK_Shift_L, true, false, false, scanCode);
        Run();
        ASSERT_EQ(folder.folded.size(), 5u);
        // The top byte holds 0x20 for a press and 0x02 for Shift, and the next byte is the virtual
        // key, 0x09 for Tab. The second value is the side of the modifier held.
        EXPECT_EQ(folder.folded[1], (FoldedKey{0x22090000, side, 0x0000}));
        // 0x4001 in the flags says that the key was down already.
        EXPECT_EQ(folder.folded[2], (FoldedKey{0x22090000, side, 0x4001}));
        // A release loses the 0x20 and adds 0x8000. It also carries 0x4001, although Key was given
        // no previousDown.
        EXPECT_EQ(folder.folded[3], (FoldedKey{0x02090000, side, 0xC001}));
        // Shift already counts as up when its own release is folded, so only its code 0x10 is
        // left.
        EXPECT_EQ(folder.folded[4]->keyWord, 0x00100000u) << "the Shift key's own release";
        EXPECT_EQ(folder.messages[1].id, WM_KEYDOWN);
        // The same loop runs again for the other side, and the indexes above count from 0 in each
        // round.
        folder.messages.clear();
        folder.folded.clear();
    }
}

TEST_F(KeyWordTest, AltCountsOnlyWithTheContextBitAndAltGrCharactersCarryNoAlt) {
    Key(XK_Alt_L, false, false, true);
    Key(XK_a, false, false, true);
    Key(XK_a, true, false, true);
    Key(XK_Alt_L, true, false, true);
    // AltGr: the right Alt key down, but no context bit.
    Key(XK_ISO_Level3_Shift, false);
    Key(XK_q, false);
    Character(u'@');
    Key(XK_ISO_Level3_Shift, true);
    Run();
    ASSERT_EQ(folder.folded.size(), 8u);
    EXPECT_EQ(folder.messages[1].id, WM_SYSKEYDOWN);
    // 0x20 for the press plus 0x04 for Alt make 0x24, followed by 0x41 for A; 0x10 is the left Alt
    // key and 0x2000 the context bit.
    EXPECT_EQ(folder.folded[1], (FoldedKey{0x24410000, 0x10, 0x2000}));
    EXPECT_EQ(folder.messages[2].id, WM_SYSKEYUP);
    EXPECT_EQ(folder.folded[2], (FoldedKey{0x04410000, 0x10, 0xE001}));
    EXPECT_EQ(folder.messages[5].id, WM_KEYDOWN);
    // The right Alt key is down here, yet without the context bit neither the word nor the side
    // shows it.
    EXPECT_EQ(folder.folded[5], (FoldedKey{0x20510000, 0, 0}));
    EXPECT_EQ(folder.folded[6], (FoldedKey{0x00000040, 0, 0}));
}

TEST_F(KeyWordTest, CtrlAndShiftOfTypedCharactersComeFromTheKeyStates) {
    Key(XK_Control_L, false);
    Character(0x13);
    Key(XK_Shift_L, false, false, false, kLeftShiftScanCode);
    // Ctrl+S and Ctrl+Shift+S type the same unit, so only the key states can tell them apart: 0x01
    // for Ctrl becomes 0x03 with Shift.
    Character(0x13);
    Run();
    ASSERT_EQ(folder.folded.size(), 4u);
    EXPECT_EQ(folder.folded[1], (FoldedKey{0x01000013, 0, 0}));
    EXPECT_EQ(folder.folded[3], (FoldedKey{0x03000013, 0, 0}));
}

TEST_F(KeyWordTest, AKeyWithoutVirtualKeyIsDispatchedOnlyWithCtrlAndAlt) {
    Key(XK_udiaeresis, false);
    Key(XK_udiaeresis, true);
    Key(XK_Control_L, false);
    Key(XK_udiaeresis, false);
    Key(XK_Alt_L, false, false, true);
    Key(XK_udiaeresis, false, false, true);
    Key(XK_udiaeresis, true, false, true);
    Run();
    // The loop delivers all seven messages; it is the folding that turns some of them away.
    ASSERT_EQ(folder.folded.size(), 7u);
    EXPECT_FALSE(folder.folded[0]);
    EXPECT_FALSE(folder.folded[1]);
    EXPECT_FALSE(folder.folded[3]) << "Ctrl alone";
    // The key's byte is 0 as it has no code. 0x25 is press, Alt and Ctrl (0x20, 0x04, 0x01), and
    // 0x14 joins the left Alt, 0x10, with the left Ctrl, 0x04.
    EXPECT_EQ(folder.folded[5], (FoldedKey{0x25000000, 0x14, 0x2000}));
    EXPECT_EQ(folder.folded[6], (FoldedKey{0x05000000, 0x14, 0xE001}));
}

TEST_F(KeyWordTest, ACharacterWhileAWindowsKeyIsHeldIsNotFolded) {
    Key(XK_Super_L, false);
    Character(u'a');
    Run();
    ASSERT_EQ(folder.folded.size(), 2u);
    // Unlike a Shift release, the press counts its own key as held: 0x08 for Windows joins 0x20,
    // and 0x0100 is the extended flag.
    EXPECT_EQ(folder.folded[0], (FoldedKey{0x285B0000, 0x40, 0x0100}));
    EXPECT_FALSE(folder.folded[1]);
}

// AltGr+q on a German layout, looked up as the server's keyboard would: "@", and the q key's word has no Alt.
TEST(KeyTranslation, AltGrQOnAGermanLayoutTypesAnAtWithoutAlt) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    ASSERT_NE(context, nullptr);
    const xkb_rule_names names{"evdev", "pc105", "de", "", ""};
    xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    // Layouts come from data installed on the machine, so a missing one skips the test. The skip
    // returns at once, hence the context is released first.
    if (!keymap) {
        xkb_context_unref(context);
        GTEST_SKIP() << "no German layout in the keyboard data";
    }
    // XKB key codes under the evdev rules are the kernel's plus 8: right Alt is 100 and Q is 16.
    constexpr xkb_keycode_t kAltGr = 108;
    constexpr xkb_keycode_t kQ = 24;
    const xkb_keysym_t* levelZero = nullptr;
    // Level 0 is the symbol without modifiers. The pointer refers to memory of the keymap, which
    // has to outlive its use.
    ASSERT_EQ(xkb_keymap_key_get_syms_by_level(keymap, kAltGr, 0, 0, &levelZero), 1);
    EXPECT_EQ(VirtualKeyFromKeysym(levelZero[0]), (VirtualKey{VK_MENU, true}));
    xkb_state* state = xkb_state_new(keymap);
    // The state has to see AltGr go down before the lookup, or q would give its plain letter.
    xkb_state_update_key(state, kAltGr, XKB_KEY_DOWN);
    const xkb_keysym_t typed = xkb_state_key_get_one_sym(state, kQ);
    ASSERT_EQ(xkb_keymap_key_get_syms_by_level(keymap, kQ, 0, 0, &levelZero), 1);
    // Outside the keypad the plain symbol wins, so the key stays Q, 0x51, although it types an at
    // sign.
    EXPECT_EQ(VirtualKeyFromKeysym(KeysymForVirtualKey(levelZero[0], typed)), (VirtualKey{0x51, false}));
    // AltGr is passed as no modifier at all; with alt set the result would be empty, as for Alt+a
    // in the table.
    EXPECT_EQ(CharacterUnits(typed, xkb_keysym_to_utf32(typed), {}), u"@");
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(context);
}

} // namespace
} // namespace Platform::Window
