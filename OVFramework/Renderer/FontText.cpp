/*
 * Breaks a text into lines, measures them and places them in a box. The setters empty the stored
 * lines and rectangles when a value changes, and Layout fills whichever of the two is empty, first
 * the lines, then a rectangle for each. The line and rectangle getters read only what Layout
 * stored, so Layout has to run before them. GetHeightForWidth and GetMaxLineWidth measure afresh
 * with lists of their own and leave the stored layout alone.
 */
#include "OVFramework/Renderer/FontText.h"

#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"

#include <algorithm>

namespace OV {

namespace {

const WString& LineBreak() {
    static const WString lineBreak(u"\n");
    return lineBreak;
}

// The advance of a measured line; a measure that does not start at the origin adds its offset.
float AdvanceOf(const RectT<float>& measured) {
    return measured.x != 0 ? measured.width + measured.x : measured.width;
}

float MeasureLine(LMeasurementRenderer& measurer, const WString& line, const ConstRCPtr<LFont>& font) {
    return AdvanceOf(measurer.MeasureText(line, font));
}

// The -1 for a missing unit fails the tests in FitText for a usable space or hyphen, so it needs
// no case of its own there.
int32_t LastIndexOf(const WString& text, char16_t unit) {
    const size_t found = text.GetView().rfind(unit);
    return found == WString::View::npos ? -1 : static_cast<int32_t>(found);
}

// How many characters of text fit in maxWidth: the whole text only when it is narrower; otherwise up to the
// last space that fits, or a later hyphen that fits too, or up to a hyphen inside a word. A word without a
// place to break is never broken, and at least one character fits.
int32_t FitText(LMeasurementRenderer& measurer, const ConstRCPtr<LFont>& font, const WString& text,
                float maxWidth) {
    if (MeasureLine(measurer, text, font) < maxWidth)
        return text.GetLength();
    WString candidate = text;
    int32_t fit = 0;
    // Each round that does not end shortens the candidate, to the text before its last space or to
    // the text through an earlier hyphen, so the search ends. For "aaa bbb ccc" with room for "aaa
    // bbb", the first head has 7 characters and fits, and the answer is 7.
    for (;;) {
        const int32_t space = LastIndexOf(candidate, u' ');
        // A space at index 0 is no place to break: the line before it would be empty.
        if (space > 0) {
            const WString head = candidate.Left(space);
            if (MeasureLine(measurer, head, font) <= maxWidth) {
                // A hyphen behind the last space gives a longer line. In "ab cd-ef" the space is
                // at 2 and the hyphen at 5: the answer is 6 if "ab cd-" fits, else 2.
                const int32_t hyphen = LastIndexOf(candidate, u'-');
                const bool hyphenFits =
                    hyphen >= space && MeasureLine(measurer, candidate.Left(hyphen + 1), font) <= maxWidth;
                fit = hyphenFits ? hyphen + 1 : space;
                break;
            }
            candidate = head;
            continue;
        }
        // The last character is left out of the search, because a candidate cut in an earlier
        // round ends in its hyphen and would find that same one again without getting shorter.
        const int32_t hyphen = LastIndexOf(candidate.Left(candidate.GetLength() - 1), u'-');
        if (hyphen < 0) {
            fit = candidate.GetLength();
            break;
        }
        const WString part = candidate.Left(hyphen + 1);
        if (MeasureLine(measurer, part, font) <= maxWidth) {
            fit = part.GetLength();
            break;
        }
        candidate = part;
    }
    return fit < 1 ? candidate.GetLength() : fit;
}

} // namespace

bool LFontText::SetText(const WString& text) {
    if (text == m_text)
        return false;
    m_text = text;
    Invalidate();
    return true;
}

bool LFontText::SetFont(const RCPtr<LFont>& font) {
    if (font == m_font)
        return false;
    m_font = font;
    Invalidate();
    return true;
}

bool LFontText::SetWrap(bool wrap) {
    if (wrap == GetWrap())
        return false;
    m_wrap = wrap ? 1 : 0;
    Invalidate();
    return true;
}

bool LFontText::SetAlignment(float horizontal, float vertical) {
    if (horizontal == m_horizontalAlignment && vertical == m_verticalAlignment)
        return false;
    m_horizontalAlignment = horizontal;
    m_verticalAlignment = vertical;
    Invalidate();
    return true;
}

bool LFontText::SetBox(int32_t width, int32_t height) {
    if (width == m_width && height == m_height)
        return false;
    m_width = width;
    m_height = height;
    Invalidate();
    return true;
}

// Both lists are emptied together, since Layout takes an empty list as the sign that it must be
// made.
void LFontText::Invalidate() {
    m_lines.SetCount(0);
    m_lineRects.clear();
}

void LFontText::WrapText(LMeasurementRenderer& measurer, int32_t width, Lines& lines) const {
    lines.SetCount(0);
    const float maxWidth = static_cast<float>(width);
    const Lines paragraphs = m_text.Split(LineBreak());
    for (uint32_t index = 0; index < paragraphs.GetCount(); ++index) {
        WString paragraph = *paragraphs.GetItem(index);
        int32_t fit = FitText(measurer, m_font, paragraph, maxWidth);
        WString line = paragraph.Left(fit);
        // FitText takes at least one character of a text that is not empty, so the rest shrinks
        // with each round.
        while (fit < paragraph.GetLength()) {
            // The cut comes first and the trimming second, so the space at the break is dropped:
            // "aa bb" cut at 2 leaves " bb", which goes on as "bb". A rest of blanks alone adds no
            // further line.
            paragraph = paragraph.Mid(fit).TrimLeft();
            if (paragraph.IsEmpty())
                break;
            lines.Add(line);
            fit = FitText(measurer, m_font, paragraph, maxWidth);
            line = paragraph.Left(fit);
        }
        lines.Add(line);
    }
}

// Layout and GetHeightForWidth both get their lines here, so the height foretold for a width
// follows the same breaks as the layout.
void LFontText::MakeLines(LMeasurementRenderer& measurer, Lines& lines, int32_t width) const {
    if (GetWrap())
        WrapText(measurer, width, lines);
    else
        lines = m_text.Split(LineBreak());
}

void LFontText::MeasureLineRects(LMeasurementRenderer& measurer) {
    m_lineRects.clear();
    // At least one line is kept, so that a finished layout has no empty list and is not made again
    // at each query.
    if (m_lines.GetCount() == 0)
        m_lines.Add(WString());
    const int32_t lineHeight = m_font ? m_font->GetLineHeight() : 0;
    const float count = static_cast<float>(m_lines.GetCount());
    // The factor shares out the room left over: a box 100 high with 3 lines of 20 at 0.5 starts at
    // (100 - 60) * 0.5 = 20. Lines taller than the box give a negative top, such as -10 for a box
    // 40 high.
    const float top =
        (static_cast<float>(m_height) - static_cast<float>(lineHeight) * count) * m_verticalAlignment;
    for (uint32_t index = 0; index < m_lines.GetCount(); ++index) {
        const WString& line = *m_lines.GetItem(index);
        const RectT<float> measured = measurer.MeasureText(line, m_font);
        const float width = AdvanceOf(measured);
        const float height = measured.height;
        m_lineRects.push_back({(static_cast<float>(m_width) - width) * m_horizontalAlignment,
                               top + static_cast<float>(lineHeight) * static_cast<float>(index), width,
                               height});
    }
}

int32_t LFontText::Layout() {
    if (m_lines.GetCount() == 0 || m_lineRects.empty()) {
        const RCPtr<LMeasurementRenderer>& measurer = GetApplicationMeasurementRenderer();
        if (!measurer)
            return 0;
        if (m_lines.GetCount() == 0)
            MakeLines(*measurer, m_lines, m_width);
        if (m_lineRects.empty())
            MeasureLineRects(*measurer);
    }
    return static_cast<int32_t>(m_lineRects.size());
}

WString LFontText::GetLine(int32_t index) const {
    if (index < 0 || static_cast<uint32_t>(index) >= m_lines.GetCount())
        return WString();
    return *m_lines.GetItem(static_cast<uint32_t>(index));
}

RectT<float> LFontText::GetLineRect(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_lineRects.size())
        return {};
    return m_lineRects[static_cast<size_t>(index)];
}

