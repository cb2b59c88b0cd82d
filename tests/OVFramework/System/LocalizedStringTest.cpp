/*
 * Checks the lookup of user-visible texts in two process-wide string tables.
 * SetApplicationStringTables installs the framework table first and the application table second.
 * GetLocalizedString reads the application table, while GetErrorCodeText takes its pattern from
 * the framework table and falls back to a built-in sentence. The last test replaces the tables on
 * one thread while another reads them.
 */
#include "OVFramework/System/LocalizedString.h"

#include "OVFramework/System/ApplicationStringTables.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace OV {
namespace {

const char16_t* const kEnglishExceptionText =
    u"The application has encountered Error ID %d.  Please contact Orvane Technical Support.";

class LocalizedStringTest : public ::testing::Test {
protected:
    // The tables outlive a single test, so they are removed here to keep one test's texts out of
    // the next.
    void TearDown() override { SetApplicationStringTables(nullptr, nullptr); }
};

TEST_F(LocalizedStringTest, LooksTheKeyUpInTheApplicationTable) {
    SetApplicationStringTables(LStringTable::Create({{u"LABEL", u"Framework label"}}),
                               LStringTable::Create({{u"LABEL", u"Application label"}}));
    EXPECT_EQ(Printable(GetLocalizedString(u"LABEL")), "Application label");
}

// Comparing representations shows that the result shares the empty string's storage, which equal
// text alone would not prove. Keys are case-sensitive, a null key is allowed, and a key found only
// in the framework table still counts as missing.
TEST_F(LocalizedStringTest, AMissingKeyOrTableGivesTheSharedEmptyText) {
    const WString empty;
    SetApplicationStringTables(nullptr, LStringTable::Create({{u"LABEL", u"Application label"}}));
    EXPECT_EQ(GetLocalizedString(u"label").GetRepresentation(), empty.GetRepresentation());
    EXPECT_EQ(GetLocalizedString(nullptr).GetRepresentation(), empty.GetRepresentation());
    SetApplicationStringTables(LStringTable::Create({{u"LABEL", u"Framework label"}}), nullptr);
    EXPECT_EQ(GetLocalizedString(u"LABEL").GetRepresentation(), empty.GetRepresentation());
}

// A table's pattern is used when it has exactly one %d and no other conversion; otherwise the
// built-in text appears. %% is not a conversion and comes out as a single percent sign.
TEST_F(LocalizedStringTest, ErrorCodeTextInEveryState) {
    const std::string builtIn =
        "The application encountered problems during startup and will now close.  (Error code = 900)";
    const struct {
        const char* state;
        bool application;
        RCPtr<LStringTable> framework;
        std::string text;
    } cases[] = {
        {"framework table", true, LStringTable::Create({{u"EXCEPTION_ID", kEnglishExceptionText}}),
         "The application has encountered Error ID 900.  Please contact Orvane Technical Support."},
        {"no EXCEPTION_ID", true, LStringTable::Create({{u"LABEL", u"x"}}), builtIn},
        {"no framework table", true, nullptr, builtIn},
        {"no application", false, nullptr, builtIn},
        {"text with %s", true, LStringTable::Create({{u"EXCEPTION_ID", u"Fehler %s (%d)"}}), builtIn},
        {"text with two %d", true, LStringTable::Create({{u"EXCEPTION_ID", u"Error %d, line %d"}}), builtIn},
        {"text with %%", true, LStringTable::Create({{u"EXCEPTION_ID", u"100%% sure: %d"}}),
         "100% sure: 900"},
    };
    for (const auto& c : cases) {
        // The application table is present but empty here, so a text other than the built-in one
        // can only have come from the framework table.
        if (c.application)
            SetApplicationStringTables(c.framework, LStringTable::Create());
        else
            SetApplicationStringTables(nullptr, nullptr);
        EXPECT_EQ(Printable(GetErrorCodeText(900)), c.text) << c.state;
    }
}

TEST_F(LocalizedStringTest, ReadersKeepTheirTableWhileAnotherThreadReplacesIt) {
    const RCPtr<LStringTable> first = LStringTable::Create({{u"EXCEPTION_ID", u"first %d"}});
    const RCPtr<LStringTable> second = LStringTable::Create({{u"EXCEPTION_ID", u"second %d"}});
    std::thread writer([&] {
        for (int round = 0; round < 2000; ++round)
            SetApplicationStringTables(round % 2 ? first : second, nullptr);
    });
    for (int round = 0; round < 2000; ++round) {
        const std::string text = Printable(GetErrorCodeText(7));
        // The built-in text is also correct, because the reader may run before the writer has
        // installed its first table.
        EXPECT_TRUE(text == "first 7" || text == "second 7" ||
                    text.find("(Error code = 7)") != std::string::npos)
            << text;
    }
    // The writer uses both tables by reference, so it must finish before they go out of scope and
    // before TearDown clears the installed ones.
    writer.join();
}

} // namespace
} // namespace OV
