#include "OVFramework/Renderer/FontText.h"
#include "tests/Support/FakeMeasurer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using Lines = std::vector<std::string>;

// Every character is 10 pixels wide, so a width of 10 x n is exactly n characters.
class FontTextTest : public ::testing::Test {
protected:
    RCPtr<LFontText> MakeText(const char* text, bool wrap = false) {
        RCPtr<LFontText> fontText = LFontText::Create();
        fontText->SetText(WString(text));
        fontText->SetFont(font);
        fontText->SetWrap(wrap);
        return fontText;
    }

    static Lines LaidOutLines(LFontText& text) {
        Lines lines;
        for (int32_t index = 0; index < text.Layout(); ++index)
            lines.push_back(UTF8String(text.GetLine(index)).GetBuffer());
        return lines;
    }

    Lines Wrapped(const char* text, int32_t width) {
        LFontText::Lines wrapped;
        MakeText(text)->WrapText(*measurer, width, wrapped);
        Lines lines;
        for (uint32_t index = 0; index < wrapped.GetCount(); ++index)
            lines.push_back(UTF8String(*wrapped.GetItem(index)).GetBuffer());
        return lines;
    }

    RCPtr<FakeMeasurer> measurer{new FakeMeasurer(10)};
    ApplicationMeasurerScope scope{measurer};
    RCPtr<LFont> font = LFont::Create(u"Layout Sans", 8.25f, 0);
};

struct WrapCase {
    const char* text;
    int32_t width;
    Lines lines;
};

TEST_F(FontTextTest, WrappingBreaksAtTheLastSpaceOrHyphenThatFits) {
    const WrapCase cases[] = {
        // The whole text must be narrower than the width; a head up to a space may fill it exactly.
        {"abcd", 50, {"abcd"}},
        {"ab cd", 51, {"ab cd"}},
        {"ab cd", 50, {"ab", "cd"}},
        {"ab cd ef", 50, {"ab cd", "ef"}},
        // A hyphen after the last fitting space is preferred when the text up to it fits too.
        {"ab cd-efgh", 60, {"ab cd-", "efgh"}},
        {"ab cd-efgh", 59, {"ab", "cd-", "efgh"}},
        // A word breaks after its last hyphen that fits; a hyphen that ends the word is no place to break.
        {"abc-defg-hi", 50, {"abc-", "defg-", "hi"}},
        {"abcdef-", 30, {"abcdef-"}},
        // A word wider than the line is kept whole, and at least one character goes on every line.
        {"abcde", 50, {"abcde"}},
        {"abcdefgh ij", 50, {"abcdefgh", "ij"}},
        {"a b", 0, {"a", "b"}},
        // Continuation lines lose their leading blanks; a space inside the fitting head stays.
        {"ab   cd", 30, {"ab ", "cd"}},
        {"ab \tcd", 30, {"ab", "cd"}},
        // Paragraphs keep their own leading blanks, and empty paragraphs stay.
        {"  ab cd", 50, {"  ab", "cd"}},
        {"  ab\n  cd", 100, {"  ab", "  cd"}},
        {"ab cd\n\nef", 30, {"ab", "cd", "", "ef"}},
        {"", 30, {""}},
    };
    for (const WrapCase& wrap : cases)
        EXPECT_EQ(Wrapped(wrap.text, wrap.width), wrap.lines) << '"' << wrap.text << "\" at " << wrap.width;
}

TEST_F(FontTextTest, WithoutWrapTheTextSplitsAtLineBreaksOnly) {
    const std::pair<const char*, Lines> cases[] = {
        {"a\nb", {"a", "b"}},
        {"a\n", {"a"}},
        {"\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a long line", {"a long line"}},
        {"", {""}},
    };
    for (const auto& [text, lines] : cases) {
        RCPtr<LFontText> fontText = MakeText(text);
        fontText->SetBox(20, 100);
        EXPECT_EQ(LaidOutLines(*fontText), lines) << '"' << text << '"';
    }
}

TEST_F(FontTextTest, LinesArePlacedByTheAlignmentFactors) {
    RCPtr<LFontText> text = MakeText("abcd");
    text->SetBox(100, 50);
    text->SetAlignment(0.5f, 0.5f);
    ASSERT_EQ(text->Layout(), 1);
    EXPECT_EQ(text->GetLineRect(0), (RectT<float>{30, 18.5f, 40, 13}));

    text->SetText(u"ab\nabcdef");
    text->SetAlignment(1, 1);
    ASSERT_EQ(text->Layout(), 2);
    EXPECT_EQ(text->GetLineRect(0), (RectT<float>{80, 24, 20, 13}));
    EXPECT_EQ(text->GetLineRect(1), (RectT<float>{40, 37, 60, 13}));
    EXPECT_EQ(text->GetLineRect(2), RectT<float>{});
    EXPECT_EQ(text->GetLineRect(-1), RectT<float>{});
}

