#include "OVFramework/Controls/TextBox.h"

#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "Platform/Window/MemoryClipboard.h"
#include "fuzz/TestControl.h"
#include "tests/Support/ControlHarness.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OV {
namespace {

using TestSupport::ControlHarness;

// Key words of pressed virtual keys, and the modifier bits of the key word.
constexpr uint32_t kDown = 0x20000000;
constexpr uint32_t kBackspace = kDown | 0x080000;
constexpr uint32_t kEnter = kDown | 0x0D0000;
constexpr uint32_t kSpaceKey = kDown | 0x200000;
constexpr uint32_t kEnd = kDown | 0x230000;
constexpr uint32_t kHome = kDown | 0x240000;
constexpr uint32_t kLeft = kDown | 0x250000;
constexpr uint32_t kUp = kDown | 0x260000;
constexpr uint32_t kRight = kDown | 0x270000;
constexpr uint32_t kDelete = kDown | 0x2E0000;
constexpr uint32_t kF5 = kDown | 0x740000;
constexpr uint32_t kCtrl = KeyCode::kCtrl;
constexpr uint32_t kShift = KeyCode::kShift;

std::string TextLook(const std::string& name, const std::string& fill, const std::string& text) {
    return "<Look Name=\"" + name + "\"><ClientPart Name=\"" + fill +
           "\" OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" OffsetBottom=\"0\"/>"
           "<TextProperties TextLeftRel=\"0\" TextLeftAbs=\"3\" TextRightRel=\"1\" TextRightAbs=\"-3\" "
           "TextTopRel=\"0\" TextTopAbs=\"2\" TextBottomRel=\"1\" TextBottomAbs=\"-2\" TextHAlign=\"0\" "
           "TextVAlign=\"0\" TextForegroundPart=\"" +
           text + "\"/></Look>";
}

std::string Colour(const std::string& name, const std::string& argb) {
    return "<Colorizer Name=\"" + name + "\" ColorType=\"SolidFill\" Color=\"" + argb + "\"/>";
}

std::string Fill(const std::string& name) {
    return "<Part Name=\"" + name + "\" Width=\"64\" Height=\"64\" ResizeType=\"Tile\" ColorizerName=\"" +
           name + "\" ColorizerAlphaMod=\"1\"/>";
}

std::string Box(const std::string& name, int y, const std::string& lookList, int width = 120) {
    return "<SubControl Name=\"" + name +
           "\" Class=\"Framework.TextBox\" TabStop=\"1\" XPositionAbs=\"10\" "
           "YPositionAbs=\"" +
           std::to_string(y) + "\" XSizeAbs=\"" + std::to_string(width) + "\" YSizeAbs=\"20\"><Skin Name=\"" +
           name + "\" LookList=\"" + lookList + "\"/></SubControl>";
}

// A 400 x 311 window: "box" with the twelve looks (white, hot, cue base, focused, disabled, grey cue,
// blue selection) and the cue "Type here"; "plain" with looks 0 to 8 only; "other", a second box to take the
// focus. The framework's table names the four edit commands.
const std::string kTextBoxSkin = [] {
    const char* colours[][2] = {{"White", "0xFFFFFFFF"}, {"Hot", "0xFFF0F4FF"}, {"Focus", "0xFFFFFFE0"},
                                {"Grey", "0xFFD0D0D0"},  {"Ink", "0xFF1E2329"}, {"Cue", "0xFF909090"},
                                {"Blue", "0xFF3070D0"}};
    std::string colorizers, parts;
    for (const auto& [name, argb] : colours) {
        colorizers += Colour(name, argb);
        parts += Fill(name);
    }
    const std::string looks = TextLook("Normal", "White", "Ink") + TextLook("Hot", "Hot", "Ink") +
                              TextLook("Focused", "Focus", "Ink") + TextLook("Disabled", "Grey", "Cue") +
                              TextLook("Cue", "White", "Cue") + TextLook("Selection", "Blue", "White");
    const char* slots[] = {"Normal",   "Hot",    "Normal", "Focused", "Focused",   "Normal",
                           "Disabled", "Normal", "Normal", "Cue",     "Selection", "Selection"};
    std::string full = "<LookList Name=\"Box\" NumLooks=\"12\">";
    std::string shortList = "<LookList Name=\"Short\" NumLooks=\"9\">";
    for (int index = 0; index < 12; ++index) {
        const std::string entry =
            std::string("<Look Name=\"") + slots[index] + "\" Index=\"" + std::to_string(index) + "\"/>";
        full += entry;
        if (index < 9)
            shortList += entry;
    }
    full += "</LookList>";
    shortList += "</LookList>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><Root><Application Name=\"Sprayline\"/>"
           "<StringTable ID=\"Framework\">"
           "<String ID=\"EDIT_CUT\"><Locale LCID=\"9\">Cut</Locale></String>"
           "<String ID=\"EDIT_COPY\"><Locale LCID=\"9\">Copy</Locale></String>"
           "<String ID=\"EDIT_PASTE\"><Locale LCID=\"9\">Paste</Locale></String>"
           "<String ID=\"EDIT_DELETE\"><Locale LCID=\"9\">Delete</Locale></String></StringTable>"
           "<StringTable ID=\"Test.Window|box\"><String ID=\"LABEL\"><Locale LCID=\"9\">Type here</Locale>"
           "</String></StringTable>"
           "<StringTable ID=\"Test.Window|plain\"><String ID=\"LABEL\"><Locale LCID=\"9\">Cue</Locale>"
           "</String></StringTable>"
           "<Colorizers>" +
           colorizers + "</Colorizers><Parts>" + parts + "</Parts><Looks>" + looks +
           TextLook("Page", "White", "Ink") + "</Looks><LookLists>" + full + shortList +
           "<LookList Name=\"Page\" NumLooks=\"1\"><Look Name=\"Page\" Index=\"0\"/></LookList>"
           "</LookLists><Skins><Skin Name=\"boxes\">"
           "<SubControl Name=\"window\" Class=\"Test.Window\" XPositionToControl=\"Screen\" "
           "YPositionToControl=\"Screen\" XSizeAbs=\"400\" YSizeAbs=\"311\"><Skin Name=\"window\" "
           "LookList=\"Page\"/>" +
           Box("box", 10, "Box") + Box("plain", 40, "Short") + Box("other", 70, "Box") +
           "</SubControl></Skin></Skins></Root>";
}();

class TextBoxTest : public testing::Test {
protected:
    TextBoxTest() {
        Platform::Window::SetSystemClipboard(&system);
        harness.application.clipboard = clipboard;
        harness.application.rootWindows = {harness.window.Get()};
        harness.application.activeRootWindow = harness.window.Get();
        harness.Register(u"Test.Window", &TestControl::Create);
        harness.Register(u"Framework.TextBox", &LTextBox::Create);
        harness.Show(u"window");
        clipboard->Initialize();
    }
    ~TextBoxTest() override {
        harness.application.clipboard = nullptr;
        harness.application.activeRootWindow = nullptr;
        harness.application.rootWindows.clear();
        Platform::Window::SetSystemClipboard(nullptr);
        LNotificationCenterManager::ReleaseInstance();
    }

