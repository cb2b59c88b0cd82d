/*
 * Exercises the text box with keys, typed characters, the mouse, clipboard operations, menu
 * commands and focus changes, then compares its text, caret, selection, scroll offset and looks.
 * The tests share the window and harness from TextWindow and mostly begin with Focused(), which
 * gives them the box to act on with a known text. Recorders subscribed to a box log its
 * notifications and can judge or rewrite a text under validation. Their actions and logs refer to
 * locals, so they are unsubscribed before the test returns. Requests posted through a hot key take
 * effect once the notification centres are processed.
 */
#include "OVFramework/Controls/TextBox.h"

#include "OVFramework/Notification/NotificationNames.h"
#include "tests/Support/FakeMeasurer.h"
#include "tests/Support/Golden.h"
#include "tests/Support/PrintableString.h"
#include "tests/Support/Recorder.h"
#include "tests/Support/TextSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace OV {
namespace {

using namespace TextSkin;

class TextBoxTest : public TextWindow, public testing::Test {
protected:
    // The application binds Ctrl+C to the copy request, posted to its centre.
    void BindCtrlCToCopy() {
        // The receiver posts instead of delivering at once, so a test must call ProcessAll before
        // it looks at the clipboard. The tests that bind the key set the manager back to null when
        // they are done.
        harness.application.hotKeyManager =
            LGlobalHotKeyManager::Create(GetApplicationNotificationCenter()->GetPostingReceiver());
        // The second argument is the part of the table's keys before the dot; what follows the dot
        // is the notification to post.
        harness.application.hotKeyManager->LoadBindings(
            LStringTable::Create({{u"GHK.NID_EDIT_COPY_REQ", u"CTRL+C"}}), u"GHK");
    }
};

TEST_F(TextBoxTest, KeyMapOverTheEditingKeys) {
    // A row gives the text, caret and optional selection to start from, the key, and then the
    // expected answer and state.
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
    // Ctrl with an arrow stops at word starts: in "two  words" Right goes from 0 to 5, past both
    // blanks, and Left from 10 to 5 and then to 0. Right with 0 to 2 selected drops the selection
    // and stays at its end, 2. Shift+Delete removes the character before the caret, as Backspace
    // does, and Ctrl+Delete turns "abc" at 1 into "a". A selection takes precedence: with "b"
    // selected, Ctrl+Delete leaves "ac". Keys that change nothing can still answer 0, as Left does
    // at the start.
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
        // Set after the caret, since the selection decides where the key starts from. The last
        // argument makes its start the anchor.
        if (test.selectionStart >= 0)
            focused.SetSelection(test.selectionStart, test.selectionLength, test.selectionStart);
        const std::string context = std::string(test.text) + " key " + std::to_string(test.key);
        EXPECT_EQ(Key(focused, test.key), test.answer) << context;
        EXPECT_EQ(Printable(focused.GetText()), test.resultText) << context;
        EXPECT_EQ(focused.GetCaretPosition(), test.resultCaret) << context;
        EXPECT_EQ(focused.GetSelectionLength(), test.resultLength) << context;
        // Without a selection the start has no meaning, so the 0 in such rows is a filler that is
        // not compared.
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
    // With the digits as allow list, "x" is swallowed: the answer is 0 though nothing is inserted.
    // Tab answers 1 and so is not treated as refused input. As a deny list the same digits block
    // "7" and let "x" and "é" through.
    const Case cases[] = {{true, u'7', 0, "7"}, {true, u'x', 0, ""},   {true, u'\t', 1, ""},
                          {false, u'7', 0, ""}, {false, u'x', 0, "x"}, {false, u'\u00e9', 0, "\u00e9"}};
    for (const Case& test : cases) {
        LTextBox& focused = Focused(WString());
        focused.SetFilter(u"0123456789", test.allowList);
        EXPECT_EQ(Key(focused, test.character), test.answer);
        EXPECT_EQ(Printable(focused.GetText()), test.text);
    }
}

// The validation params of a notification; null for another's data.
LTextValidationParams* ParamsOf(const RCPtr<LNotification>& notification) {
    // The pointer is borrowed from the notification's data and adds no reference, so it must not
    // be kept beyond the notification.
    return dynamic_cast<LTextValidationParams*>(notification->GetData().Get());
}

TEST_F(TextBoxTest, ARejectedTextKeepsTextAndFocus) {
    LTextBox& focused = Focused(u"abc");
    DeliveryLog log;
    // Captured by reference below, so changing it later turns the verdict without a new
    // subscription.
    bool accept = false;
    const RCPtr<LRecorder> judge = LRecorder::Create("judge", &log);
    judge->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        if (LTextValidationParams* params = ParamsOf(notification)) {
            // The replacement is set even when the text is refused, which shows that a rejected
            // validation discards it.
            params->SetText(u"other");
            params->SetAccepted(accept);
        }
    };
    judge->Subscribe(RCPtr<LNotificationDistributor>(&focused), u"NID_TEXTBOX_VALIDATING", 0);
    judge->Subscribe(RCPtr<LNotificationDistributor>(&focused), u"NID_TEXTBOX_VALIDATED", 0);
    EXPECT_EQ(Key(focused, kEnter), 0);
    // Moving the focus away validates too, and the refusal keeps the focus where it is.
    EXPECT_NE(Get(u"other").SetFocus(true), S_OK);
    EXPECT_TRUE(focused.HasFocus());
    EXPECT_EQ(Printable(focused.GetText()), "abc");
    // One entry comes from Enter and one from the attempt to move the focus. No VALIDATED follows
    // a refusal.
    EXPECT_EQ(log, (DeliveryLog{"judge:NID_TEXTBOX_VALIDATING", "judge:NID_TEXTBOX_VALIDATING"}));
    accept = true;
    // Enter answers 1 once the text is accepted, against 0 before, and the box takes over the
    // judge's replacement.
    EXPECT_EQ(Key(focused, kEnter), 1);
    EXPECT_EQ(Printable(focused.GetText()), "other");
    judge->UnsubscribeAll();
}

