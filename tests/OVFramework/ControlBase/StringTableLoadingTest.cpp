/*
 * Loads pairs of string documents, one for the application and one for the framework, and checks
 * which text each key ends up with for a requested language. Most tests write the documents to a
 * temporary folder and go through LoadStringTables; others name built-in documents or hand bytes
 * straight to ParseXML. Loading settles on one language for both documents and fills gaps with
 * English. It reports S_OK even when a document is missing or broken, so faults are looked for in
 * the captured standard error and in the last parse error.
 */
#include "OVFramework/ControlBase/ControlFactory.h"

#include "tests/Support/PrintableString.h"
#include "tests/Support/StandardErrorCapture.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace OV {
namespace {

// The framework makes a new fixture object for each test, so every test has its own folder and no
// document is carried over from another.
class StringTableLoadingTest : public ::testing::Test {
protected:
    // The S_OK check also holds for broken documents, which lets the failure test use this helper
    // too. Tests with a loop call it repeatedly with the same two file names, so each call has to
    // replace the documents of the one before.
    RCPtr<LControlFactory> Load(const std::string& application, const std::string& framework,
                                int32_t language) {
        RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
        EXPECT_EQ(factory->LoadStringTables(Write("StringTables.xml", application),
                                            Write("FrameworkStrings.xml", framework), language),
                  S_OK);
        return factory;
    }

    // The source of a new document holding bytes.
    WString Write(const std::string& name, const std::string& bytes) const {
        TestSupport::WriteFileText(m_folder / name, bytes);
        return Source(name);
    }
    // Only builds the path and creates nothing, so it also serves to name a document that does not
    // exist.
    WString Source(const std::string& name) const { return WString((m_folder / name).c_str()); }

    TestSupport::TemporaryFolder m_folder;
};

// The text of a key, or "(none)" when the table or the key is missing.
std::string Text(const LControlFactory& factory, const char16_t* table, const char16_t* key) {
    const RCPtr<LStringTable> strings = factory.GetStringTable(table);
    // The placeholder survives only because GetString leaves its output alone when the key is
    // missing; the result of the call is not looked at.
    WString text(u"(none)");
    if (strings)
        strings->GetString(key, text);
    return Printable(text);
}

// Each key has a different set of languages, so its text tells which pass supplied it. JOINED
// gives the same language twice, once as 0x0009 and once as 9; both are the number 9, and the two
// texts are joined.
const char kApplication[] = R"(<?xml version="1.0" encoding="utf-8"?>
<AnyRoot>
  <Application Name="Sprayline"/>
  <StringTable ID="|Sprayline">
    <String ID="ONLY_ENGLISH"><Locale LCID="0x0009">English only</Locale></String>
    <String ID="CHINESE"><Locale LCID="0x0009">English</Locale><Locale LCID="0x0004">Chinese</Locale></String>
    <String ID="TRADITIONAL"><Locale LCID="0x0009">English</Locale><Locale LCID="0x7c04">Traditional</Locale></String>
    <String ID="THREE"><Locale LCID="0x0009">en</Locale><Locale LCID="0x0004">zh</Locale><Locale LCID="0x000A">es</Locale></String>
    <String ID="JOINED"><Locale LCID="0x0009">one</Locale><Locale LCID="9"> two</Locale></String>
  </StringTable>
</AnyRoot>
)";

// Has no text for 0x7c04 or 0x000A, although the application has both. It has one for 0x000C,
// which the application lacks. These gaps drive the settled language in the table below.
const char kFramework[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Orvane_StringTable_Definitions>
  <StringTable ID="Framework">
    <String ID="REMAINING"><Locale LCID="0x0009">Remaining</Locale><Locale LCID="0x000C">Restant</Locale><Locale LCID="0x0004">Sheng</Locale></String>
    <String ID="EDIT_CUT"><Locale LCID="0x0009">Cut</Locale></String>
  </StringTable>
</Orvane_StringTable_Definitions>
)";