    LTextBox& Get(const char16_t* name) { return dynamic_cast<LTextBox&>(harness.Find(name)); }

    // The box focused, holding the text, caret at the end.
    LTextBox& Focused(const WString& text, const char16_t* name = u"box") {
        LTextBox& box = Get(name);
        box.SetFocus(true);
        box.SetValueFromText(text);
        box.ClearSelection();
        box.SetCaretPosition(box.GetTextLength());
        return box;
    }

    // A key as the window hands it to the box: its answer.
    static int32_t Key(LTextBox& box, uint32_t keyWord) {
        return box.OnKey(LKeyParam::Create(keyWord, 0, 0, 1));
    }

    PointT<int32_t> InRoot(const LControl& control, double x, double y) const {
        const PointT<double> origin = control.GetPositionInRoot();
        return {static_cast<int32_t>(origin.x + x), static_cast<int32_t>(origin.y + y)};
    }

    Platform::Window::MemoryClipboard system;
    RCPtr<LClipboard> clipboard = LClipboard::Create();
    ControlHarness harness{kTextBoxSkin, ControlHarness::kGDIPainting};
};

std::string Utf8(const WString& text) {
    return text.ToUTF8().GetBuffer();
}

TEST_F(TextBoxTest, KeyMapOverTheEditingKeys) {
    struct Case {
        const char* text;
        int32_t caret;
        int32_t selectionStart; // -1: none
        int32_t selectionLength;
        uint32_t key;
        int32_t answer;
        const char* resultText;
        int32_t resultCaret;
        int32_t resultStart;
        int32_t resultLength;
    };
    const Case cases[] = {
        {"abc", 1, -1, 0, kLeft, 0, "abc", 0, 0, 0},
        {"abc", 0, -1, 0, kLeft, 0, "abc", 0, 0, 0},
        {"abc", 1, 0, 2, kRight, 0, "abc", 2, 0, 0},
        {"abc", 3, -1, 0, kRight, 0, "abc", 3, 0, 0},
        {"abc", 1, -1, 0, kUp, 1, "abc", 1, 0, 0},
        {"abc", 1, -1, 0, kDown | kCtrl | kShift, 1, "abc", 1, 0, 0},
        {"abc", 2, -1, 0, kLeft | kShift, 0, "abc", 1, 1, 1},
        {"abc", 0, -1, 0, kLeft | kShift, 0, "abc", 0, 0, 0},
        {"abc", 1, -1, 0, kRight | kShift, 0, "abc", 2, 1, 1},
        {"abc", 3, -1, 0, kRight | kShift, 0, "abc", 3, 0, 0},
        {"two  words", 0, -1, 0, kRight | kCtrl, 0, "two  words", 5, 0, 0},
        {"two  words", 10, -1, 0, kLeft | kCtrl, 0, "two  words", 5, 0, 0},
        {"two  words", 5, -1, 0, kLeft | kCtrl, 0, "two  words", 0, 0, 0},
        {"two  words", 0, -1, 0, kRight | kCtrl | kShift, 0, "two  words", 5, 0, 5},
        {"abc", 2, -1, 0, kHome, 0, "abc", 0, 0, 0},
        {"abc", 0, -1, 0, kEnd, 0, "abc", 3, 0, 0},
        {"abc", 2, -1, 0, kHome | kShift, 0, "abc", 0, 0, 2},
        {"abc", 0, -1, 0, kHome | kShift, 0, "abc", 0, 0, 0},
        {"abc", 1, -1, 0, kEnd | kShift, 0, "abc", 3, 1, 2},
        {"abc", 2, -1, 0, kBackspace, 0, "ac", 1, 0, 0},
        {"abc", 0, -1, 0, kBackspace, 0, "abc", 0, 0, 0},
        {"abc", 3, 0, 2, kBackspace, 0, "c", 0, 0, 0},
        {"abc", 1, -1, 0, kDelete | kShift, 0, "bc", 0, 0, 0},
        {"abc", 1, -1, 0, kDelete, 0, "ac", 1, 0, 0},
        {"abc", 3, -1, 0, kDelete, 0, "abc", 3, 0, 0},
        {"abc", 1, -1, 0, kDelete | kCtrl, 0, "a", 1, 0, 0},
        {"abc", 3, 1, 1, kDelete | kCtrl, 0, "ac", 1, 0, 0},
        {"abc", 3, -1, 0, kEnter, 1, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, kSpaceKey, 0, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, kDown | 0x410000, 0, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, kDown | 0x370000, 0, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, kDown | 0x430000 | kCtrl, 1, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, kDown | 0x430000 | KeyCode::kAlt, 1, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, kSpaceKey | KeyCode::kWindowsKey, 1, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, kF5, 1, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, 0x250000, 0, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, u'\t', 1, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, 0x1B, 1, "abc", 3, 0, 0},
        {"abc", 3, -1, 0, u'x', 0, "abcx", 4, 0, 0},
        {"abc", 3, 0, 3, u'x', 0, "x", 1, 0, 0},
    };
    for (const Case& test : cases) {
        LTextBox& focused = Focused(WString(test.text));
        focused.SetCaretPosition(test.caret);
        if (test.selectionStart >= 0)
            focused.SetSelection(test.selectionStart, test.selectionLength, test.selectionStart);
        const std::string context = std::string(test.text) + " key " + std::to_string(test.key);
        EXPECT_EQ(Key(focused, test.key), test.answer) << context;
        EXPECT_EQ(Utf8(focused.GetText()), test.resultText) << context;
        EXPECT_EQ(focused.GetCaretPosition(), test.resultCaret) << context;
        EXPECT_EQ(focused.GetSelectionLength(), test.resultLength) << context;
        if (test.resultLength > 0) {
            EXPECT_EQ(focused.GetSelectionStart(), test.resultStart) << context;
        }
    }
}

TEST_F(TextBoxTest, TheFilterAllowsOrDeniesTypedCharacters) {
    struct Case {
        bool allowList;
        char16_t character;
        int32_t answer;
        const char* text;
    };
    const Case cases[] = {{true, u'7', 0, "7"}, {true, u'x', 0, ""},   {true, u'\t', 1, ""},
                          {false, u'7', 0, ""}, {false, u'x', 0, "x"}, {false, u'\u00e9', 0, "\u00e9"}};
    for (const Case& test : cases) {
        LTextBox& focused = Focused(WString());
        focused.SetFilter(u"0123456789", test.allowList);
        EXPECT_EQ(Key(focused, test.character), test.answer);
        EXPECT_EQ(Utf8(focused.GetText()), test.text);
    }
}

// The validation params of a notification; null for another's data.
LTextValidationParams* ParamsOf(const RCPtr<LNotification>& notification) {
    return dynamic_cast<LTextValidationParams*>(notification->GetData().Get());
}

TEST_F(TextBoxTest, ARejectedTextKeepsTextAndFocus) {
    LTextBox& focused = Focused(u"abc");
    DeliveryLog log;
    bool accept = false;
    const RCPtr<LRecorder> judge = LRecorder::Create("judge", &log);
    judge->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        if (LTextValidationParams* params = ParamsOf(notification)) {
            params->SetText(u"other");
            params->SetAccepted(accept);
        }
    };
    judge->Subscribe(RCPtr<LNotificationDistributor>(&focused), u"NID_TEXTBOX_VALIDATING", 0);
    judge->Subscribe(RCPtr<LNotificationDistributor>(&focused), u"NID_TEXTBOX_VALIDATED", 0);
    EXPECT_EQ(Key(focused, kEnter), 0);
    EXPECT_NE(Get(u"other").SetFocus(true), S_OK);
    EXPECT_TRUE(focused.HasFocus());
    EXPECT_EQ(Utf8(focused.GetText()), "abc");
    EXPECT_EQ(log, (DeliveryLog{"judge:NID_TEXTBOX_VALIDATING", "judge:NID_TEXTBOX_VALIDATING"}));
    accept = true;
    EXPECT_EQ(Key(focused, kEnter), 1);
    EXPECT_EQ(Utf8(focused.GetText()), "other");
    judge->UnsubscribeAll();
}

