#pragma once

#include "OVFramework/Controls/ScrollView.h"
#include "OVFramework/Notification/NotificationHandler.h"
#include "OVFramework/Notification/TextValidationParams.h"

#include <cstdint>

namespace OV {

// The single-line editable text field ("Framework.TextBox"): caret, selection, keyboard and mouse editing,
// the clipboard's edit operations with a context menu, a character filter, a cue text ("LABEL") shown
// while the box is empty and unfocused, and a validation step through which the owner accepts, rejects or
// rewrites the text. The text is the control's own text; it scrolls sideways to keep the caret shown.
// Indices count UTF-16 units, but no caret, selection edge or deletion falls inside a surrogate pair.
// Looks: 0 normal, 1 hot, 3 focused, 4 focused and hot, 6 disabled, 2 with 9 the cue over the rest, 10
// the selection (11 while hot).
class LTextBox : public LScrollView {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LTextBox>(out, parent, descriptor);
    }

    LTextBox(const RCPtr<LControl>& parent, const WString& name) : LScrollView(parent, name) {}

    // Replaces the whole text, caret at 0.
    OVRESULT SetValueFromText(const WString& text) override;
    PointT<double> SetScrollOffset(const PointT<double>& offset) override;
    bool CanPerformEdit() const override { return true; }
    // Delete, cut, copy: a selection exists; paste: the clipboard holds text.
    bool CanPerformEditOperation(int32_t operation) const override;
    // E_FAIL for an unknown operation or when there is nothing to act on.
    OVRESULT PerformEdit(int32_t operation) override;
    // Focusing the focused box validates it first.
    OVRESULT SetFocus(bool forward) override;
    bool CanLoseFocus() override;
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    // Installs the context menu of the four edit commands. A command that no key binds goes from the menu
    // straight to the clipboard service, as a bound one goes through its key's command.
    OVRESULT OnRootWindowChanged() override;
    int32_t GetMenuItemState(const LMenuDescriptor* menu, int32_t index, const WString& identifier,
                             LMenuItemInfo& information) override;
    // "LABEL" becomes the cue text, never the content.
    OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) override;
    OVRESULT OnLeftButtonDown(const RCPtr<LMouseButtonParam>& param) override;
    OVRESULT OnMouseMoved(const RCPtr<LPointWithModifiersParam>& param) override;
    // A double click or a Ctrl click selects the word under the caret without its trailing blanks.
    OVRESULT OnBeforeLeftClick(const RCPtr<LMouseButtonParam>& param) override;
    // 0 handled, 1 for the key to travel on.
    int32_t OnKey(const RCPtr<LKeyParam>& key) override;
    // Blinks the caret: shown 0.5 s, hidden 0.3 s.
    OVRESULT OnIdle() override;
    // The caret, under the text.
    OVRESULT DrawUnderChildren(LRenderer& renderer) override;
    OVRESULT Initialize() override;
    const WString& GetToolTipText() const override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

    // The one path by which the text changes: 0 changed, 1 equal already.
    OVRESULT UpdateText(const WString& text, bool resetCaret);
    // E_INVALIDARG outside 0..length; 1 when nothing moved; 0 after a move. An index inside a surrogate
    // pair moves to the pair's start.
    OVRESULT SetCaretPosition(int32_t index, bool force = false);
    void SetSelection(int32_t start, int32_t count, int32_t anchor);
    // (0, -1) selects everything, a first index of -1 clears; other indices outside the text change nothing.
    void SelectRange(int32_t first, int32_t last);
    void ExtendSelectionTo(int32_t index);
    void ClearSelection();
    // A high surrogate waits for its low one; a lone surrogate is dropped.
    void InsertCharacter(char16_t character);
    void DeleteRange(int32_t start, int32_t count);
    void DeleteSelection();
    // E_FAIL without a selection, else UpdateText's result.
    OVRESULT ReplaceSelection(const WString& text);
    // Sends "NID_TEXTBOX_VALIDATING", takes a rewritten text and, when still accepted, sends
    // "NID_TEXTBOX_VALIDATED".
    RCPtr<LTextValidationParams> Validate();

    int32_t GetTextLength() const { return GetText().GetLength(); }
    // Content coordinates; an empty rectangle for an index outside 0..length.
    RectT<double> GetCharRect(int32_t index) const;
    RectT<double> GetRangeRect(int32_t first, int32_t last) const;
    // The point in control coordinates.
    int32_t GetCharIndexAtPoint(const PointT<double>& point) const;
    RectT<double> GetTextArea() const;
    int32_t FindNextWordStart() const;
    int32_t FindPreviousWordStart() const;
    void UpdateCaretRect();
    void UpdateLooks();
    const WString& GetCueText() const { return m_cueText; }

    void SetFilter(const WString& filter, bool allowList) {
        m_filter = filter;
        m_filterAllows = allowList;
    }
    const WString& GetFilter() const { return m_filter; }
    int32_t GetCaretPosition() const { return m_caret; }
    int32_t GetSelectionStart() const { return m_selectionStart; }
    int32_t GetSelectionLength() const { return m_selectionLength; }
    int32_t GetSelectionAnchor() const { return m_anchor; }
    bool HasSelection() const { return m_selectionLength > 0; }
    WString GetSelectedText() const;
    const RectT<double>& GetCaretRect() const { return m_caretRect; }
    bool IsCaretVisible() const { return m_caretVisible; }

    // Whether the character is typed in any layout: classed by code point, whatever the user's locale.
    static bool IsPrintable(char32_t character);
    static bool IsSeparator(char32_t character);

protected:
    ~LTextBox() override = default;

    // A new size moves the text area: the caret and the cue's and selection's regions follow.
    OVRESULT OnVisibleAreaChanged() override;

private:
    int OnEditCommand(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int32_t OnCharacter(char16_t character);
    int32_t OnVirtualKey(const KeyCode& key);
    bool PassesFilter(char32_t character) const;
    // The start of the character before (after) the index, whole pairs counted as one.
    int32_t PreviousIndex(int32_t index) const;
    int32_t NextIndex(int32_t index) const;
    // The index moved off the low half of a pair onto the pair's start.
    int32_t CharacterStart(int32_t index) const;
    // Width of the text's first count units in the box's font.
    double MeasurePrefix(int32_t count) const;
    // The box scrolls sideways just enough to show the caret.
    void ScrollToCaret();
    void InsertText(const WString& text);

    RCPtr<LNotificationHandler<LTextBox>> m_textHandler;
    WString m_filter;
    bool m_filterAllows = true;
    WString m_cueText;
    int32_t m_caret = 0;
    int32_t m_selectionStart = 0;
    int32_t m_selectionLength = 0;
    int32_t m_anchor = 0;
    RectT<double> m_caretRect;
    bool m_scrollGuard = false;
    bool m_caretVisible = true;
    double m_nextBlink = 0;
    char16_t m_pendingHighSurrogate = 0;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LTextBox);
