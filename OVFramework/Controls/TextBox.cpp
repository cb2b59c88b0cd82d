/*
 * Runs a single-line edit field on top of a scroll view. Keys enter at OnKey and mouse input at
 * the button and move methods; edits build a new string and hand it to UpdateText, which stores
 * it, drops the selection and notifies, after which the caller places the caret. SetCaretPosition
 * then rebuilds the caret rectangle, scrolls to it and picks the looks again, in that order.
 * Caret, anchor and selection are UTF-16 indices that are rounded down to the start of a surrogate
 * pair.
 */
#include "OVFramework/Controls/TextBox.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/HandlerChain.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"
#include "Platform/Window/VirtualKeys.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cwctype>
#include <locale.h>
#include <string>

namespace OV {

namespace {

constexpr int32_t kTextBoxNormalLook = 0;
constexpr int32_t kHotLook = 1;
// Drawn around the cue text: UpdateLooks gives kCueLook the rectangle of the text and this look
// the rest of the box.
constexpr int32_t kCueBaseLook = 2;
constexpr int32_t kTextBoxFocusedLook = 3;
constexpr int32_t kFocusedHotLook = 4;
constexpr int32_t kTextBoxDisabledLook = 6;
constexpr int32_t kCueLook = 9;
// The two selection looks cover only the selected stretch; the normal or focused look under them
// fills the complement. The hot one is taken while the pointer hovers or drags.
constexpr int32_t kSelectionLook = 10;
constexpr int32_t kSelectionHotLook = 11;

// The two phases of the caret's blink: 0.5 s shown and 0.3 s hidden, a cycle of at least 0.8 s,
// since the phase changes only in an idle pass.
constexpr double kShownSeconds = 0.5;
constexpr double kHiddenSeconds = 0.3;
constexpr double kExtentLimit = 4503599627370496.0; // 2^52
constexpr double kCharSizeLimit = 8388608.0;        // 2^23

// The context menu's items, in menu order.
struct EditCommand {
    // The key of the caption in the framework's string table, while id is the name of the
    // notification that the chosen item sends.
    const char16_t* label;
    const char16_t* id;
    int32_t operation;
};
constexpr EditCommand kEditCommands[] = {{u"EDIT_CUT", u"NID_EDIT_CUT_REQ", LClipboard::kCut},
                                         {u"EDIT_COPY", u"NID_EDIT_COPY_REQ", LClipboard::kCopy},
                                         {u"EDIT_PASTE", u"NID_EDIT_PASTE_REQ", LClipboard::kPaste},
                                         {u"EDIT_DELETE", u"NID_EDIT_DELETE_REQ", LClipboard::kDelete}};

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point at the index, a pair read as one.
char32_t CodePointAt(const WString& text, int32_t index) {
    const char16_t unit = text.GetBuffer()[index];
    // Joins a pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A half without its
    // partner is returned as it is. The index must lie inside the text.
    if (IsHighSurrogate(unit) && index + 1 < text.GetLength() && IsLowSurrogate(text.GetBuffer()[index + 1]))
        return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
               (text.GetBuffer()[index + 1] - 0xDC00);
    return unit;
}

// The C.UTF-8 classes, built into glibc: the user's locale does not decide what can be typed.
locale_t CodePointLocale() {
    // Created once, at first use, and kept for the life of the process. If newlocale fails it
    // stays null, and then no character counts as printable or as a separator.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

WString Substring(const WString& text, int32_t start, int32_t count) {
    return count <= 0 ? WString() : text.Mid(start, count);
}

// The text up to its first line break: a single line takes no paragraph.
WString FirstLine(const WString& text) {
    const std::u16string_view view = text.GetView();
    // Either character ends the line, so "ab\r\ncd" gives "ab", and a text that starts with a
    // break gives an empty string.
    const size_t end = view.find_first_of(u"\r\n");
    return end == std::u16string_view::npos ? text : text.Left(static_cast<int32_t>(end));
}

} // namespace

bool LTextBox::IsPrintable(char32_t character) {
    const locale_t locale = CodePointLocale();
    return locale && iswprint_l(static_cast<wint_t>(character), locale);
}

bool LTextBox::IsSeparator(char32_t character) {
    const locale_t locale = CodePointLocale();
    return locale && (iswspace_l(static_cast<wint_t>(character), locale) ||
                      iswblank_l(static_cast<wint_t>(character), locale));
}

OVRESULT LTextBox::Initialize() {
    const OVRESULT result = LScrollView::Initialize();
    if (Failed(result))
        return result;
    SetLooksScrollWithContent(true);
    UpdateCaretRect();
    return result;
}

// The caret rectangle depends on the text area and the look regions on both the area and the
// scroll offset, so both are worked out again when the visible part changes.
OVRESULT LTextBox::OnVisibleAreaChanged() {
    UpdateCaretRect();
    UpdateLooks();
    return S_OK;
}

OVRESULT LTextBox::SetValueFromText(const WString& text) {
    return UpdateText(text, true);
}

// Returns 1, not S_OK, when SetText reports no change; the selection and caret are then untouched
// and nothing is sent. Callers compare with S_OK to decide whether to move the caret. With
// resetCaret false, the old index is kept if it still fits and otherwise moved to the end.
OVRESULT LTextBox::UpdateText(const WString& text, bool resetCaret) {
    if (!SetText(text, true))
        return 1;
    int32_t width = 0, height = 0;
    if (const RCPtr<LLook>& look = GetLook(kTextBoxNormalLook); look && look->GetLabel())
        look->GetLabel()->GetTextExtent(width, height);
    // The measured size of the label becomes the scrollable extent. It must be set before the
    // caret is placed below, because that scrolls to the caret.
    SetClientExtent(std::clamp<double>(width, -kExtentLimit, kExtentLimit),
                    std::clamp<double>(height, -kExtentLimit, kExtentLimit));
    ClearSelection();
    if (resetCaret)
        SetCaretPosition(0, true);
    else if (m_caret > GetTextLength())
        SetCaretPosition(GetTextLength(), true);
    if (!m_cueText.IsEmpty() && GetLook(kCueLook) && GetLookCount() > kCueLook) {
        GetLook(kCueLook)->SetText(m_cueText);
        UpdateLooks();
    }
    // Sent before the callers here place their final caret, so a listener may still read the
    // earlier position and may itself change the text.
    SendNotification(NID_TEXTBOX_TEXT_CHANGE);
    return S_OK;
}

// Caret and geometry.

int32_t LTextBox::CharacterStart(int32_t index) const {
    // Moves only from the second half of a pair to its first. With the units "a", D83D, DE00, "b",
    // index 2 becomes 1, and the other indices stay. PreviousIndex(3) therefore gives 1, and
    // NextIndex(1) gives 3.
    const WString& text = GetText();
    if (index > 0 && index < text.GetLength() && IsLowSurrogate(text.GetBuffer()[index]) &&
        IsHighSurrogate(text.GetBuffer()[index - 1]))
        return index - 1;
    return index;
}

int32_t LTextBox::PreviousIndex(int32_t index) const {
    return index <= 0 ? 0 : CharacterStart(index - 1);
}

int32_t LTextBox::NextIndex(int32_t index) const {
    const int32_t length = GetTextLength();
    if (index >= length)
        return length;
    return CodePointAt(GetText(), index) > 0xFFFF ? index + 2 : index + 1;
}

// Returns E_INVALIDARG outside 0 to the text length and 1 when the caret is already there. Callers
// force the update when the text or the selection has changed, since the same index can then need
// a new rectangle and new looks.
OVRESULT LTextBox::SetCaretPosition(int32_t index, bool force) {
    if (index < 0 || index > GetTextLength())
        return E_INVALIDARG;
    index = CharacterStart(index);
    if (index == m_caret && !force) {
        if (!HasSelection())
            m_anchor = m_caret;
        return 1;
    }
    m_caret = index;
    if (!HasSelection())
        m_anchor = m_caret;
    // The order matters: ScrollToCaret reads the rectangle computed here, and UpdateLooks
    // subtracts the scroll offset that ScrollToCaret may change.
    UpdateCaretRect();
    ScrollToCaret();
    UpdateLooks();
    m_caretVisible = true;
    // Restarts the blink with a full shown phase, so the caret stays visible while it is being
    // moved.
    m_nextBlink = GetApplicationServices().GetElapsedSeconds() + kShownSeconds;
    InvalidateRect({0, 0, GetRect().width, GetRect().height}, true);
    return S_OK;
}

double LTextBox::MeasurePrefix(int32_t count) const {
    const RCPtr<LMeasurementRenderer> measurer = GetApplicationServices().GetMeasurementRenderer();
    if (count <= 0 || !measurer || !GetFont())
        return 0;
    // Measures the whole prefix in one go instead of adding up single characters. Without a
    // renderer or a font each prefix is 0 wide.
    return measurer->MeasureText(GetText().Left(count), GetFont()).width;
}

// The rectangle of the normal look's label, without the scroll offset; the client rectangle serves
// as a fallback when there is no label. Content positions have to be shifted by the scroll offset
// before they are compared with it.
RectT<double> LTextBox::GetTextArea() const {
    const RCPtr<LLook>& look = GetLook(kTextBoxNormalLook);
    if (!look || !look->GetLabel())
        return GetClientRect(kTextBoxNormalLook);
    const PointT<int32_t>& origin = look->GetLabelOrigin();
    return {static_cast<double>(origin.x), static_cast<double>(origin.y),
            static_cast<double>(look->GetLabel()->GetWidth()),
            static_cast<double>(look->GetLabel()->GetHeight())};
}

void LTextBox::UpdateCaretRect() {
    RectT<double> area = GetTextArea();
    if (const RCPtr<LLook>& look = GetLook(kTextBoxNormalLook);
        look && look->GetLabel() && look->GetLabel()->Layout() > 0) {
        // GetLineRect(0) is asked for only when Layout reports at least one line. The line's own
        // offset inside the label moves the caret along with the text.
        const RectT<float> line = look->GetLabel()->GetLineRect(0);
        area.x += line.x;
        area.y += line.y;
    }
    const double lineHeight = GetFont() ? GetFont()->GetLineHeight() : 0;
    // The caret is one pixel wide and stands in the pixel just before its character, hence the 1.0
    // taken off. The rectangle is in content coordinates; drawing subtracts the scroll offset.
    m_caretRect = {area.x + MeasurePrefix(m_caret) - 1.0, area.y, 1.0, lineHeight};
}

void LTextBox::ScrollToCaret() {
    const RectT<double> area = GetTextArea();
    const PointT<double>& offset = GetScrollOffset();
    double x = offset.x;
    const double caretLeft = m_caretRect.x;
    const double caretRight = m_caretRect.x + m_caretRect.width;
    // With an area from 0 to 100 and a caret from 129 to 130, an offset of 0 becomes 30, which
    // puts the caret against the right edge. The left edge is tested second, so it wins if the
    // area is too narrow for both.
    if (caretRight - x > area.x + area.width)
        x = caretRight - (area.x + area.width);
    if (caretLeft - x < area.x)
        x = caretLeft - area.x;
    // At index 0 the caret lies one pixel left of the area, which would ask for an offset of -1;
    // this keeps it at 0.
    x = std::max(0.0, x);
    if (x != offset.x)
        SetScrollOffset({x, offset.y});
}

// Accepts the text length as an index, for the position after the last character; nothing is
// measured there, so the width comes out as -1 and the height as 0. An index outside that range
// gives an empty rectangle.
RectT<double> LTextBox::GetCharRect(int32_t index) const {
    const int32_t length = GetTextLength();
    if (index < 0 || index > length)
        return {};
    RectT<double> area = GetTextArea();
    const RCPtr<LMeasurementRenderer> measurer = GetApplicationServices().GetMeasurementRenderer();
    RectT<float> size;
    if (index < length && measurer && GetFont())
        size = measurer->MeasureText(GetText().Mid(index, NextIndex(index) - index), GetFont());
    // The box ends one pixel short of the next character, which leaves a small gap between
    // neighbours. GetCharIndexAtPoint has to cope with points in that gap.
    return {area.x + MeasurePrefix(index), area.y,
            std::clamp<double>(size.width - 1.0, -kCharSizeLimit, kCharSizeLimit),
            std::clamp<double>(size.height, -kCharSizeLimit, kCharSizeLimit)};
}

// Both ends are inclusive and may come in either order. The result runs from the left edge of the
// lower character to the right edge of the higher one.
RectT<double> LTextBox::GetRangeRect(int32_t first, int32_t last) const {
    const int32_t length = GetTextLength();
    if (first < 0 || last < 0 || first > length || last > length)
        return {};
    const RectT<double> low = GetCharRect(std::min(first, last));
    const RectT<double> high = GetCharRect(std::max(first, last));
    return {low.x, low.y, high.x + high.width - low.x, std::max(low.height, high.height)};
}

int32_t LTextBox::GetCharIndexAtPoint(const PointT<double>& point) const {
    const RectT<double> area = GetTextArea();
    // The point is clamped to the visible area first and then moved into content coordinates: x =
    // 250 in an area from 0 to 100 with an offset of 30 becomes 130.
    const double x = std::clamp(point.x, area.x, area.x + area.width) + GetScrollOffset().x;
    const int32_t length = GetTextLength();
    if (length == 0)
        return 0;
    // Binary search over the character boxes. With three characters 10 wide the boxes are 0 to 9,
    // 10 to 19 and 20 to 29; x = 19.5 is right of box 1, so low becomes 2, then left of box 2, so
    // high becomes 1, and the answer is 2. Inside a box, the left half gives the index of the
    // character and the right half the next one.
    int32_t low = 0, high = length - 1;
    while (low <= high) {
        // Rounding down to a pair's start cannot pass low, because low is 0 or came from
        // NextIndex. Both branches move past middle, so the loop ends.
        const int32_t middle = CharacterStart(low + (high - low) / 2);
        const RectT<double> rect = GetCharRect(middle);
        const double right = rect.x + rect.width;
        if (x > right)
            low = NextIndex(middle);
        else if (x < rect.x)
            high = middle - 1;
        else
            return x < rect.x + rect.width / 2 ? middle : NextIndex(middle);
    }
    // Between two characters' boxes: the boundary there, the start of the character right of the point.
    return std::min(low, length);
}

int32_t LTextBox::FindNextWordStart() const {
    const WString& text = GetText();
    const int32_t length = text.GetLength();
    // Three passes: separators at the caret, the word, then the separators after it. In "foo  bar"
    // the caret goes from 0 over 3 to 5; in the last word it stops at the text's end.
    int32_t index = m_caret;
    while (index < length && IsSeparator(CodePointAt(text, index)))
        index = NextIndex(index);
    while (index < length && !IsSeparator(CodePointAt(text, index)))
        index = NextIndex(index);
    while (index < length && IsSeparator(CodePointAt(text, index)))
        index = NextIndex(index);
    return index;
}

int32_t LTextBox::FindPreviousWordStart() const {
    const WString& text = GetText();
    // Looks at the character before the index, so from 4 in "foo bar" it first passes the space
    // and then the word, and ends at 0.
    int32_t index = m_caret;
    while (index > 0 && IsSeparator(CodePointAt(text, PreviousIndex(index))))
        index = PreviousIndex(index);
    while (index > 0 && !IsSeparator(CodePointAt(text, PreviousIndex(index))))
        index = PreviousIndex(index);
    return index;
}

// Selection.

WString LTextBox::GetSelectedText() const {
    return Substring(GetText(), m_selectionStart, m_selectionLength);
}

void LTextBox::SetSelection(int32_t start, int32_t count, int32_t anchor) {
    if (count > 0) {
        // SelectRange takes an inclusive last index, hence the -1. It also sets the anchor to the
        // start, so the caller's anchor has to be stored after it.
        SelectRange(start, start + count - 1);
    } else if (m_selectionStart != start || m_selectionLength > 0) {
        m_selectionStart = start;
        m_selectionLength = 0;
        UpdateLooks();
    }
    m_anchor = anchor;
}

void LTextBox::SelectRange(int32_t first, int32_t last) {
    const int32_t length = GetTextLength();
    // The pair 0 and -1 means the whole text. In an empty text last stays -1 and the range is
    // refused below. A first index of -1 clears the selection; other indices outside the text
    // change nothing.
    if (first == 0 && last == -1)
        last = length - 1;
    if (first == -1) {
        ClearSelection();
        return;
    }
    if (first < 0 || last < 0 || first >= length || last >= length)
        return;
    // Both ends are widened to whole characters: in "hello" the indices 1 and 3, in either order,
    // give start 1 and end 4, which selects "ell". The caret is not moved.
    const int32_t start = CharacterStart(std::min(first, last));
    const int32_t end = NextIndex(CharacterStart(std::max(first, last)));
    if (start == m_selectionStart && end - start == m_selectionLength)
        return;
    m_selectionStart = start;
    m_selectionLength = end - start;
    m_anchor = start;
    UpdateLooks();
}

void LTextBox::ExtendSelectionTo(int32_t index) {
    index = CharacterStart(std::clamp(index, 0, GetTextLength()));
    // The anchor is the fixed end: with the anchor at 5 and an index of 2, three characters from 2
    // are selected. The fields are set before the caret moves, because SetCaretPosition pulls the
    // anchor to the caret when it finds no selection.
    m_selectionStart = std::min(m_anchor, index);
    m_selectionLength = std::abs(index - m_anchor);
    SetCaretPosition(index, true);
    UpdateLooks();
}

void LTextBox::ClearSelection() {
    const bool had = HasSelection();
    m_selectionStart = m_selectionLength = 0;
    // Without a selection the anchor is the caret, so that Shift extends from where the caret is.
    m_anchor = m_caret;
    if (had)
        UpdateLooks();
}

// Editing.

void LTextBox::InsertCharacter(char16_t character) {
    WString inserted;
    // The first half of a pair is only remembered, and the second half inserts both at once, so
    // the text never holds half a pair while one is being typed. A second half with nothing
    // pending is dropped.
    if (IsHighSurrogate(character)) {
        m_pendingHighSurrogate = character;
        return;
    }
    if (IsLowSurrogate(character)) {
        if (m_pendingHighSurrogate == 0)
            return;
        inserted = WString(m_pendingHighSurrogate) + WString(character);
    } else {
        inserted = WString(character);
    }
    m_pendingHighSurrogate = 0;
    InsertText(inserted);
}

void LTextBox::InsertText(const WString& inserted) {
    WString text = GetText();
    int32_t caret = m_caret;
    // Typing replaces the selection: in "abcd" with two characters selected from 1, an "X" first
    // gives "ad" with the caret at 1 and then "aXd" with the caret at 2.
    if (HasSelection()) {
        text = text.Left(m_selectionStart) + text.Mid(m_selectionStart + m_selectionLength);
        caret = m_selectionStart;
        m_selectionLength = 0;
    }
    text.Insert(caret, inserted);
    m_caret = caret;
    if (UpdateText(text, false) == S_OK)
        SetCaretPosition(caret + inserted.GetLength(), true);
}

void LTextBox::DeleteRange(int32_t start, int32_t count) {
    const WString& current = GetText();
    if (start < 0 || count <= 0 || start >= current.GetLength() || start + count > current.GetLength())
        return;
    const WString text = current.Left(start) + current.Mid(start + count);
    // The length is read again because a listener of the text change may have shortened the text
    // in the meantime.
    if (UpdateText(text, false) == S_OK)
        SetCaretPosition(std::min(start, GetTextLength()), true);
}

void LTextBox::DeleteSelection() {
    if (HasSelection())
        DeleteRange(m_selectionStart, m_selectionLength);
}

OVRESULT LTextBox::ReplaceSelection(const WString& inserted) {
    if (!HasSelection())
        return E_FAIL;
    const int32_t start = m_selectionStart;
    const WString text = GetText().Left(start) + inserted + GetText().Mid(start + m_selectionLength);
    const OVRESULT result = UpdateText(text, false);
    SetCaretPosition(std::min(start + inserted.GetLength(), GetTextLength()), true);
    // UpdateText returns early when SetText reports no change and then leaves the selection
    // standing, so it is cleared here for that case as well.
    ClearSelection();
    return result;
}

bool LTextBox::CanPerformEditOperation(int32_t operation) const {
    switch (operation) {
    case LClipboard::kDelete:
    case LClipboard::kCut:
    case LClipboard::kCopy:
        return HasSelection();
    case LClipboard::kPaste:
        // Paste depends on what the clipboard holds and not on the selection: only string content
        // counts.
        if (const RCPtr<LClipboard> clipboard = GetApplicationServices().GetClipboard())
            return DynamicRCPtrCast<LStringContent>(clipboard->GetContent()) != nullptr;
        return false;
    default:
        return false;
    }
}

OVRESULT LTextBox::PerformEdit(int32_t operation) {
    // Keeps the box alive while listeners of the text change run inside the edits below.
    const RCPtr<LTextBox> self(this);
    const RCPtr<LClipboard> clipboard = GetApplicationServices().GetClipboard();
    switch (operation) {
    case LClipboard::kCopy:
    case LClipboard::kCut:
        if (!HasSelection() || !clipboard)
            return E_FAIL;
        // The copy has to come before the deletion, which drops the selection that GetSelectedText
        // reads.
        clipboard->SetContent(LStringContent::Create(GetSelectedText()));
        if (operation == LClipboard::kCut)
            DeleteSelection();
        return S_OK;
    case LClipboard::kDelete:
        if (!HasSelection())
            return E_FAIL;
        DeleteSelection();
        return S_OK;
    case LClipboard::kPaste: {
        const RCPtr<LStringContent> content =
            clipboard ? DynamicRCPtrCast<LStringContent>(clipboard->GetContent()) : RCPtr<LStringContent>();
        if (!content)
            return E_FAIL;
        const WString text = FirstLine(*content);
        if (HasSelection())
            return ReplaceSelection(text);
        const int32_t caret = m_caret;
        WString updated = GetText();
        updated.Insert(caret, text);
        if (UpdateText(updated, false) != S_OK)
            return E_FAIL;
        SetCaretPosition(caret + text.GetLength(), true);
        return S_OK;
    }
    default:
        return E_FAIL;
    }
}

// Keys.

bool LTextBox::PassesFilter(char32_t character) const {
    if (m_filter.IsEmpty())
        return true;
    const std::u16string_view filter = m_filter.GetView();
    bool found = false;
    if (character > 0xFFFF) {
        // Splits the code point into its two units so that the filter can be searched for the
        // pair: 0x1F600 gives D83D and DE00.
        const char16_t pair[2] = {static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)),
                                  static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF))};
        found = filter.find(std::u16string_view(pair, 2)) != std::u16string_view::npos;
    } else {
        found = filter.find(static_cast<char16_t>(character)) != std::u16string_view::npos;
    }
    // The flag turns the filter into a list of allowed or of refused characters. With
    // "0123456789", a "5" passes when the flag is true and is refused when it is false. An empty
    // filter lets everything through.
    return found == m_filterAllows;
}