TEST_F(TextBoxTest, SameTextSendsNoChangeAndTheLabelIsTheCue) {
    LTextBox& box = Get(u"box");
    EXPECT_EQ(Printable(box.GetCueText()), "Type here");
    EXPECT_TRUE(box.GetText().IsEmpty());
    harness.Listen(box, {u"NID_TEXTBOX_TEXT_CHANGE"});
    EXPECT_EQ(box.UpdateText(u"same", true), S_OK);
    // The second call finds the text unchanged and returns 1 instead of S_OK, so the two calls
    // leave a single notification.
    EXPECT_EQ(box.UpdateText(u"same", true), 1);
    EXPECT_EQ(harness.TakeNotifications(), std::vector<std::string>{"box:NID_TEXTBOX_TEXT_CHANGE"});
}

TEST_F(TextBoxTest, ARewrittenTextChangesBeforeItIsValidated) {
    LTextBox& focused = Focused(u"abc");
    DeliveryLog log;
    const RCPtr<LRecorder> rewriter = LRecorder::Create("owner", &log);
    // Rewriting just "abc" lets the second validation pass "rewritten" unchanged, and so without a
    // text change.
    rewriter->action = [](LRecorder&, const RCPtr<LNotification>& notification) {
        if (LTextValidationParams* params = ParamsOf(notification); params && params->GetText() == u"abc")
            params->SetText(u"rewritten");
    };
    for (const char16_t* id :
         {u"NID_TEXTBOX_VALIDATING", u"NID_TEXTBOX_TEXT_CHANGE", u"NID_TEXTBOX_VALIDATED"})
        rewriter->Subscribe(RCPtr<LNotificationDistributor>(&focused), id, 0);
    EXPECT_TRUE(focused.Validate()->IsAccepted());
    EXPECT_EQ(Printable(focused.GetText()), "rewritten");
    // Focusing the focused box validates it again.
    focused.SetFocus(true);
    // The first three entries belong to Validate() and the last two to the repeated focus. The
    // change comes between the two validation notices, so a listener to VALIDATED finds the new
    // text in place.
    EXPECT_EQ(log, (DeliveryLog{"owner:NID_TEXTBOX_VALIDATING", "owner:NID_TEXTBOX_TEXT_CHANGE",
                                "owner:NID_TEXTBOX_VALIDATED", "owner:NID_TEXTBOX_VALIDATING",
                                "owner:NID_TEXTBOX_VALIDATED"}));
    rewriter->UnsubscribeAll();
}

TEST_F(TextBoxTest, EditOperationsWithNothingToActOnFail) {
    LTextBox& focused = Focused(u"abc");
    // With no selection there is nothing to copy, cut or delete, and with nothing on the clipboard
    // there is nothing to paste. The query must agree with the operation itself.
    for (int32_t operation :
         {LClipboard::kCopy, LClipboard::kCut, LClipboard::kDelete, LClipboard::kPaste, 7}) {
        EXPECT_EQ(focused.PerformEdit(operation), E_FAIL) << operation;
        EXPECT_FALSE(focused.CanPerformEditOperation(operation)) << operation;
    }
    EXPECT_EQ(Printable(focused.GetText()), "abc");
}