TEST_F(TextBoxTest, SameTextSendsNoChangeAndTheLabelIsTheCue) {
    LTextBox& box = Get(u"box");
    EXPECT_EQ(Utf8(box.GetCueText()), "Type here");
    EXPECT_TRUE(box.GetText().IsEmpty());
    harness.Listen(box, {u"NID_TEXTBOX_TEXT_CHANGE"});
    EXPECT_EQ(box.UpdateText(u"same", true), S_OK);
    EXPECT_EQ(box.UpdateText(u"same", true), 1);
    EXPECT_EQ(harness.TakeNotifications(), std::vector<std::string>{"box:NID_TEXTBOX_TEXT_CHANGE"});
}

TEST_F(TextBoxTest, ARewrittenTextChangesBeforeItIsValidated) {
    LTextBox& focused = Focused(u"abc");
    DeliveryLog log;
    const RCPtr<LRecorder> rewriter = LRecorder::Create("owner", &log);
    rewriter->action = [](LRecorder&, const RCPtr<LNotification>& notification) {
        if (LTextValidationParams* params = ParamsOf(notification); params && params->GetText() == u"abc")
            params->SetText(u"rewritten");
    };
    for (const char16_t* id :
         {u"NID_TEXTBOX_VALIDATING", u"NID_TEXTBOX_TEXT_CHANGE", u"NID_TEXTBOX_VALIDATED"})
        rewriter->Subscribe(RCPtr<LNotificationDistributor>(&focused), id, 0);
    EXPECT_TRUE(focused.Validate()->IsAccepted());
    EXPECT_EQ(Utf8(focused.GetText()), "rewritten");
    // Focusing the focused box validates it again.
    focused.SetFocus(true);
    EXPECT_EQ(log, (DeliveryLog{"owner:NID_TEXTBOX_VALIDATING", "owner:NID_TEXTBOX_TEXT_CHANGE",
                                "owner:NID_TEXTBOX_VALIDATED", "owner:NID_TEXTBOX_VALIDATING",
                                "owner:NID_TEXTBOX_VALIDATED"}));
    rewriter->UnsubscribeAll();
}