int32_t LTextBox::OnKey(const RCPtr<LKeyParam>& key) {
    if (!key)
        return 1;
    if (key->key.IsCharacterCode())
        return OnCharacter(key->key.GetCharacter());
    // Virtual keys and typed characters take separate paths: OnVirtualKey moves and deletes, and
    // only OnCharacter inserts what was typed.
    if (!key->key.IsVirtualKeyCode())
        return 0;
    return OnVirtualKey(key->key);
}

int32_t LTextBox::OnCharacter(char16_t character) {
    if (character == u'\t')
        return 1;
    if (IsHighSurrogate(character)) {
        m_pendingHighSurrogate = character;
        return 0;
    }
    char32_t codePoint = character;
    if (IsLowSurrogate(character)) {
        if (m_pendingHighSurrogate == 0)
            return 0;
        // The full code point is needed here only for the two tests below. The pending half stays
        // stored, because InsertCharacter builds the pair from it; a refused character clears it
        // so that it cannot join a later one.
        codePoint =
            0x10000 + ((static_cast<char32_t>(m_pendingHighSurrogate) - 0xD800) << 10) + (character - 0xDC00);
    }
    if (!IsPrintable(codePoint)) {
        m_pendingHighSurrogate = 0;
        return 1;
    }
    if (!PassesFilter(codePoint)) {
        m_pendingHighSurrogate = 0;
        return 0;
    }
    InsertCharacter(character);
    return 0;
}