TEST_F(TextBoxTest, CopyCutAndPasteGoThroughTheClipboard) {
    LTextBox& focused = Focused(u"hello world");
    focused.SetSelection(0, 5, 0);
    EXPECT_EQ(focused.PerformEdit(LClipboard::kCopy), S_OK);
    EXPECT_EQ(system.utf8, "hello");
    // Selects "world", which the paste replaces. The caret ends behind the inserted text, at 6 + 5
    // = 11.
    focused.SetSelection(6, 5, 6);
    EXPECT_EQ(focused.PerformEdit(LClipboard::kPaste), S_OK);
    EXPECT_EQ(Printable(focused.GetText()), "hello hello");
    EXPECT_EQ(focused.GetCaretPosition(), 11);
    EXPECT_FALSE(focused.HasSelection());
    // Six characters take the blank along, so the cut leaves "hello" without a trailing one.
    focused.SetSelection(0, 6, 0);
    EXPECT_EQ(focused.PerformEdit(LClipboard::kCut), S_OK);
    EXPECT_EQ(Printable(focused.GetText()), "hello");
    EXPECT_EQ(system.utf8, "hello ");
    // A paragraph pastes as its first line.
    system.SetByOther("first\r\nsecond\nthird", std::nullopt);
    focused.SetCaretPosition(0);
    EXPECT_EQ(focused.PerformEdit(LClipboard::kPaste), S_OK);
    EXPECT_EQ(Printable(focused.GetText()), "firsthello");
    EXPECT_EQ(focused.GetCaretPosition(), 5);
}

// After an edit that leaves no selection, Shift extends from the caret, by key and by click.
TEST_F(TextBoxTest, AfterAnEditShiftExtendsFromTheCaret) {
    LTextBox& focused = Focused(u"hello world");
    focused.SetSelection(6, 5, 6);
    system.SetByOther("X", std::nullopt);
    ASSERT_EQ(focused.PerformEdit(LClipboard::kPaste), S_OK);
    // "X" replaced "world" at 6, so caret and anchor both belong at 7. With an anchor left at 6,
    // Shift+Left would move the caret onto it and select nothing.
    EXPECT_EQ(focused.GetSelectionAnchor(), 7);
    Key(focused, kLeft | kShift);
    EXPECT_EQ(Printable(focused.GetSelectedText()), "X");
    Key(focused, u'Z');
    EXPECT_EQ(Printable(focused.GetText()), "hello Z");

    // A click with Shift after a paste at the caret.
    focused.SetCaretPosition(7);
    ASSERT_EQ(focused.PerformEdit(LClipboard::kPaste), S_OK);
    // One unit inside the character at 5, the blank, puts the click in front of it. The paste made
    // "hello ZX" with the caret at 8, so the selection runs from 5 to 8.
    const PointT<int32_t> fifth = InRoot(focused, focused.GetCharRect(5).x + 1, 8);
    harness.Press(fifth, ControlHarness::kLeft, ControlHarness::kShift);
    harness.Release(fifth, ControlHarness::kLeft, ControlHarness::kShift);
    EXPECT_EQ(Printable(focused.GetSelectedText()), " ZX");

    // A text the validation rewrote.
    DeliveryLog log;
    const RCPtr<LRecorder> rewriter = LRecorder::Create("owner", &log);
    rewriter->action = [](LRecorder&, const RCPtr<LNotification>& notification) {
        if (LTextValidationParams* params = ParamsOf(notification))
            params->SetText(params->GetText() + WString(u"!"));
    };
    rewriter->Subscribe(RCPtr<LNotificationDistributor>(&focused), u"NID_TEXTBOX_VALIDATING", 0);
    Focused(u"abc");
    EXPECT_TRUE(focused.Validate()->IsAccepted());
    rewriter->UnsubscribeAll();
    EXPECT_EQ(Printable(focused.GetText()), "abc!");
    // The rewritten text is one longer, but the caret stayed at 3, before the "!". Stepping back
    // from there selects "c".
    Key(focused, kLeft | kShift);
    EXPECT_EQ(Printable(focused.GetSelectedText()), "c");
}

