/*
 * Checks a string type that exists in a UTF-16 and a UTF-8 form and shares its reference-counted
 * buffer between copies. Lock gives direct write access to a buffer of the string's own, and
 * Unlock ends it and measures the text again. In between, assignments are cut to the locked room,
 * whereas appending and inserting enlarge it. Conversions between the two widths keep the
 * well-formed text before an error, and the checked ones report the failure as well. The remaining
 * tests cover ranges, searching, comparing, splitting and number parsing, with much weight on
 * negative, empty and oversized arguments.
 */
#include "OVFramework/Utilities/Storage/StringT.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace OV {
namespace {

// Gives the address of the shared buffer, so that tests can tell shared text from merely equal
// text.
const LIBuffer* BufferOf(const WString& text) {
    return text.GetRepresentation().Get();
}

TEST(StringTTest, EmptyStringsShareOneBuffer) {
    const WString fromDefault;
    WString emptied(u"x");
    emptied.Empty();
    const WString fromUTF8("");
    const WString fromUTF16(u"");
    for (const WString* text : {&std::as_const(emptied), &fromUTF8, &fromUTF16})
        EXPECT_EQ(BufferOf(*text), BufferOf(fromDefault));
    EXPECT_TRUE(fromDefault == fromUTF8);
    // A null pointer compares as empty text.
    EXPECT_TRUE(fromDefault == static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(fromDefault.GetLength(), 0);
    EXPECT_TRUE(fromDefault.IsEmpty());
    EXPECT_EQ(UTF8String().GetRepresentation().Get(), UTF8String("").GetRepresentation().Get());
}

TEST(StringTTest, ConstructionFromEitherWidth) {
    EXPECT_EQ(WString("gr\xC3\xBC\xC3\x9F"), u"grüß");
    EXPECT_EQ(WString("abc", 2), u"ab");
    // The count is an upper limit; the terminator ends the text before it.
    EXPECT_EQ(WString("abc", 10), u"abc");
    EXPECT_EQ(WString(UTF8String("\xE2\x82\xAC")), u"€");
    // The literal is split because a hex escape takes in all hex digits that follow, and the 1
    // would become part of it.
    EXPECT_EQ(std::string(WString(u"€1").ToUTF8().GetBuffer()), "\xE2\x82\xAC"
                                                                "1");
    EXPECT_EQ(UTF8String(u"x").GetLength(), 1);
    EXPECT_EQ(WString(u'q'), u"q");
    EXPECT_EQ(WString(u'\0').GetLength(), 0);
    EXPECT_EQ(WString("ab\xC0\x80"
                      "cd"),
              u"ab"); // ill-formed: the text before it stays
}

TEST(StringTTest, CheckedConversionReportsIllFormedText) {
    WString wide;
    EXPECT_EQ(ConvertUTF8ToUTF16(wide, "name\xFF.txt", -1), E_FAIL);
    EXPECT_EQ(wide, u"name");
    EXPECT_EQ(ConvertUTF8ToUTF16(wide, "n\xC3\xA4me", -1), S_OK);
    EXPECT_EQ(wide, u"näme");
    UTF8String narrow;
    // A high surrogate with no partner after it, which the checked conversion reports as an error.
    const char16_t cut[] = {u'a', 0xD800, 0};
    EXPECT_EQ(ConvertUTF16ToUTF8(narrow, cut, 2), E_FAIL);
    EXPECT_STREQ(narrow.GetBuffer(), "a");
    EXPECT_EQ(wide.AssignNarrow("ok\x80", -1), E_FAIL);
    EXPECT_EQ(wide, u"ok");
}

TEST(StringTTest, CopiesShareTheBufferUntilOneIsLocked) {
    WString original(u"abc");
    WString copy = original;
    EXPECT_EQ(BufferOf(copy), BufferOf(original));
    // The buffer is shared at this point, so Lock must move the string to one of its own before
    // the write, or copy would change too.
    char16_t* units = original.Lock();
    ASSERT_NE(units, nullptr);
    units[0] = u'X';
    EXPECT_EQ(original.Unlock(), 0);
    EXPECT_EQ(original, u"Xbc");
    EXPECT_EQ(copy, u"abc");
    EXPECT_NE(BufferOf(copy), BufferOf(original));
}

TEST(StringTTest, LockGivesRoomAndCutsTheText) {
    WString text(u"abc");
    char16_t* units = text.Lock(0);
    ASSERT_NE(units, nullptr);
    // Four units are compared, so the terminator after the three letters is checked as well.
    EXPECT_EQ(std::u16string(units, 4), std::u16string(u"abc", 4));
    // A second Lock without an Unlock in between is refused. In the same way, Unlock answers 1
    // when the string is not locked.
    EXPECT_EQ(text.Lock(), nullptr);
    EXPECT_EQ(text.Unlock(), 0);
    EXPECT_EQ(text.Unlock(), 1);

    text.Lock(2);
    // The room of 2 units includes the terminator, so a single character of the text remains.
    EXPECT_EQ(text.GetLength(), 1);
    text.Unlock();
    EXPECT_EQ(text, u"a");
}

TEST(StringTTest, UnlockOfAnEmptyTextReturnsToTheSharedEmptyBuffer) {
    WString text(u"abc");
    text.Lock()[0] = 0;
    // Unlock looks for the terminator that was written, finds the text empty and gives up the
    // private buffer.
    EXPECT_EQ(text.Unlock(), 0);
    EXPECT_EQ(BufferOf(text), BufferOf(WString()));
}

TEST(StringTTest, UnlockTerminatesAFullyWrittenBuffer) {
    WString text;
    char16_t* units = text.Lock(3);
    for (int index = 0; index < 3; ++index)
        units[index] = u'z';
    // All three units are used and no terminator was written, yet Unlock must keep the full text
    // and not read past the room.
    text.Unlock();
    EXPECT_EQ(text, u"zzz");
}

// A locked string's buffer is its own: another string that takes it gets a copy of the text alone.
TEST(StringTTest, CopyingOrAssigningALockedStringCopiesOnlyTheText) {
    WString locked(u"abc");
    char16_t* units = locked.Lock(100);
    units[1] = u'Z';
    const WString copied(locked);
    WString assigned;
    assigned = locked;
    for (const WString* text : {&copied, &std::as_const(assigned)}) {
        EXPECT_EQ(*text, u"aZc");
        EXPECT_EQ(text->GetLength(), 3);
        // The length is in bytes: three letters and a terminator at two bytes each make 8,
        // although the source was locked with room for 100 units.
        EXPECT_EQ(text->GetRepresentation()->GetLength(), 8u);
        EXPECT_NE(BufferOf(*text), BufferOf(locked));
    }
    locked.Unlock();
}

TEST(StringTTest, WritesIntoALockedBufferStopAtItsCapacity) {
    WString text;
    // Room for four units means three letters and a terminator, so each assignment below is cut to
    // three.
    text.Lock(4);
    text = WString(u"abcdefgh");
    EXPECT_EQ(text.GetLength(), 3);
    text.Assign(u"123456", 5);
    EXPECT_EQ(text.GetLength(), 3);
    text.AssignNarrow("wxyz", -1);
    EXPECT_EQ(text.GetLength(), 3);
    text.Unlock();
    EXPECT_EQ(text, u"wxy");
}

TEST(StringTTest, AppendingToALockedStringGrowsItsBuffer) {
    WString text(u"ab");
    text.Lock(3);
    // Unlike an assignment, appending enlarges the locked room: 2 + 4 + 1 letters end up in a
    // buffer locked for 3 units.
    text += WString(u"cdef");
    text += u'g';
    text.Unlock();
    EXPECT_EQ(text, u"abcdefg");
}

TEST(StringTTest, AppendingToALockedStringKeepsTheRoomItWasLockedWith) {
    WString text(u"ab");
    text.Lock(100);
    // If appending shrank the buffer to fit its text, the assignment that follows would be cut
    // short of its 20 units.
    text += u'c';
    text.Assign(u"abcdefghijklmnopqrst", -1);
    EXPECT_EQ(text.GetLength(), 20);
    text.Unlock();
    EXPECT_EQ(text, u"abcdefghijklmnopqrst");
}

TEST(StringTTest, AssignTakesAtMostCountUnits) {
    WString text;
    text.Assign(u"abcdef", 3);
    EXPECT_EQ(text, u"abc");
    text.Assign(u"abcdef", 0);
    EXPECT_TRUE(text.IsEmpty());
    text.Assign(nullptr, 4);
    EXPECT_TRUE(text.IsEmpty());
    // The count is in bytes of UTF-8: h takes one and the accented letter two, so 3 bytes give two
    // characters.
    text.AssignNarrow("h\xC3\xA9llo", 3);
    EXPECT_EQ(text, u"hé");
    text.AssignNarrow("h\xC3\xA9llo", 2); // cut inside a character: the character is dropped
    EXPECT_EQ(text, u"h");
}

struct MidCase {
    int32_t start;
    int32_t count;
    const char16_t* expected;
};

TEST(StringTTest, MidTakesTheRangeThatLiesInsideTheText) {
    const WString text(u"abcd");
    // A negative start counts from the end, and a negative count means up to the end. The range is
    // laid out first and then cut to the text: for (-6, 3) it begins at 4 - 6 = -2 and ends before
    // 1, which leaves the letter at 0. The smallest int32_t checks that this arithmetic does not
    // overflow.
    const MidCase cases[] = {
        {1, 2, u"bc"},
        {-2, 2, u"cd"},
        {2, -1, u"cd"},
        {4, 1, u""},
        {1, 10, u"bcd"},
        {0, 0, u""},
        {-10, 2, u""},
        {-6, 3, u"a"},
        {-10, -1, u"abcd"},
        {-4, 4, u"abcd"},
        {5, -1, u""},
        {0, -7, u"abcd"},
        {-2147483647 - 1, 5, u""},
    };
    for (const MidCase& test : cases) {
        SCOPED_TRACE(testing::Message() << test.start << ", " << test.count);
        EXPECT_EQ(Printable(text.Mid(test.start, test.count)), Printable(test.expected));
    }
    EXPECT_EQ(text.Mid(1), u"bcd");
    EXPECT_EQ(text.Mid(-2147483647 - 1), u"abcd");
    EXPECT_EQ(text.Left(0), u"");
    EXPECT_EQ(text.Left(3), u"abc");
    EXPECT_EQ(text.Right(3), u"bcd");
    EXPECT_EQ(text.Right(9), u"abcd");
    EXPECT_EQ(text.Right(0), u"");
    EXPECT_EQ(UTF8String("abcd").Mid(-2, 2), "cd");
}

TEST(StringTTest, Find) {
    const WString text(u"abcabc");
    EXPECT_EQ(text.Find(WString()), 0);
    EXPECT_EQ(text.Find(WString(u"ca")), 2);
    // The search begins at 2 and skips the match at 1, but the answer still counts from the start
    // of the text.
    EXPECT_EQ(text.Find(WString(u"bc"), 2), 4);
    EXPECT_EQ(text.Find(WString(u"x")), -1);
    EXPECT_EQ(text.Find(WString(u"abc"), 10), -1);
    EXPECT_EQ(WString(u"abc").Find('c', 1), 2);
    EXPECT_EQ(WString(u"abc").Find('z', 0), -1);
    EXPECT_EQ(WString(u"abc").Find('\xC3', 1), -1); // not a character on its own: never found
    EXPECT_EQ(UTF8String("a.b.c").Find(UTF8String("."), 2), 3);
}

// A negative start searches the end of the text that Mid takes; the index counts from the text's start.
TEST(StringTTest, FindFromANegativeStart) {
    const WString text(u"abcabc");
    // With six units, -2 starts at 4, so an empty text is found there, while -10 is raised to 0.
    // The text cab lies at 2, so it is found from -4 and missed from -3.
    const struct {
        const char16_t* what;
        int32_t start;
        int32_t found;
    } cases[] = {
        {u"a", -3, 3}, {u"a", -2, -1}, {u"c", -1, 5},   {u"bc", -6, 1},   {u"a", -10, 0},
        {u"", -2, 4},  {u"", -10, 0},  {u"cab", -4, 2}, {u"cab", -3, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text.Find(WString(c.what), c.start), c.found)
            << "what \"" << UTF8String(c.what).GetView() << "\" from " << c.start;
}

TEST(StringTTest, Insert) {
    WString text(u"ace");
    EXPECT_EQ(text.Insert(4, WString(u"x")), E_INVALIDARG);
    // A negative position is not counted from the end here, as it is in Mid and Find, but refused.
    EXPECT_EQ(text.Insert(-1, WString(u"x")), E_INVALIDARG);
    EXPECT_EQ(text, u"ace");
    EXPECT_EQ(text.Insert(1, WString(u"b")), S_OK);
    EXPECT_EQ(text.Insert(0, u">"), S_OK);
    EXPECT_EQ(text.Insert(text.GetLength(), u"<<<", 1), S_OK);
    // The text is >abce< by now, so position 4 is that of the e.
    EXPECT_EQ(text.Insert(4, "d"), S_OK);
    EXPECT_EQ(text, u">abcde<");
}

TEST(StringTTest, Appending) {
    WString text(u"a");
    text += u'b';
    // A zero unit would end the text early, so it adds nothing; neither does the lone byte 0xE9
    // below, which is no complete UTF-8 character.
    text.Append(u'\0');
    text.AppendChar('c');
    text.AppendChar('\xE9');
    // The source is the string's own buffer, which must stay readable while the string grows.
    text += text;
    EXPECT_EQ(text, u"abcabc");
    EXPECT_EQ(WString(u"x") + WString(u"y"), u"xy");
}

TEST(StringTTest, ComparisonByCodeUnits) {
    EXPECT_TRUE(WString(u"ab") < WString(u"abc"));
    EXPECT_TRUE(WString(u"B") < WString(u"a"));
    EXPECT_TRUE(WString() < WString(u"a"));
    // Units compare as unsigned numbers, so 0xE9 sorts after z.
    EXPECT_TRUE(WString(u"z") < WString(u"\xE9"));
    const WString text(u"same");
    EXPECT_FALSE(text < text);
    EXPECT_FALSE(WString(u"b") < WString(u"a"));
    EXPECT_TRUE(WString(u"\xE9") == "\xC3\xA9");
    EXPECT_TRUE(WString(u"a") != "b");
    EXPECT_FALSE(WString(u"a") == u"ab");
    std::map<WString, int> ordered{{WString(u"b"), 2}, {WString(u"A"), 1}, {WString(u"a"), 3}};
    EXPECT_EQ(ordered.begin()->second, 1);
}

TEST(StringTTest, CaseMappingChangesAsciiLettersOnly) {
    EXPECT_EQ(WString(u"aZ\xE9\x3B1!").ToUpper(), u"AZ\xE9\x3B1!");
    EXPECT_EQ(WString(u"aZ\xC9").ToLower(), u"az\xC9");
    // The two bytes of the accented letter must pass unchanged, or the UTF-8 would be broken.
    EXPECT_STREQ(UTF8String("a\xC3\xA9z").ToUpper().GetBuffer(), "A\xC3\xA9Z");
}

struct TrimCase {
    const char16_t* text;
    const char16_t* left;
    const char16_t* right;
    const char16_t* both;
};

TEST(StringTTest, Trimming) {
    const TrimCase cases[] = {
        {u"   ", u"", u"", u""},
        {u"ab \t\n", u"ab \t\n", u"ab", u"ab"},
        {u"\r\n x y ", u"x y ", u"\r\n x y", u"x y"},
        {u"", u"", u"", u""},
    };
    for (const TrimCase& test : cases) {
        SCOPED_TRACE(Printable(test.text));
        const WString text(test.text);
        EXPECT_EQ(text.TrimLeft(), test.left);
        EXPECT_EQ(text.TrimRight(), test.right);
        EXPECT_EQ(text.Trim(), test.both);
    }
    EXPECT_EQ(WString(u"--x-").TrimLeft(WString(u"-")), u"x-");
    EXPECT_EQ(WString(u"--x-").TrimRight(WString(u"-")), u"--x");
}

TEST(StringTTest, Splitting) {
    // Each unit of the separator text separates on its own. A leading or doubled separator yields
    // an empty piece, a trailing one does not, and an empty text yields one empty piece.
    const std::pair<const char16_t*, std::vector<std::string>> cases[] = {
        {u"a,,b", {"a", "", "b"}}, {u",a", {"", "a"}},          {u"a,", {"a"}}, {u"", {""}},
        {u"abc", {"abc"}},         {u"a;b,c", {"a", "b", "c"}},
    };
    for (const auto& [text, pieces] : cases) {
        SCOPED_TRACE(Printable(text));
        const StringArrayT<char16_t, char> split = WString(text).Split(WString(u",;"));
        std::vector<std::string> got;
        for (uint32_t index = 0; index < split.GetCount(); ++index)
            got.push_back(Printable(*split.GetItem(index)));
        EXPECT_EQ(got, pieces);
    }
}

TEST(StringTTest, ReplaceAny) {
    WString text(u"a.b c");
    // Replacing by a zero unit would cut the text, so the call leaves it as it is.
    text.ReplaceAny(WString(u". "), u'\0');
    EXPECT_EQ(text, u"a.b c");
    text.ReplaceAny(WString(u". "), u'_');
    EXPECT_EQ(text, u"a_b_c");
}

TEST(StringTTest, LeadingNumbers) {
    const std::tuple<const char16_t*, int32_t, double> cases[] = {
        {u"42", 42, 42},
        {u"  -7x", -7, -7},
        {u"+3.5e2z", 3, 350},
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u"\t12 3", 12, 12},
        {u"99999999999", 2147483647, 99999999999.0},
        {u"-99999999999", -2147483647 - 1, -99999999999.0},
        {u"1\x661", 1, 1},
    };
    for (const auto& [text, integer, floating] : cases) {
        SCOPED_TRACE(Printable(text));
        EXPECT_EQ(WString(text).ToInt(), integer);
        EXPECT_DOUBLE_EQ(WString(text).ToDouble(), floating);
    }
}

TEST(StringArrayTTest, FindByTextAndByPointer) {
    StringArrayT<char16_t, char> names;
    const WString idle(u"NID_IDLE");
    names.Add(WString(u"NID_OTHER"));
    names.Add(idle);
    names.Add(idle);
    // Both added copies share idle's buffer, so slots 1 and 2 match; the search by pointer answers
    // the last of them, whereas Find by text answers the first.
    EXPECT_EQ(names.FindByPointer(idle.GetBuffer()), 2);
    // The literal has the same text at another address, so it does not match.
    EXPECT_EQ(names.FindByPointer(u"NID_IDLE"), -1);
    EXPECT_EQ(names.Find(WString(u"nid_idle"), false), 1);
    EXPECT_EQ(names.Find(WString(u"nid_idle"), true), -1);
    EXPECT_EQ(names.Find(WString(u"NID_IDLE"), true), 1);
    const StringArrayT<char16_t, char> none;
    EXPECT_EQ(none.Find(idle, true), -1);
}

TEST(StringTTest, ToStringOfAValueIsItsTypeName) {
    EXPECT_EQ(ToString(5), u"int");
    EXPECT_EQ(ToString(ConstRCPtr<LRefCountedObject>()), u"");
}

TEST(StringTTest, ConversionToUTF8KeepsALoneSurrogateAtTheEnd) {
    const char16_t text[] = {u'a', 0xD800, 0};
    const WString wide(text);
    // The unchecked conversion writes the surrogate as three bytes, where ConvertUTF16ToUTF8 stops
    // before it and fails.
    EXPECT_STREQ(wide.ToUTF8().GetBuffer(), "a\xED\xA0\x80");
    EXPECT_STREQ(UTF8String(wide).GetBuffer(), "a\xED\xA0\x80");
}

// A UTF-16 unit given where a byte is taken would be cut to its low byte: such calls do not compile.
template <class String, class Unit>
constexpr bool kFindsUnit = requires(const String text, Unit unit) {
    text.Find(unit, 0);
};
template <class String, class Unit>
constexpr bool kAppendsUnitAsChar = requires(String text, Unit unit) {
    text.AppendChar(unit);
};

TEST(StringTTest, AUnitIsNeitherSearchedNorAppendedAsAByte) {
    static_assert(!kFindsUnit<WString, char16_t>);
    static_assert(!kAppendsUnitAsChar<WString, char16_t>);
    // The char forms must compile; otherwise the two checks above would also hold for a method
    // that cannot be called at all.
    static_assert(kFindsUnit<WString, char> && kAppendsUnitAsChar<WString, char>);
}

TEST(StringTTest, CheckedConversionReportsTextThatALockedStringCannotHold) {
    WString out;
    out.Lock(3);
    // Room for three units holds two letters, so the text is cut, and the result must say so. The
    // shorter text after it fits and succeeds.
    EXPECT_EQ(ConvertUTF8ToUTF16(out, "long-name.txt", -1), E_FAIL);
    EXPECT_EQ(out.AssignNarrow("ab", -1), S_OK);
    out.Unlock();
    EXPECT_EQ(out, u"ab");
}

TEST(StringTTest, InsertIntoALockedStringGrowsItAsAppendDoes) {
    // Start, middle and end of the text are tried, since the units behind the position have to
    // move within the enlarged buffer.
    for (int32_t position : {0, 1, 2}) {
        WString text(u"ab");
        text.Lock(3);
        EXPECT_EQ(text.Insert(position, u"XYZ"), S_OK);
        text.Unlock();
        std::u16string expected = u"ab";
        expected.insert(static_cast<size_t>(position), u"XYZ");
        EXPECT_EQ(text, expected.c_str()) << position;
    }
}

TEST(StringTTest, ReplaceAnyKeepsEveryUnitOfAFullLockedBuffer) {
    WString text;
    char16_t* units = text.Lock(3);
    units[0] = u'a';
    units[1] = u'.';
    units[2] = u'c'; // no room left for a terminator
    // A search for the terminator would run past the buffer here, so the replacement has to stop
    // at the end of the locked room.
    text.ReplaceAny(WString(u"."), u'_');
    text.Unlock();
    EXPECT_EQ(text, u"a_c");
}

TEST(StringTTest, IllFormedUTF8EqualsNothing) {
    // Conversion keeps the well-formed ab before the bad byte, so comparing just the converted
    // text would wrongly report equality.
    EXPECT_FALSE(WString(u"ab") == "ab\xFF");
    EXPECT_TRUE(WString(u"ab\u00e9") == "ab\xC3\xA9");
    EXPECT_TRUE(WString() == "");
}

TEST(StringTTest, CompareWithoutCaseFoldsAsciiLettersToLowerCase) {
    const std::tuple<const char16_t*, const char16_t*, int> cases[] = {
        {u"NID_Idle", u"nid_idle", 0}, {u"A", u"_", 1}, // folded to 'a', which sorts after '_'
        {u"abc", u"ABD", -1},          {u"ab", u"AB ", -1},
        {u"\u00c9", u"\u00e9", -1}, // only ASCII letters fold
    };
    for (const auto& [a, b, expected] : cases) {
        EXPECT_EQ(WString(a).CompareWithoutCase(WString(b)), expected) << Printable(WString(a));
        // Swapping the operands must flip the sign, as a consistent sort order requires.
        EXPECT_EQ(WString(b).CompareWithoutCase(WString(a)), -expected) << Printable(WString(a));
    }
}

TEST(StringTTest, LockZeroFillsNewRoomAndRefusesANegativeSize) {
    WString text(u"abc");
    EXPECT_EQ(text.Lock(-1), nullptr);
    // The refused negative size must not leave the string locked, or this Lock would answer null.
    const char16_t* units = text.Lock(10);
    for (int index = 3; index < 10; ++index)
        EXPECT_EQ(units[index], 0) << index;
    text.Unlock();
    EXPECT_EQ(text, u"abc");
}

} // namespace
} // namespace OV