int32_t LTextBox::OnVirtualKey(const KeyCode& key) {
    // The modifiers are compared as an exact set, so a combination such as Shift with Alt matches
    // none of the movement branches.
    const uint32_t modifiers =
        key.keyWord & (KeyCode::kCtrl | KeyCode::kShift | KeyCode::kAlt | KeyCode::kWindowsKey);
    const uint32_t code = key.GetVirtualKey();
    const bool shift = modifiers == KeyCode::kShift;
    const bool ctrl = modifiers == KeyCode::kCtrl;
    const bool ctrlShift = modifiers == (KeyCode::kCtrl | KeyCode::kShift);
    const bool plain = modifiers == 0;
    const int32_t length = GetTextLength();
    const RCPtr<LTextBox> self(this);

    if ((code == Platform::Window::VK_UP || code == Platform::Window::VK_DOWN) &&
        (plain || shift || ctrl || ctrlShift))
        return 1;
    if ((code == Platform::Window::VK_LEFT || code == Platform::Window::VK_RIGHT) && plain) {
        // The target is counted from the caret even when a selection exists, so an arrow key
        // clears the selection and still moves one character.
        const int32_t target =
            code == Platform::Window::VK_LEFT ? PreviousIndex(m_caret) : NextIndex(m_caret);
        ClearSelection();
        SetCaretPosition(target);
        return 0;
    }
    if (code == Platform::Window::VK_LEFT && shift) {
        // ExtendSelectionTo keeps the anchor, so repeated Shift+arrow presses grow or shrink the
        // selection around the same fixed end.
        if (m_caret > 0)
            ExtendSelectionTo(PreviousIndex(m_caret));
        return 0;
    }
    if (code == Platform::Window::VK_RIGHT && shift) {
        if (m_caret < length)
            ExtendSelectionTo(NextIndex(m_caret));
        return 0;
    }
    if ((code == Platform::Window::VK_LEFT || code == Platform::Window::VK_RIGHT) && ctrl) {
        const int32_t target =
            code == Platform::Window::VK_LEFT ? FindPreviousWordStart() : FindNextWordStart();
        ClearSelection();
        SetCaretPosition(target);
        return 0;
    }
    if ((code == Platform::Window::VK_LEFT || code == Platform::Window::VK_RIGHT) && ctrlShift) {
        ExtendSelectionTo(code == Platform::Window::VK_LEFT ? FindPreviousWordStart() : FindNextWordStart());
        return 0;
    }
    if ((code == Platform::Window::VK_HOME || code == Platform::Window::VK_END) && plain) {
        ClearSelection();
        SetCaretPosition(code == Platform::Window::VK_HOME ? 0 : length);
        return 0;
    }
    if ((code == Platform::Window::VK_HOME || code == Platform::Window::VK_END) && shift) {
        if (code == Platform::Window::VK_HOME ? m_caret > 0 : m_caret < length)
            ExtendSelectionTo(code == Platform::Window::VK_HOME ? 0 : length);
        return 0;
    }
    if ((code == Platform::Window::VK_BACK && plain) || (code == Platform::Window::VK_DELETE && shift)) {
        if (HasSelection())
            DeleteSelection();
        else if (m_caret > 0)
            DeleteRange(PreviousIndex(m_caret), m_caret - PreviousIndex(m_caret));
        return 0;
    }
    if (code == Platform::Window::VK_DELETE && (plain || ctrl)) {
        // A selection goes first. Without one, Ctrl deletes up to the end of the text: in "hello
        // world" with the caret at 5 the count is 11 - 5 = 6, which leaves "hello".
        if (HasSelection())
            DeleteSelection();
        else if (m_caret < length)
            DeleteRange(m_caret, (ctrl ? length : NextIndex(m_caret)) - m_caret);
        return 0;
    }
    // Return validates the text; the result is 1 if it was accepted and 0 if a listener refused
    // it.
    if (code == Platform::Window::VK_RETURN && plain)
        return Validate()->IsAccepted() ? 1 : 0;
    const bool typing =
        code == Platform::Window::VK_SPACE || (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z');
    // Nothing is inserted here, as the text itself comes as a character key. Letters, digits and
    // space answer 0 alone or with Shift, but 1 with Ctrl, Alt or the Windows key.
    if (typing)
        return (modifiers & (KeyCode::kCtrl | KeyCode::kAlt | KeyCode::kWindowsKey)) != 0 ? 1 : 0;
    return 1;
}

// Validation and focus.

RCPtr<LTextValidationParams> LTextBox::Validate() {
    const RCPtr<LTextBox> self(this);
    const RCPtr<LTextValidationParams> params = LTextValidationParams::Create(GetText());
    // Listeners answer through params, which is read right after the call: they can refuse the
    // text or put another in its place. A replaced text is stored, with its own change
    // notification, before the second notification announces the accepted result.
    SendNotification(NID_TEXTBOX_VALIDATING, params);
    if (params->IsAccepted() && params->GetText() != GetText())
        UpdateText(params->GetText(), false);
    if (params->IsAccepted())
        SendNotification(NID_TEXTBOX_VALIDATED, params);
    return params;
}

OVRESULT LTextBox::SetFocus(bool forward) {
    // Setting the focus again on a box that already has it validates the text, but the answer does
    // not stop the call.
    if (HasFocus())
        Validate();
    return LScrollView::SetFocus(forward);
}

bool LTextBox::CanLoseFocus() {
    return Validate()->IsAccepted();
}

OVRESULT LTextBox::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    // The parameter must not be null. Gaining focus, losing it and the remaining changes exclude
    // each other, so the cursor and glide steps run only when the focus did not change.
    const int32_t changed = conditions->Changed();
    const int32_t wentOn = conditions->WentOn();
    const int32_t wentOff = conditions->WentOff();
    const RCPtr<LRootWindow>& rootWindow = GetRootWindowRef();
    if (wentOn & kHasFocus) {
        if (rootWindow)
            rootWindow->NotifyTextInputFocus(true, RCPtr<LControl>(this));
        UpdateLooks();
        // The caret shows at once, whatever the blink left it at when the focus went.
        m_caretVisible = true;
        m_nextBlink = GetApplicationServices().GetElapsedSeconds() + kShownSeconds;
        InvalidateRect({0, 0, GetRect().width, GetRect().height}, true);
        BeginIdleProcessing();
    } else if (wentOff & kHasFocus) {
        if (rootWindow)
            rootWindow->NotifyTextInputFocus(false, RCPtr<LControl>(this));
        EndIdleProcessing();
        m_caretVisible = false;
        // Without focus the box shows the start of its text again; the caret index itself is kept.
        SetScrollOffset({0, 0});
        UpdateLooks();
        InvalidateRect({0, 0, GetRect().width, GetRect().height}, true);
    } else {
        if (wentOn & kHover)
            SetCursor(LoadCursorByName(kCursorIBeam));
        if (wentOff & kLeftDrag) {
            StopGlide(0);
            StopGlide(1);
        }
    }
    if ((changed & (kHover | kHasFocus | kEnabled)) || (wentOff & kLeftDrag))
        UpdateLooks();
    return S_OK;
}