// A point in the gap between two characters' boxes goes to the boundary there, never back to the start.
TEST_F(TextBoxTest, APointBetweenTwoCharactersGoesToTheirBoundary) {
    // Six units a character: each box is five wide, one unit short of the next.
    harness.application.measurementRenderer = RCPtr<LMeasurementRenderer>(new FakeMeasurer(6));
    LTextBox& focused = Focused(u"two  words");
    // Starts at 1 because each boundary needs a character on its left.
    for (int32_t index = 1; index < focused.GetTextLength(); ++index) {
        const RectT<double> left = focused.GetCharRect(index - 1);
        const RectT<double> right = focused.GetCharRect(index);
        // Checks the setup: without a gap, the point tested next would lie inside a box and the
        // case would go untested.
        ASSERT_LT(left.x + left.width, right.x) << "a gap between the boxes";
        // The point is the middle of the gap. With boxes at 0 to 5 and 6 to 11 it is 5.5, and the
        // answer must be index 1.
        EXPECT_EQ(focused.GetCharIndexAtPoint({(left.x + left.width + right.x) / 2, 5}), index) << index;
    }
}

TEST_F(TextBoxTest, ABoundCtrlCTypedIntoTheBoxCopies) {
    BindCtrlCToCopy();
    LTextBox& focused = Focused(u"hello world");
    focused.SetSelection(6, 5, 6);
    harness.Key(kDown | 0x430000 | kCtrl);
    // Windows follows the key press with the control character 3. The box must not insert it,
    // which would also replace the selected "world".
    harness.Character(u'\x03', ControlHarness::kCtrl);
    // Delivers the posted copy request; until then the clipboard is untouched.
    LNotificationCenterManager::GetInstance()->ProcessAll(false);
    EXPECT_EQ(system.utf8, "world");
    EXPECT_EQ(Printable(focused.GetText()), "hello world");
    harness.application.hotKeyManager = nullptr;
}

TEST_F(TextBoxTest, TheContextMenuFollowsWhatCanBeDone) {
    LTextBox& focused = Focused(u"abc");
    const RCPtr<LMenuDescriptor> menu = focused.GetContextMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->GetItemCount(), 4u);
    // Asks the box for the state of the four items in turn and writes them as text, "+" for
    // enabled and "-" for disabled, so that one comparison covers the whole menu.
    const auto states = [&] {
        std::string enabled;
        for (uint32_t index = 0; index < 4; ++index) {
            // A fresh structure for each item, filled from the menu first and then passed to the
            // box, which sets what depends on its state.
            LMenuItemInfo information;
            menu->GetItemInfo(index, information);
            EXPECT_EQ(focused.GetMenuItemState(menu.Get(), static_cast<int32_t>(index),
                                               menu->GetItem(index)->GetIdentifier(), information),
                      0);
            enabled += Printable(information.text) + (information.enabled ? "+ " : "- ");
        }
        return enabled;
    };
    EXPECT_EQ(states(), "Cut- Copy- Paste- Delete- ");
    focused.SetSelection(0, 2, 0);
    EXPECT_EQ(states(), "Cut+ Copy+ Paste- Delete+ ");
    // Puts text on the clipboard, the one thing Paste was still waiting for. The selection stays,
    // so the other three remain enabled.
    focused.PerformEdit(LClipboard::kCopy);
    EXPECT_EQ(states(), "Cut+ Copy+ Paste+ Delete+ ");
}

// The context menu delivers its commands to the box, as a popup menu does to its owner. Delete, which no
// key binds, deletes the selection; a bound command travels on as its key's command.
TEST_F(TextBoxTest, TheContextMenusCommandsEditTheBox) {
    BindCtrlCToCopy();
    LTextBox& focused = Focused(u"hello world");
    // The menu ties its commands to the keys bound now.
    focused.SetContextMenu(focused.GetContextMenu());
    const RCPtr<LMenuDescriptor> menu = focused.GetContextMenu();
    // Sends the command straight to the box with the menu and the item's position as data. The
    // index must match the command: Copy is item 1 and Delete item 3.
    const auto choose = [&](const char16_t* command, int32_t index) {
        LControl::SendNotificationTo(RCPtr<LNotificationReceiver>(&focused), command,
                                     RCPtr<LRefCountedObject>(new LMenuActivationParam(menu, index)));
    };
    focused.SetSelection(0, 6, 0);
    choose(u"NID_EDIT_COPY_REQ", 1);
    EXPECT_FALSE(system.utf8) << "posted, not yet processed";
    LNotificationCenterManager::GetInstance()->ProcessAll(false);
    EXPECT_EQ(system.utf8, "hello ");
    // The selection of "hello " outlasted the copy. Delete has no key bound and acts at once, with
    // no processing in between.
    choose(u"NID_EDIT_DELETE_REQ", 3);
    EXPECT_EQ(Printable(focused.GetText()), "world");
    EXPECT_FALSE(focused.HasSelection());
    // Nothing selected: nothing to delete.
    choose(u"NID_EDIT_DELETE_REQ", 3);
    EXPECT_EQ(Printable(focused.GetText()), "world");
    harness.application.hotKeyManager = nullptr;
}