TEST_F(TextBoxTest, EditOperationsWithNothingToActOnFail) {
    LTextBox& focused = Focused(u"abc");
    for (int32_t operation :
         {LClipboard::kCopy, LClipboard::kCut, LClipboard::kDelete, LClipboard::kPaste, 7}) {
        EXPECT_EQ(focused.PerformEdit(operation), E_FAIL) << operation;
        EXPECT_FALSE(focused.CanPerformEditOperation(operation)) << operation;
    }
    EXPECT_EQ(Utf8(focused.GetText()), "abc");
}

TEST_F(TextBoxTest, CopyCutAndPasteGoThroughTheClipboard) {
    LTextBox& focused = Focused(u"hello world");
    focused.SetSelection(0, 5, 0);
    EXPECT_EQ(focused.PerformEdit(LClipboard::kCopy), S_OK);
    EXPECT_EQ(system.utf8, "hello");
    focused.SetSelection(6, 5, 6);
    EXPECT_EQ(focused.PerformEdit(LClipboard::kPaste), S_OK);
    EXPECT_EQ(Utf8(focused.GetText()), "hello hello");
    EXPECT_EQ(focused.GetCaretPosition(), 11);
    EXPECT_FALSE(focused.HasSelection());
    focused.SetSelection(0, 6, 0);
    EXPECT_EQ(focused.PerformEdit(LClipboard::kCut), S_OK);
    EXPECT_EQ(Utf8(focused.GetText()), "hello");
    EXPECT_EQ(system.utf8, "hello ");
    // A paragraph pastes as its first line.
    system.SetByOther("first\r\nsecond\nthird", std::nullopt);
    focused.SetCaretPosition(0);
    EXPECT_EQ(focused.PerformEdit(LClipboard::kPaste), S_OK);
    EXPECT_EQ(Utf8(focused.GetText()), "firsthello");
    EXPECT_EQ(focused.GetCaretPosition(), 5);
}