OVRESULT LTextBox::OnIdle() {
    const double now = GetApplicationServices().GetElapsedSeconds();
    if (now < m_nextBlink)
        return S_OK;
    m_caretVisible = !m_caretVisible;
    // Counted from now and not from the missed time, so a late idle pass delays the blink instead
    // of causing several quick flips.
    m_nextBlink = now + (m_caretVisible ? kShownSeconds : kHiddenSeconds);
    InvalidateRect({0, 0, GetRect().width, GetRect().height}, true);
    return S_OK;
}

// Looks and drawing.

void LTextBox::UpdateLooks() {
    const int32_t looks = static_cast<int32_t>(GetLookCount());
    const auto has = [&](int32_t index) {
        return index < looks && GetLook(index);
    };
    // The cases are tried in order: disabled, cue text, selection, plain look. A disabled box
    // shows neither cue nor selection, and regions left from an earlier state are cleared first.
    if (!IsEnabled(true)) {
        ClearAllLookRegions();
        SelectLook(kTextBoxDisabledLook);
        return;
    }
    const RectT<double> area = GetTextArea();
    const bool hot = (ComputeConditions() & kHover) != 0 || m_leftDrag;
    // The cue shows only in an empty box without focus, and only if both of its looks exist and
    // its label has a line to measure.
    if (!m_hasFocus && GetText().IsEmpty() && !m_cueText.IsEmpty() && has(kCueLook) && has(kCueBaseLook) &&
        GetLook(kCueLook)->GetLabel() && GetLook(kCueLook)->GetLabel()->Layout() > 0) {
        const double width = GetLook(kCueLook)->GetLabel()->GetLineRect(0).width;
        RectRegion region;
        region.AddRect(static_cast<int32_t>(std::floor(area.x + 0.5)),
                       static_cast<int32_t>(std::floor(area.y + 0.5)),
                       static_cast<int32_t>(std::floor(area.x + width + 0.5)),
                       static_cast<int32_t>(std::floor(area.y + area.height + 0.5)));
        SetLookRegion(kCueLook, region);
        SetLookRegionToComplement(kCueBaseLook, kCueLook);
        SelectLook(kCueBaseLook);
        SetLookWeight(kCueLook, 1.0f, false);
        return;
    }
    // Without a cue look the box falls through to its normal looks.
    int32_t base = hot ? kHotLook : kTextBoxNormalLook;
    if (m_hasFocus)
        base = hot ? kFocusedHotLook : kTextBoxFocusedLook;
    const int32_t selectionLook = hot ? kSelectionHotLook : kSelectionLook;
    ClearAllLookRegions();
    if (m_hasFocus && HasSelection() && has(selectionLook) && has(base)) {
        // The selection's end is exclusive while GetRangeRect wants the last character itself:
        // start 2 and length 3 give the range from 2 to 4.
        RectT<double> rect =
            GetRangeRect(m_selectionStart, PreviousIndex(m_selectionStart + m_selectionLength));
        rect.x -= GetScrollOffset().x;
        rect.y -= GetScrollOffset().y;
        // Cuts the selection down to the visible text area. If it is scrolled out completely,
        // there is no overlap and the base look alone is selected below.
        if (RectT<double>::Intersect(rect, rect, area)) {
            RectRegion region;
            region.AddRect(static_cast<int32_t>(std::floor(rect.x + 0.5)),
                           static_cast<int32_t>(std::floor(rect.y + 0.5)),
                           static_cast<int32_t>(std::floor(rect.x + rect.width + 0.5)),
                           static_cast<int32_t>(std::floor(rect.y + rect.height + 0.5)));
            SetLookRegion(selectionLook, region);
            SetLookRegionToComplement(base, selectionLook);
            SelectLook(base);
            SetLookWeight(selectionLook, 1.0f, false);
            return;
        }
    }
    SelectLook(base);
}