int32_t LFontText::GetHeightForWidth(int32_t width) const {
    const RCPtr<LMeasurementRenderer>& measurer = GetApplicationMeasurementRenderer();
    if (!measurer || !m_font)
        return 0;
    Lines lines;
    // The lines go to a local list, so a width other than the box's can be tried without
    // disturbing the layout.
    MakeLines(*measurer, lines, width);
    return static_cast<int32_t>(lines.GetCount()) * m_font->GetLineHeight();
}

int32_t LFontText::GetMaxLineWidth() const {
    const RCPtr<LMeasurementRenderer>& measurer = GetApplicationMeasurementRenderer();
    if (!measurer)
        return 0;
    const Lines lines = m_text.Split(LineBreak());
    float widest = 0;
    for (uint32_t index = 0; index < lines.GetCount(); ++index)
        widest = std::max(widest, MeasureLine(*measurer, *lines.GetItem(index), m_font));
    // A width of 10.02 becomes 11.01 and gives 11, while 10.005 becomes 10.995 and gives 10.
    return TruncateToLong(static_cast<double>(widest) + 0.99);
}

void LFontText::GetTextExtent(int32_t& width, int32_t& height) {
    Layout();
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    // The extent starts as the point 0, 0, so a line at x 30 that is 40 wide gives 70, not 40. A
    // line reaching left of the box, at -10 and 120 wide, gives 110 + 10 = 120.
    for (const RectT<float>& rect : m_lineRects) {
        left = std::min(left, static_cast<double>(rect.x));
        top = std::min(top, static_cast<double>(rect.y));
        right = std::max(right, static_cast<double>(rect.x) + rect.width);
        bottom = std::max(bottom, static_cast<double>(rect.y) + rect.height);
    }
    width = RoundToLong(ClampToFloatRange(right - left));
    height = RoundToLong(ClampToFloatRange(bottom - top));
}

} // namespace OV