// A requested language is reduced to its primary one, as 0x0804 to 0x0004. 0x0404 and 0x0C04 are
// exceptions that look for 0x7c04 instead. A text in the chosen language stands in place of the
// English one, not beside it: THREE gives "zh", not "enzh".
TEST_F(StringTableLoadingTest, LanguagePassesAndEnglishFillingIn) {
    const struct {
        int32_t language;
        const char* chinese;
        const char* traditional;
        const char* three;
        const char* remaining;
        // The requested language is kept only when both documents have texts in it. For 0x080A the
        // application supplies "es", but the framework has nothing for 0x000A, so the result is
        // 0x0009.
        int32_t settled;
    } cases[] = {
        {0x0409, "English", "English", "en", "Remaining", 0x0009},
        {0x0009, "English", "English", "en", "Remaining", 0x0009},
        // French: the application has none, so the framework is read in English too.
        {0x0C0C, "English", "English", "en", "Remaining", 0x0009},
        {0x0804, "Chinese", "English", "zh", "Sheng", 0x0004},
        {0x0004, "Chinese", "English", "zh", "Sheng", 0x0004},
        {0x0404, "English", "Traditional", "en", "Remaining", 0x0009},
        {0x0C04, "English", "Traditional", "en", "Remaining", 0x0009},
        {0x080A, "English", "English", "es", "Remaining", 0x0009},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const RCPtr<LControlFactory> factory = Load(kApplication, kFramework, c.language);
        EXPECT_EQ(Text(*factory, u"|Sprayline", u"ONLY_ENGLISH"), "English only");
        EXPECT_EQ(Text(*factory, u"|Sprayline", u"CHINESE"), c.chinese);
        EXPECT_EQ(Text(*factory, u"|Sprayline", u"TRADITIONAL"), c.traditional);
        EXPECT_EQ(Text(*factory, u"|Sprayline", u"THREE"), c.three);
        EXPECT_EQ(Text(*factory, u"|Sprayline", u"JOINED"), "one two");
        EXPECT_EQ(Text(*factory, u"Framework", u"REMAINING"), c.remaining);
        EXPECT_EQ(Text(*factory, u"Framework", u"EDIT_CUT"), "Cut");
        EXPECT_EQ(factory->GetLanguage(), c.settled);
    }
}

TEST_F(StringTableLoadingTest, TheApplicationElementNamesTheApplicationTable) {
    // The constructor is given another name on purpose. The Application element replaces it, and
    // the application's table is then found under "|Sprayline", a bar followed by the new name.
    RCPtr<LControlFactory> factory(new LControlFactory(u"Other"));
    factory->LoadStringTables(Write("a.xml", kApplication), Source("missing.xml"), 0x0409);
    EXPECT_EQ(factory->GetApplicationName(), u"Sprayline");
    WString text;
    ASSERT_TRUE(factory->GetApplicationStringTable());
    EXPECT_TRUE(factory->GetApplicationStringTable()->GetString(u"ONLY_ENGLISH", text));
    EXPECT_FALSE(factory->GetFrameworkStringTable());
    EXPECT_FALSE(factory->GetStringTable(u"Sprayline|nothing"));
}

TEST_F(StringTableLoadingTest, HandedOutTablesAreSnapshots) {
    const RCPtr<LControlFactory> factory = Load(kApplication, kFramework, 0x0409);
    const RCPtr<LStringTable> first = factory->GetFrameworkStringTable();
    ASSERT_TRUE(first);
    // S_FALSE tells that the key existed and was overwritten, S_OK that it was added. Both changes
    // succeed on the copy, and the factory still answers with its own texts.
    EXPECT_EQ(first->SetString(u"EDIT_CUT", u"changed"), S_FALSE);
    EXPECT_EQ(first->SetString(u"NEW", u"added"), S_OK);
    EXPECT_EQ(Text(*factory, u"Framework", u"EDIT_CUT"), "Cut");
    EXPECT_EQ(Text(*factory, u"Framework", u"NEW"), "(none)");
    // The first table is still held here, so its address cannot have been reused, and a different
    // address means a different object.
    EXPECT_NE(factory->GetFrameworkStringTable().Get(), first.Get());
}