OVRESULT LTextBox::DrawUnderChildren(LRenderer& renderer) {
    if (!m_hasFocus || !m_caretVisible)
        return S_OK;
    const PointT<double>& offset = GetScrollOffset();
    const float x = static_cast<float>(m_caretRect.x - offset.x);
    const float y = static_cast<float>(m_caretRect.y - offset.y);
    ColorT<float> black;
    black.FromARGB(0xFF000000);
    renderer.DrawLine({x, y}, {x, y + static_cast<float>(m_caretRect.height)}, black, 1.0f);
    return S_OK;
}

PointT<double> LTextBox::SetScrollOffset(const PointT<double>& offset) {
    // Stops a loop: extending the selection sets the caret, which scrolls to it and calls this
    // method again. The inner call just answers the current offset.
    if (m_scrollGuard)
        return GetScrollOffset();
    m_scrollGuard = true;
    const PointT<double> result = LScrollView::SetScrollOffset(offset);
    if (m_leftDrag) {
        if (const RCPtr<LRootWindow>& rootWindow = GetRootWindowRef()) {
            // While dragging, the text can scroll under a resting pointer. The selection is
            // therefore extended to the character now under it, with the pointer converted from
            // root to control coordinates.
            const PointT<int32_t> pointer = rootWindow->GetCursorPosition();
            const PointT<double> root = GetPositionInRoot();
            ExtendSelectionTo(GetCharIndexAtPoint({pointer.x - root.x, pointer.y - root.y}));
        }
    } else {
        UpdateLooks();
    }
    m_scrollGuard = false;
    return result;
}