TEST_F(TextBoxTest, SurrogatePairsStepAndDeleteWhole) {
    LTextBox& focused = Focused(WString());
    // The middle two units form one character, U+1F600, and arrive as separate key calls, as
    // Windows sends them.
    for (char16_t unit : {u'a', char16_t(0xD83D), char16_t(0xDE00), u'b'})
        EXPECT_EQ(Key(focused, unit), 0);
    EXPECT_EQ(focused.GetText(), WString(u"a\U0001F600b"));
    // Positions count UTF-16 units: one for "a", two for the pair and one for "b". Two steps left
    // therefore go from 4 to 3 and then to 1.
    EXPECT_EQ(focused.GetCaretPosition(), 4);
    Key(focused, kLeft);
    Key(focused, kLeft);
    EXPECT_EQ(focused.GetCaretPosition(), 1);
    Key(focused, kRight | kShift);
    EXPECT_EQ(focused.GetSelectionLength(), 2);
    Key(focused, kDelete);
    EXPECT_EQ(Printable(focused.GetText()), "ab");
    // A lone low surrogate is dropped.
    Key(focused, 0xDE00);
    EXPECT_EQ(Printable(focused.GetText()), "ab");
    focused.SetValueFromText(u"\U0001F600");
    // Position 1 lies between the halves of the pair. Going to the end and pressing Backspace must
    // still remove both.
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
    // The caret's rectangle is in the coordinates of the unscrolled text, so the offset is taken
    // off to get its place in the view.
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
    // Holds just the calls made by the focus change, since the earlier ones were taken before it.
    // Their order is not checked.
    const std::vector<std::string> calls = harness.services.TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTextInputFocus(false)"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTextInputFocus(true)"), calls.end());
    EXPECT_EQ(focused.GetScrollOffset().x, 0);
    EXPECT_EQ(focused.GetScrollOffset().y, 0);
}

TEST_F(TextBoxTest, MouseClicksDragsAndWordSelection) {
    LTextBox& focused = Focused(u"two  words");
    const RectT<double> second = focused.GetCharRect(1);
    // The middle of a character already counts as its right half, so the point at character 1
    // gives the boundary after it, 2.
    EXPECT_EQ(focused.GetCharIndexAtPoint({second.x + second.width / 2, 5}), 2);
    // Just inside the character at the index.
    const auto at = [&](int32_t index) {
        return InRoot(focused, focused.GetCharRect(index).x + 1, 8);
    };
    const auto click = [&](int32_t index, int32_t modifiers) {
        harness.Press(at(index), ControlHarness::kLeft, modifiers);
        harness.Release(at(index), ControlHarness::kLeft, modifiers);
    };
    click(1, 0);
    EXPECT_EQ(focused.GetCaretPosition(), 1);
    // Extends from the caret at 1 to 8, hence a length of 7.
    click(8, ControlHarness::kShift);
    EXPECT_EQ(focused.GetSelectionStart(), 1);
    EXPECT_EQ(focused.GetSelectionLength(), 7);
    // A drag selects.
    harness.Press(at(0));
    harness.Move(at(3));
    harness.Move(at(6));
    harness.Release(at(6));
    EXPECT_EQ(focused.GetSelectionStart(), 0);
    EXPECT_EQ(focused.GetSelectionLength(), 6);
    // A double click, and a Ctrl click, select the word without its trailing blanks.
    click(1, 0);
    // Stands for the second press of the pair; the plain click before it was the first.
    harness.DoubleClick(at(1));
    harness.Release(at(1));
    EXPECT_EQ(focused.GetSelectionStart(), 0);
    EXPECT_EQ(focused.GetSelectionLength(), 3);
    // Drops the word selected before, so the next selection comes from the Ctrl click.
    click(6, 0);
    click(6, ControlHarness::kCtrl);
    EXPECT_EQ(focused.GetSelectionStart(), 5);
    EXPECT_EQ(focused.GetSelectionLength(), 5);
}