// Each failing document leaves one line "<source>:<line>: <text>" however many passes read it, keeps the
// texts before the fault, and leaves nothing behind for the next document.
TEST_F(StringTableLoadingTest, AFailedDocumentIsReportedOnceWithItsLineAndSpoilsNoOtherDocument) {
    const struct {
        const char* name;
        std::string document;
        std::string error;
        int32_t line;
    } cases[] = {
        {"syntax",
         "<Root>\n<StringTable ID=\"T\">\n<String ID=\"A\"><Locale LCID=\"9\">a</Locale></String>\n"
         "<String ID=\"B\"><Locale LCID=\"9\">b</Locale></String>\n<String ID=\"C\"><Locale "
         "LCID=\"9\">c</Wrong>\n"
         "</String></StringTable></Root>",
         "mismatched tag", 5},
        {"number",
         "<Root>\n<StringTable ID=\"T\">\n<String ID=\"A\"><Locale LCID=\"9\">a</Locale></String>\n"
         "<String ID=\"B\"><Locale LCID=\"9\">b</Locale></String>\n<String ID=\"C\"><Locale LCID=\"9\">c"
         "<Locale LCID=\"99999999999\">\n</Locale></Locale></String></StringTable></Root>",
         "the value \"99999999999\" of attribute LCID of element Locale is out of range", 5},
        {"empty", "", "no element found", 1},
        {"utf16 cut", std::string("\xFF\xFE<\0R\0/\0>", 7), "unclosed token", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to exist before the load, or the report would go to the real standard error.
        StandardErrorCapture capture;
        const RCPtr<LControlFactory> factory =
            Load(c.document,
                 "<Root>\n <StringTable ID=\"Framework\">\n  <String ID=\"X\"><Locale LCID=\"9\">x"
                 "</Locale></String>\n </StringTable>\n</Root>",
                 0x0409);
        // After this one line the capture must be quiet. The document may be read once for the
        // language and again for English, and a second report would show up here.
        EXPECT_EQ(capture.NextPiece(), Printable(Source("StringTables.xml")) + ":" + std::to_string(c.line) +
                                           ": " + c.error + "\n");
        EXPECT_TRUE(capture.IsQuiet());
        // The size separates the two long documents, which hold texts, from the empty and the cut
        // one, which hold none. C keeps its "c" because those characters were read before the
        // fault on the same line.
        if (c.document.size() > 100) {
            EXPECT_EQ(Text(*factory, u"T", u"A"), "a");
            EXPECT_EQ(Text(*factory, u"T", u"B"), "b");
            EXPECT_EQ(Text(*factory, u"T", u"C"), "c");
        }
        EXPECT_EQ(Text(*factory, u"Framework", u"X"), "x");
        // The framework document was the last one read, and it read well.
        EXPECT_EQ(factory->GetLastParseError(), c.error.c_str());
        EXPECT_EQ(factory->GetLastParseErrorLine(), c.line);
    }
}

TEST_F(StringTableLoadingTest, MissingDocumentsAreReportedAndLeaveNoTexts) {
    StandardErrorCapture capture;
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    // One document is a file and the other a built-in one, and each kind has its own wording. The
    // reports come in the order of the arguments, and neither has a line number.
    EXPECT_EQ(factory->LoadStringTables(Source("none.xml"), u"::NO_SUCH_DOCUMENT", 0x0407), S_OK);
    EXPECT_EQ(capture.NextPiece(), Printable(Source("none.xml")) + ": no such file\n");
    EXPECT_EQ(capture.NextPiece(), "::NO_SUCH_DOCUMENT: the program carries no such document\n");
    EXPECT_FALSE(factory->GetApplicationStringTable());
    EXPECT_FALSE(factory->GetFrameworkStringTable());
    // With no text in the requested 0x0407 anywhere, the language settles on English, although
    // there is no English text either.
    EXPECT_EQ(factory->GetLanguage(), 0x0009);
}

TEST_F(StringTableLoadingTest, EmbeddedDocumentsAreNamedAsTheirFileNames) {
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    // The test program has to carry a document named "Fixture Strings.xml" whose Framework table
    // has the key EDIT_COPY. The missing application document does not keep the framework's from
    // being read.
    EXPECT_EQ(factory->LoadStringTables(u"::NO_SUCH_DOCUMENT", u"::Fixture Strings.xml", 0x0409), S_OK);
    EXPECT_EQ(Text(*factory, u"Framework", u"EDIT_COPY"), "Copy");
}

TEST(ParseXMLTest, RefusesADocumentLongerThanExpatTakesWithoutReadingIt) {
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    const char bytes[] = "<Root/>";
    // The array has only 8 bytes, so the length must be refused before a byte is read. The sum is
    // done in size_t, where INT_MAX + 1 does not overflow; Expat takes its length as an int, which
    // makes this the first length too large.
    EXPECT_EQ(factory->ParseXML(bytes, size_t{INT_MAX} + 1), E_FAIL);
    EXPECT_EQ(factory->GetLastParseError(), u"the document is too large");
    // One is taken off for the zero that ends the literal: 7 bytes parse, and all 8 do not.
    EXPECT_EQ(factory->ParseXML(bytes, sizeof bytes - 1), S_OK);
    // A zero byte is not the end of a document.
    EXPECT_EQ(factory->ParseXML(bytes, sizeof bytes), E_FAIL);
    EXPECT_EQ(factory->GetLastParseError(), u"not well-formed (invalid token)");
}

} // namespace
} // namespace OV
