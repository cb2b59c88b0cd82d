#include "OVFramework/Renderer/Gdi/DrawableText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace OV {
namespace {

TEST(DrawableText, LoneSurrogatesBecomeReplacementCharactersAndPairsStay) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"Ready", "Ready"},
        {u"", ""},
        {u"a\xD800"
         u"b",
         "a\xEF\xBF\xBD"
         "b"},                                         // a high surrogate without its pair
        {u"a\xDC00", "a\xEF\xBF\xBD"},                 // a low surrogate alone, at the end
        {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // a pair in the wrong order
        {u"\xD83C\xDFB9", "\xF0\x9F\x8E\xB9"},         // U+1F3B9, a well-formed pair
    };
    for (const auto& [text, utf8] : cases)
        EXPECT_EQ(ToDrawableUTF8(WString(text.c_str())), utf8);
}

TEST(DrawableText, ControlCharactersAreLeftOut) {
    const std::pair<std::u16string, std::string> cases[] = {
        {u"a\tb\r\nc", "abc"},
        {u"\x01\x1F\x7F\x85\x9F", ""}, // C0, delete and C1
        {u"\x20\xA0~", " \xC2\xA0~"},  // a space, a no-break space and a tilde stay
        {u"\n\xD800", "\xEF\xBF\xBD"}, // with a lone surrogate
    };
    for (const auto& [text, utf8] : cases)
        EXPECT_EQ(ToDrawableUTF8(WString(text.c_str())), utf8);
}

} // namespace
} // namespace OV