// Mouse.

OVRESULT LTextBox::OnLeftButtonDown(const RCPtr<LMouseButtonParam>& param) {
    if (!param)
        return E_INVALIDARG;
    const int32_t index = GetCharIndexAtPoint({static_cast<double>(param->x), static_cast<double>(param->y)});
    // With Shift the old anchor stays and the selection runs from there to the click; without it
    // the click starts a new anchor.
    if (param->modifiers & KeyCode::kShiftFlag) {
        ExtendSelectionTo(index);
        return S_OK;
    }
    ClearSelection();
    SetCaretPosition(index);
    m_anchor = m_caret;
    return S_OK;
}

OVRESULT LTextBox::OnMouseMoved(const RCPtr<LPointWithModifiersParam>& param) {
    if (!param || !m_leftDrag)
        return S_OK;
    const RectT<double> area = GetTextArea();
    // Clamped to the text area, so a pointer dragged outside the box selects up to the edge of
    // what is visible.
    const PointT<double> point{std::clamp<double>(param->x, area.x, area.x + area.width),
                               std::clamp<double>(param->y, area.y, area.y + area.height)};
    ExtendSelectionTo(GetCharIndexAtPoint(point));
    return S_OK;
}

OVRESULT LTextBox::OnBeforeLeftClick(const RCPtr<LMouseButtonParam>& param) {
    // Only a double click or a click with Ctrl selects a word. The search starts from the caret,
    // not from the point in param.
    if (!param || (!param->doubleClick && !(param->modifiers & KeyCode::kCtrlFlag)))
        return S_OK;
    ClearSelection();
    SetCaretPosition(FindPreviousWordStart());
    m_anchor = m_caret;
    int32_t end = FindNextWordStart();
    // FindNextWordStart also passes the separators behind the word, which are taken off again:
    // from 1 in "foo bar" the start is 0, the end goes from 4 back to 3, and "foo" is selected.
    while (end > m_caret && IsSeparator(CodePointAt(GetText(), PreviousIndex(end))))
        end = PreviousIndex(end);
    ExtendSelectionTo(end);
    return S_OK;
}