TEST_F(TextBoxTest, TheContextMenuFollowsWhatCanBeDone) {
    LTextBox& focused = Focused(u"abc");
    const RCPtr<LMenuDescriptor> menu = focused.GetContextMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->GetItemCount(), 4u);
    const auto states = [&] {
        std::string enabled;
        for (uint32_t index = 0; index < 4; ++index) {
            LMenuItemInfo information;
            menu->GetItemInfo(index, information);
            EXPECT_EQ(focused.GetMenuItemState(menu.Get(), static_cast<int32_t>(index),
                                               menu->GetItem(index)->GetIdentifier(), information),
                      0);
            enabled += Utf8(information.text) + (information.enabled ? "+ " : "- ");
        }
        return enabled;
    };
    EXPECT_EQ(states(), "Cut- Copy- Paste- Delete- ");
    focused.SetSelection(0, 2, 0);
    EXPECT_EQ(states(), "Cut+ Copy+ Paste- Delete+ ");
    focused.PerformEdit(LClipboard::kCopy);
    EXPECT_EQ(states(), "Cut+ Copy+ Paste+ Delete+ ");
}

TEST_F(TextBoxTest, SurrogatePairsStepAndDeleteWhole) {
    LTextBox& focused = Focused(WString());
    for (char16_t unit : {u'a', char16_t(0xD83D), char16_t(0xDE00), u'b'})
        EXPECT_EQ(Key(focused, unit), 0);
    EXPECT_EQ(focused.GetText(), WString(u"a\U0001F600b"));
    EXPECT_EQ(focused.GetCaretPosition(), 4);
    Key(focused, kLeft);
    Key(focused, kLeft);
    EXPECT_EQ(focused.GetCaretPosition(), 1);
    Key(focused, kRight | kShift);
    EXPECT_EQ(focused.GetSelectionLength(), 2);
    Key(focused, kDelete);
    EXPECT_EQ(Utf8(focused.GetText()), "ab");
    // A lone low surrogate is dropped.
    Key(focused, 0xDE00);
    EXPECT_EQ(Utf8(focused.GetText()), "ab");
    focused.SetValueFromText(u"\U0001F600");
    EXPECT_EQ(focused.SetCaretPosition(1), 1);
    Key(focused, kEnd);
    Key(focused, kBackspace);
    EXPECT_TRUE(focused.GetText().IsEmpty());
}

TEST_F(TextBoxTest, TypingPastTheEdgeKeepsTheCaretInView) {
    LTextBox& focused = Focused(WString());
    for (int count = 0; count < 40; ++count)
        Key(focused, u'm');
    const RectT<double> area = focused.GetTextArea();
    const double caret = focused.GetCaretRect().x - focused.GetScrollOffset().x;
    EXPECT_GT(focused.GetScrollOffset().x, 0);
    EXPECT_GE(caret, area.x);
    EXPECT_LE(caret + 1, area.x + area.width);
    Key(focused, kHome);
    EXPECT_EQ(focused.GetScrollOffset().x, 0);
    Key(focused, kEnd);
    EXPECT_GT(focused.GetScrollOffset().x, 0);
    // Losing the focus scrolls back, and the services hear of the text input both ways.
    harness.services.TakeCalls();
    EXPECT_EQ(Get(u"other").SetFocus(true), S_OK);
    const std::vector<std::string> calls = harness.services.TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTextInputFocus(false)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTextInputFocus(true)"), calls.end());
    EXPECT_EQ(focused.GetScrollOffset().x, 0);
    EXPECT_EQ(focused.GetScrollOffset().y, 0);
}