TEST_F(FontTextTest, WrappingUsesTheBoxWidthAndAChangeLaysOutAgain) {
    RCPtr<LFontText> text = MakeText("ab cd", true);
    text->SetBox(30, 40);
    EXPECT_EQ(LaidOutLines(*text), (Lines{"ab", "cd"}));
    EXPECT_FALSE(text->SetBox(30, 40));
    EXPECT_TRUE(text->SetBox(60, 40));
    EXPECT_EQ(LaidOutLines(*text), (Lines{"ab cd"}));
    EXPECT_FALSE(text->SetWrap(true));
    EXPECT_FALSE(text->SetText(u"ab cd"));
    EXPECT_FALSE(text->SetFont(font));
    EXPECT_TRUE(text->SetText(u"ab cd ef gh"));
    EXPECT_EQ(LaidOutLines(*text), (Lines{"ab cd", "ef gh"}));
    EXPECT_TRUE(text->SetFont(nullptr));
    EXPECT_TRUE(text->SetWrap(false));
    EXPECT_EQ(LaidOutLines(*text), (Lines{"ab cd ef gh"}));
}

TEST_F(FontTextTest, EmptyTextIsOneEmptyLine) {
    RCPtr<LFontText> text = MakeText("");
    text->SetBox(100, 13);
    text->SetAlignment(0.5f, 0);
    ASSERT_EQ(text->Layout(), 1);
    EXPECT_EQ(text->GetLineRect(0), (RectT<float>{50, 0, 0, 0}));
}

TEST_F(FontTextTest, HeightForWidthCountsTheLinesItWouldHave) {
    RCPtr<LFontText> text = MakeText("ab cd ef\ngh", true);
    EXPECT_EQ(text->GetHeightForWidth(50), 3 * 13);
    EXPECT_EQ(text->GetHeightForWidth(20), 4 * 13);
    text->SetWrap(false);
    EXPECT_EQ(text->GetHeightForWidth(20), 2 * 13);
    EXPECT_EQ(text->Layout(), 2); // nothing was kept from the measurements above
}

TEST_F(FontTextTest, TheMaximumLineWidthRoundsUpAboveAHundredth) {
    measurer->widths = {{"narrow", 10.2f}, {"whole", 33.0f}, {"over", 33.02f}};
    EXPECT_EQ(MakeText("narrow\nwhole")->GetMaxLineWidth(), 33);
    EXPECT_EQ(MakeText("narrow\nover")->GetMaxLineWidth(), 34);
    EXPECT_EQ(MakeText("")->GetMaxLineWidth(), 0);
    EXPECT_EQ(MakeText("ab cd", true)->GetMaxLineWidth(), 50); // wrap is ignored
}

TEST_F(FontTextTest, TheTextExtentIncludesTheOriginAndIsClamped) {
    RCPtr<LFontText> text = MakeText("abcd\nab");
    text->SetAlignment(1, 0); // lines right-aligned in a box of width 0 start left of the origin
    int32_t width = 0;
    int32_t height = 0;
    text->GetTextExtent(width, height);
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 26);

    measurer->widths = {{"wide", 1e9f}};
    text->SetText(u"wide");
    text->SetAlignment(0, 0);
    text->SetBox(0, 0);
    text->GetTextExtent(width, height);
    EXPECT_EQ(width, 8388608);
    EXPECT_EQ(height, 13);
}

TEST(FontTextWithoutMeasurer, LaysOutNothingAndMeasuresLaterOnceThereIsOne) {
    RCPtr<LFontText> text = LFontText::Create();
    text->SetText(u"ab cd\nef");
    text->SetFont(LFont::Create(u"Unmeasured Layout", 8, 0));
    text->SetWrap(true);
    text->SetBox(30, 40);
    EXPECT_EQ(text->Layout(), 0);
    EXPECT_EQ(text->GetHeightForWidth(30), 0);
    EXPECT_EQ(text->GetMaxLineWidth(), 0);
    int32_t width = -1;
    int32_t height = -1;
    text->GetTextExtent(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);

    {
        ApplicationMeasurerScope scope(RCPtr<LMeasurementRenderer>(new FakeMeasurer(10)));
        EXPECT_EQ(text->Layout(), 3);
        EXPECT_EQ(text->GetLineRect(2), (RectT<float>{0, 26, 20, 13}));
    }
    EXPECT_EQ(text->Layout(), 3); // a layout made is kept when the measurer goes
}

} // namespace
} // namespace OV