// Menus, descriptor, tool tip.

OVRESULT LTextBox::OnRootWindowChanged() {
    const OVRESULT result = LScrollView::OnRootWindowChanged();
    const RCPtr<LStringTable> strings = GetApplicationServices().GetFrameworkStringTable();
    // Without the framework's string table there are no captions, so neither the menu nor the
    // command handlers are set up.
    if (!strings)
        return result;
    const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::Create();
    for (const EditCommand& command : kEditCommands) {
        WString label;
        strings->GetString(command.label, label);
        menu->AddItem(menu->GetItemCount(), label, command.id, true, false);
    }
    SetContextMenu(menu);
    if (!m_textHandler)
        m_textHandler = LNotificationHandler<LTextBox>::Create(this);
    for (const EditCommand& command : kEditCommands)
        m_textHandler->RegisterAnySenderHandler(&LTextBox::OnEditCommand, command.id);
    return result;
}

int LTextBox::OnEditCommand(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification) {
    if (!notification)
        return 0;
    const WString command = GetNotificationName(notification->GetID());
    // A bound command travels on as its key's command does.
    if (m_handler && m_handler->HasHandler(RCPtr<LNotificationDistributor>(), command.GetBuffer()))
        return 0;
    const RCPtr<LTextBox> self(this);
    for (const EditCommand& edit : kEditCommands) {
        if (command == WString(edit.id)) {
            // The operation goes to the clipboard service and is not carried out directly here. A
            // matching command answers 1 even when there is no clipboard.
            if (const RCPtr<LClipboard> clipboard = GetApplicationServices().GetClipboard())
                clipboard->PerformEdit(edit.operation);
            return 1;
        }
    }
    return 0;
}