TEST_F(TextBoxTest, MouseClicksDragsAndWordSelection) {
    LTextBox& focused = Focused(u"two  words");
    const RectT<double> second = focused.GetCharRect(1);
    const double centre = second.x + second.width / 2;
    EXPECT_EQ(focused.GetCharIndexAtPoint({centre, 5}), 2);
    harness.Press(InRoot(focused, focused.GetCharRect(1).x + 1, 8));
    harness.Release(InRoot(focused, focused.GetCharRect(1).x + 1, 8));
    EXPECT_EQ(focused.GetCaretPosition(), 1);
    harness.Press(InRoot(focused, focused.GetCharRect(8).x + 1, 8), ControlHarness::kLeft,
                  ControlHarness::kShift);
    harness.Release(InRoot(focused, focused.GetCharRect(8).x + 1, 8), ControlHarness::kLeft,
                    ControlHarness::kShift);
    EXPECT_EQ(focused.GetSelectionStart(), 1);
    EXPECT_EQ(focused.GetSelectionLength(), 7);
    // A drag selects.
    harness.Press(InRoot(focused, focused.GetCharRect(0).x + 1, 8));
    harness.Move(InRoot(focused, focused.GetCharRect(3).x + 1, 8));
    harness.Move(InRoot(focused, focused.GetCharRect(6).x + 1, 8));
    harness.Release(InRoot(focused, focused.GetCharRect(6).x + 1, 8));
    EXPECT_EQ(focused.GetSelectionStart(), 0);
    EXPECT_EQ(focused.GetSelectionLength(), 6);
    // A double click selects the word without its trailing blanks.
    harness.Press(InRoot(focused, focused.GetCharRect(1).x + 1, 8));
    harness.Release(InRoot(focused, focused.GetCharRect(1).x + 1, 8));
    harness.DoubleClick(InRoot(focused, focused.GetCharRect(1).x + 1, 8));
    harness.Release(InRoot(focused, focused.GetCharRect(1).x + 1, 8));
    EXPECT_EQ(focused.GetSelectionStart(), 0);
    EXPECT_EQ(focused.GetSelectionLength(), 3);
}

TEST_F(TextBoxTest, LooksFollowFocusCueAndSelection) {
    // Unfocused and empty: the cue over the rest of the box.
    LTextBox& box = Get(u"box");
    Get(u"other").SetFocus(true);
    EXPECT_EQ(box.GetLookWeight(2), 1.0f);
    EXPECT_EQ(box.GetLookWeight(9), 1.0f);
    box.SetFocus(true);
    EXPECT_EQ(box.GetActiveLookIndex(), 3);
    EXPECT_EQ(box.GetLookWeight(9), 0.0f);
    box.SetValueFromText(u"abc");
    box.SetSelection(0, 2, 0);
    EXPECT_EQ(box.GetLookWeight(3), 1.0f);
    EXPECT_EQ(box.GetLookWeight(10), 1.0f);
    // Without a cue look, losing the focus falls through to the normal look.
    LTextBox& plain = Get(u"plain");
    EXPECT_EQ(plain.SetFocus(true), S_OK);
    EXPECT_EQ(plain.GetActiveLookIndex(), 3);
    EXPECT_EQ(box.SetFocus(true), S_OK);
    EXPECT_EQ(plain.GetActiveLookIndex(), 0);
    plain.SetEnabled(false);
    EXPECT_EQ(plain.GetActiveLookIndex(), 6);
}

TEST_F(TextBoxTest, TheCaretBlinks) {
    LTextBox& focused = Focused(u"abc");
    EXPECT_TRUE(focused.IsCaretVisible());
    harness.Idle(499);
    EXPECT_TRUE(focused.IsCaretVisible());
    harness.Idle(2);
    EXPECT_FALSE(focused.IsCaretVisible());
    harness.Idle(301);
    EXPECT_TRUE(focused.IsCaretVisible());
}

} // namespace
} // namespace OV