TEST_F(TextBoxTest, ADragSelectsAlsoWhileTheViewScrollsAndHoveringShowsTheIBeam) {
    LTextBox& focused = Focused(u"a text much longer than the box is wide, to drag along");
    // Begins with the view at the start of the text, so that a scroll offset after the move is the
    // drag's doing.
    focused.SetCaretPosition(0);
    harness.Press(InRoot(focused, 4, 8));
    harness.Move(InRoot(focused, 200, 8));
    // The caret went to the edge, and the box scrolled just enough to show it.
    const int32_t atEdge = focused.GetSelectionLength();
    EXPECT_GT(atEdge, 0);
    EXPECT_GT(focused.GetScrollOffset().x, 0);
    // Scrolls on with the button held and the pointer still. Later text is now under the pointer,
    // and the selection must grow to it.
    focused.SetScrollOffset({focused.GetScrollOffset().x + 30, 0});
    EXPECT_GT(focused.GetSelectionLength(), atEdge);
    harness.Release(InRoot(focused, 200, 8));
    EXPECT_EQ(focused.GetSelectionStart(), 0);
    // The selection starts at 0, so its length equals the caret's position: the caret is the end
    // that moves.
    EXPECT_EQ(focused.GetSelectionLength(), focused.GetCaretPosition());
    harness.Move(InRoot(Get(u"other"), 20, 8));
    EXPECT_EQ(harness.application.cursorsAsked.back(), kCursorIBeam);
}

TEST_F(TextBoxTest, LooksFollowFocusCueAndSelection) {
    // Unfocused and empty: the cue over the rest of the box.
    LTextBox& box = Get(u"box");
    Get(u"other").SetFocus(true);
    // Two looks carry full weight at once, because one is laid over the other.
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
    // Disabling changes the look at once, without any move of the focus.
    EXPECT_EQ(plain.GetActiveLookIndex(), 6);
}

// The boxes in their looks: the cue of an empty box, a disabled one, a focused one scrolled to its caret with
// a selection, a numeric up-down; then a box under the pointer.
TEST_F(TextBoxTest, PicturesOfTheLooks) {
    Get(u"plain").SetValueFromText(u"Disabled text");
    Get(u"plain").SetEnabled(false);
    auto& number = dynamic_cast<LNumericUpDown&>(harness.Find(u"number"));
    number.SetValueRange(0, 127, 0);
    // SetValue takes a normalized value, so 42 is converted first. The range must be set before
    // that, since the conversion depends on it.
    number.SetValue(number.ValueToNormalized(42));
    LTextBox& focused = Focused(WString());
    for (const char16_t* unit = u"The quick brown fox jumps over the dog"; *unit; ++unit)
        harness.Character(*unit);
    // Selects the last three characters, "dog", with the caret at their front.
    for (int step = 0; step < 3; ++step)
        harness.Key(kLeft | kShift);
    // The focused box is "box" itself: "other" holds the cue.
    ASSERT_TRUE(focused.GetScrollOffset().x > 0);
    harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(harness.Find(u"window")), "text_box_looks",
                                           {8, 0.005}));
    // Moves the pointer over the number box, which has to be painted again before its picture
    // shows the change.
    harness.Move(InRoot(number, 10, 5));
    harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.PictureOf(number), "text_box_hot", {8, 0.005}));
}

TEST_F(TextBoxTest, TheCaretBlinks) {
    LTextBox& focused = Focused(u"abc");
    EXPECT_TRUE(focused.IsCaretVisible());
    // The caret is on for 500 and off for 300: still visible at 499, hidden at 501, and back at
    // 802.
    harness.Idle(499);
    EXPECT_TRUE(focused.IsCaretVisible());
    harness.Idle(2);
    EXPECT_FALSE(focused.IsCaretVisible());
    harness.Idle(301);
    EXPECT_TRUE(focused.IsCaretVisible());
    // The focus coming back shows the caret at once.
    Get(u"other").SetFocus(true);
    EXPECT_FALSE(focused.IsCaretVisible());
    focused.SetFocus(true);
    EXPECT_TRUE(focused.IsCaretVisible());
    // The regained focus starts a new period. Had the old one run on from 800, the time would now
    // be 1301, past its 500, and the caret hidden.
    harness.Idle(499);
    EXPECT_TRUE(focused.IsCaretVisible());
}

} // namespace
} // namespace OV