void LTextBox::Receive(const RCPtr<LNotificationDistributor>& sender,
                       const RCPtr<LNotification>& notification) {
    if (!OfferToClassHandler(*this, m_textHandler, sender, notification))
        LScrollView::Receive(sender, notification);
}

int32_t LTextBox::Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) {
    ForgetClassHandlerEntry(m_textHandler, sender, id);
    return LScrollView::Unsubscribe(sender, id);
}

int32_t LTextBox::GetMenuItemState(const LMenuDescriptor*, int32_t, const WString& identifier,
                                   LMenuItemInfo& information) {
    for (const EditCommand& command : kEditCommands) {
        if (identifier == WString(command.id)) {
            const RCPtr<LClipboard> clipboard = GetApplicationServices().GetClipboard();
            // Asked anew for each query, so the item follows the current state of the clipboard
            // service. An unknown identifier answers 1 and leaves the information alone.
            information.enabled = clipboard && clipboard->CanPerformEdit(command.operation);
            return 0;
        }
    }
    return 1;
}

OVRESULT LTextBox::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    // A copy, because the base call may overwrite the text. The descriptor's "LABEL" is used as
    // the cue and not as the value, so the user's text is put back afterwards, with the caret at
    // 0.
    const WString kept = GetText();
    const OVRESULT result = LScrollView::ApplyDescriptor(descriptor);
    const RCPtr<LStringTable> strings = GetStringTable();
    if (!strings || !strings->HasString(u"LABEL"))
        return result;
    SetValueFromText(kept);
    strings->GetString(u"LABEL", m_cueText);
    if (!m_cueText.IsEmpty() && static_cast<int32_t>(GetLookCount()) > kCueLook && GetLook(kCueLook)) {
        GetLook(kCueLook)->SetText(m_cueText);
        UpdateLooks();
    }
    return result;
}

const WString& LTextBox::GetToolTipText() const {
    // A text too wide for the box is shown in full as the tool tip; otherwise the usual tool tip
    // applies.
    return IsLabelTextTooWide() ? GetText() : LScrollView::GetToolTipText();
}

} // namespace OV
