#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Renderer/Font.h"
#include "OVFramework/Utilities/Graphics/RectT.h"
#include "OVFramework/Utilities/Storage/StringArrayT.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>
#include <vector>

namespace OV {

class LMeasurementRenderer;

// A text laid out in lines for a font inside a box: split at line breaks or word-wrapped to the box width,
// measured line by line and placed by two alignment factors (0 left or top, 0.5 centre, 1 right or
// bottom). The layout is made by the first query after a change and kept until the next one. Measuring
// uses the application's measurement renderer; without one nothing is laid out and every size is 0.
class LFontText : public LRefCountedObject {
public:
    using Lines = StringArrayT<char16_t, char>;

    static RCPtr<LFontText> Create() { return RCPtr<LFontText>(new LFontText); }

    LFontText(const LFontText&) = delete;
    LFontText& operator=(const LFontText&) = delete;

    const WString& GetText() const { return m_text; }
    const RCPtr<LFont>& GetFont() const { return m_font; }
    bool GetWrap() const { return m_wrap != 0; }
    float GetHorizontalAlignment() const { return m_horizontalAlignment; }
    float GetVerticalAlignment() const { return m_verticalAlignment; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }

    // Each setter drops the layout and answers true when the value changes; an equal value changes nothing.
    bool SetText(const WString& text);
    bool SetFont(const RCPtr<LFont>& font);
    bool SetWrap(bool wrap);
    bool SetAlignment(float horizontal, float vertical);
    bool SetBox(int32_t width, int32_t height);
    // Drops the layout, so that the next query makes it again.
    void Invalidate();

    // Makes what is missing of the layout; the number of line rectangles.
    int32_t Layout();
    // The laid-out line, or empty text for an index out of range.
    WString GetLine(int32_t index) const;
    // The laid-out line's rectangle in the box, or an empty rectangle for an index out of range.
    RectT<float> GetLineRect(int32_t index) const;

    // The number of lines the text would have at that width, times the font's line height; keeps nothing.
    int32_t GetHeightForWidth(int32_t width) const;
    // The widest line between line breaks, wrap ignored, rounded up to whole pixels (a hundredth of a pixel
    // or less above a whole one is dropped).
    int32_t GetMaxLineWidth() const;
    // The size of the laid-out lines together with the box's origin.
    void GetTextExtent(int32_t& width, int32_t& height);

    // The text word-wrapped to width: broken after the last space or hyphen that fits; a word wider than
    // the line stays whole. Continuation lines lose their leading blanks, paragraphs keep theirs.
    void WrapText(LMeasurementRenderer& measurer, int32_t width, Lines& lines) const;

private:
    LFontText() = default;

    void MakeLines(LMeasurementRenderer& measurer, Lines& lines, int32_t width) const;
    void MeasureLineRects(LMeasurementRenderer& measurer);

    WString m_text;
    RCPtr<LFont> m_font;
    float m_horizontalAlignment = 0;
    float m_verticalAlignment = 0;
    uint8_t m_wrap = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    Lines m_lines;
    std::vector<RectT<float>> m_lineRects;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFontText);
