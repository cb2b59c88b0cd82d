/*
 * Tests UTF-8 and UTF-16 conversion at two levels. The range converters advance a source and a
 * target pointer and report why they stopped, and RunRangeCases checks the result, the output and
 * the source used. The string converters fill a counted buffer with terminated text, which Text
 * reads back, and return S_OK or E_FAIL. The last test joins both directions by converting text to
 * UTF-8 and back.
 */
#include "OVFramework/Utilities/Storage/ConvertUTF.h"
#include "OVFramework/Utilities/Storage/StringBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace OV {
namespace {

// One conversion of a whole range into a roomy target: its result, its output, the source units used.
template <class From, class To>
struct RangeCase {
    std::basic_string<From> source;
    ConversionFlags flags;
    ConversionResult result;
    std::basic_string<To> converted;
    // Counts source units, not characters: a surrogate pair counts as 2 and a four-byte UTF-8
    // sequence as 4.
    size_t consumed;
};

template <class From, class To, class Convert>
void RunRangeCases(Convert convert, std::initializer_list<RangeCase<From, To>> cases) {
    for (const RangeCase<From, To>& test : cases) {
        SCOPED_TRACE(testing::PrintToString(test.converted));
        // Sixteen units hold more than any case here produces, so a full target cannot hide the
        // result under test.
        To units[16] = {};
        const From* source = test.source.data();
        To* target = units;
        EXPECT_EQ(convert(&source, test.source.data() + test.source.size(), &target, units + 16, test.flags),
                  test.result);
        // The converter moves the target pointer past what it wrote, so the output runs from the
        // array's start to that pointer.
        EXPECT_EQ(std::basic_string<To>(units, target), test.converted);
        EXPECT_EQ(static_cast<size_t>(source - test.source.data()), test.consumed);
    }
}

TEST(ConvertUTFTest, UTF8ToUTF16Range) {
    // Leniency does not excuse malformed UTF-8: overlong forms and encoded surrogates fail under
    // either flag shown. The source pointer stops before the bad character, so text ahead of it
    // counts as used. A sequence cut off by the end of the range is reported as exhausted instead,
    // which lets a caller tell missing bytes from wrong ones.
    RunRangeCases<char, char16_t>(
        ConvertUTF8ToUTF16Range,
        {
            {"\xE2\x82\xAC", strictConversion, conversionOK, u"\u20AC", 3},
            {"\xF0\x9F\x98\x80", strictConversion, conversionOK, u"\xD83D\xDE00", 4},
            {"a\xC0\x80", lenientConversion, sourceIllegal, u"a", 1},   // overlong
            {"\xE0\x80\x80", lenientConversion, sourceIllegal, u"", 0}, // overlong
            {"\xED\xA0\x80", lenientConversion, sourceIllegal, u"", 0}, // encoded surrogate
            {"\xED\xA0\x80", strictConversion, sourceIllegal, u"", 0},
            {"\xF4\x90\x80\x80", lenientConversion, sourceIllegal, u"", 0},     // above 0x10FFFF
            {"\xF8\x88\x80\x80\x80", lenientConversion, sourceIllegal, u"", 0}, // five bytes
            {"\x80", lenientConversion, sourceIllegal, u"", 0},                 // lone trailing byte
            {"x\xE2\x82", lenientConversion, sourceExhausted, u"x", 1},         // ends inside a character
            {"\xF4\x8F\xBF\xBF", strictConversion, conversionOK, u"\xDBFF\xDFFF", 4},
        });
}

TEST(ConvertUTFTest, UTF16ToUTF8Range) {
    // Here the flag does matter: a lone surrogate becomes three bytes when lenient and is illegal
    // when strict. A high surrogate at the very end is exhausted even when lenient, since its
    // partner could still follow. The pair D83D DE00 joins to 0x1F600 and takes four bytes.
    RunRangeCases<char16_t, char>(
        ConvertUTF16ToUTF8Range,
        {
            {u"\xD83D\xDE00", strictConversion, conversionOK, "\xF0\x9F\x98\x80", 2},
            {u"a\u00E9\u20AC", strictConversion, conversionOK, "a\xC3\xA9\xE2\x82\xAC", 3},
            {u"\xDC00", lenientConversion, conversionOK, "\xED\xB0\x80", 1},
            {u"\xDC00", strictConversion, sourceIllegal, "", 0},
            {u"\xD800x", lenientConversion, conversionOK, "\xED\xA0\x80x", 2},
            {u"\xD800x", strictConversion, sourceIllegal, "", 0},
            {u"a\xD800", lenientConversion, sourceExhausted, "a", 1},
        });
}

TEST(ConvertUTFTest, FullTargetLeavesTheSourceAtTheCharacter) {
    const std::u16string text = u"a\u20AC";
    // The 'a' takes one byte and leaves two, but the euro sign needs three. Both pointers stop in
    // front of it with no partial character written, so a caller could go on with a fresh target.
    char bytes[3];
    const char16_t* source = text.data();
    char* target = bytes;
    EXPECT_EQ(ConvertUTF16ToUTF8Range(&source, text.data() + 2, &target, bytes + 3, strictConversion),
              targetExhausted);
    EXPECT_EQ(source, text.data() + 1);
    EXPECT_EQ(target, bytes + 1);

    const std::string smiley = "\xF0\x9F\x98\x80";
    // The character needs a surrogate pair and there is room for one unit, so the source does not
    // move at all.
    char16_t unit[1];
    const char* from = smiley.data();
    char16_t* to = unit;
    EXPECT_EQ(ConvertUTF8ToUTF16Range(&from, smiley.data() + 4, &to, unit + 1, strictConversion),
              targetExhausted);
    EXPECT_EQ(from, smiley.data());
}

TEST(ConvertUTFTest, IsLegalUTF8) {
    EXPECT_TRUE(IsLegalUTF8("a", 1));
    EXPECT_TRUE(IsLegalUTF8("\xC2\x80", 2));
    EXPECT_TRUE(IsLegalUTF8("\xEF\xBF\xBF", 3));
    // C1 BF would be a two-byte spelling of 0x7F, which fits in one byte; two-byte forms start at
    // C2 80. F5 would begin a value above 0x10FFFF, and 0x28 is not a continuation byte. Lengths
    // outside 1 to 4 are refused too.
    EXPECT_FALSE(IsLegalUTF8("\xC1\xBF", 2));
    EXPECT_FALSE(IsLegalUTF8("\xF5\x80\x80\x80", 4));
    EXPECT_FALSE(IsLegalUTF8("\xE2\x28\xAC", 3));
    EXPECT_FALSE(IsLegalUTF8("abcde", 5));
    EXPECT_FALSE(IsLegalUTF8("", 0));
}

template <class C>
std::basic_string<C> Text(const ConstRCPtr<LIBuffer>& representation) {
    // The buffer's length is in bytes and includes the terminator, so the result ends in a zero
    // unit and the expected strings must carry one as well.
    return std::basic_string<C>(static_cast<const C*>(representation->GetData()),
                                representation->GetLength() / sizeof(C));
}

TEST(ConvertUTFTest, StringConvertersSizeTheBufferExactly) {
    ConstRCPtr<LIBuffer> narrow;
    EXPECT_EQ(ConvertUTF16ToUTF8(narrow, u"abc", -1), S_OK);
    // A length of 4 takes in the literal's own terminator after the three letters.
    EXPECT_EQ(Text<char>(narrow), std::string("abc", 4));
    ConstRCPtr<LIBuffer> wide;
    EXPECT_EQ(ConvertUTF8ToUTF16(wide, "abc", -1), S_OK);
    // Three letters and the terminator are four units of two bytes each.
    EXPECT_EQ(wide->GetLength(), 8u);
    EXPECT_EQ(Text<char16_t>(wide), std::u16string(u"abc", 4));
    EXPECT_EQ(ConvertUTF8ToUTF16(wide, "ab", 10), S_OK); // a count past the terminator stops at it
    EXPECT_EQ(Text<char16_t>(wide), std::u16string(u"ab", 3));
    // Five source bytes become a surrogate pair, the '!' and the terminator, which makes four
    // units.
    EXPECT_EQ(ConvertUTF8ToUTF16(wide, "\xF0\x9F\x98\x80!", -1), S_OK);
    EXPECT_EQ(Text<char16_t>(wide), std::u16string(u"\xD83D\xDE00!", 4));
}

TEST(ConvertUTFTest, EmptyOrNullTextGivesTheSharedEmptyRepresentation) {
    ConstRCPtr<LIBuffer> representation;
    EXPECT_EQ(ConvertUTF8ToUTF16(representation, "", -1), S_OK);
    // Compares pointers, not contents: empty and null text must both yield the one shared object
    // and not a new buffer or a null pointer.
    EXPECT_EQ(representation.Get(), EmptyStringRepresentation<char16_t>().Get());
    EXPECT_EQ(ConvertUTF8ToUTF16(representation, nullptr, -1), S_OK);
    EXPECT_EQ(representation.Get(), EmptyStringRepresentation<char16_t>().Get());
    EXPECT_EQ(ConvertUTF16ToUTF8(representation, u"", -1), S_OK);
    EXPECT_EQ(representation.Get(), EmptyStringRepresentation<char>().Get());
    EXPECT_EQ(Text<char>(representation), std::string(1, '\0'));
}

struct IllFormedCase {
    std::string utf8;
    // The number of source bytes to convert, or -1 to go on up to the terminator.
    int32_t count;
    std::u16string kept;
};

TEST(ConvertUTFTest, IllFormedTextFailsAndKeepsWhatCameBefore) {
    const IllFormedCase cases[] = {
        {"ab\xC0\x80z", -1, u"ab"}, {"ab\xED\xA0\x80", -1, u"ab"}, {"\x80", -1, u""},
        {"\xC3", 1, u""},           {"ab\xE2\x82", -1, u"ab"},     {"a\xF8\x88\x80\x80\x80", -1, u"a"},
    };
    for (const IllFormedCase& test : cases) {
        SCOPED_TRACE(test.utf8);
        ConstRCPtr<LIBuffer> representation;
        EXPECT_EQ(ConvertUTF8ToUTF16(representation, test.utf8.c_str(), test.count), E_FAIL);
        // A failed conversion still leaves a terminated string with the characters before the bad
        // one, possibly none, so the output can be read after E_FAIL.
        EXPECT_EQ(Text<char16_t>(representation), test.kept + u'\0');
    }
    ConstRCPtr<LIBuffer> representation;
    // The count of 1 leaves out the source's terminator, yet the result has one, so the converter
    // adds it.
    EXPECT_EQ(ConvertUTF8ToUTF16(representation, "x", 1), S_OK);
    EXPECT_EQ(Text<char16_t>(representation), std::u16string(u"x", 2));
}

TEST(ConvertUTFTest, LoneSurrogateInWholeTextConvertsLeniently) {
    ConstRCPtr<LIBuffer> representation;
    const char16_t text[] = {u'a', 0xD800, 0};
    // With -1 the surrogate is followed by the terminator, which is no partner for it, so it is
    // converted leniently to three bytes. With a count of 2 the text ends right on the surrogate,
    // which is an unfinished pair: the call fails and keeps the "a".
    EXPECT_EQ(ConvertUTF16ToUTF8(representation, text, -1), S_OK);
    EXPECT_EQ(Text<char>(representation), std::string("a\xED\xA0\x80", 5));
    EXPECT_EQ(ConvertUTF16ToUTF8(representation, text, 2), E_FAIL);
    EXPECT_EQ(Text<char>(representation), std::string("a", 2));
}

TEST(ConvertUTFTest, EveryCodePointSurvivesTheRoundTrip) {
    // Starts at 1 because a zero would end the text. Each value below 0x800 is tried, which covers
    // the one-byte and two-byte forms, and beyond that one value in 97.
    for (char32_t point = 1; point <= 0x10FFFF; point += (point < 0x800 ? 1 : 97)) {
        // Surrogates are not characters of their own, and their three-byte form is refused on the
        // way back.
        if (point >= 0xD800 && point <= 0xDFFF)
            continue;
        // Above 0xFFFF the value less 0x10000 is split into two ten-bit halves: 0x1F600 leaves
        // 0xF600, whose halves 0x3D and 0x200 give D83D and DE00.
        std::u16string wide = point < 0x10000
                                  ? std::u16string(1, char16_t(point))
                                  : std::u16string{char16_t(0xD800 + ((point - 0x10000) >> 10)),
                                                   char16_t(0xDC00 + ((point - 0x10000) & 0x3FF))};
        ConstRCPtr<LIBuffer> narrow;
        ConstRCPtr<LIBuffer> back;
        // Failure ends the test here, because the next call reads the narrow text through its data
        // pointer and relies on its terminator.
        ASSERT_EQ(ConvertUTF16ToUTF8(narrow, wide.c_str(), -1), S_OK);
        ASSERT_EQ(ConvertUTF8ToUTF16(back, static_cast<const char*>(narrow->GetData()), -1), S_OK);
        ASSERT_EQ(Text<char16_t>(back), wide + u'\0') << std::hex << uint32_t(point);
    }
}

} // namespace
} // namespace OV
