/*
 * Checks how POSIX locale names become Windows language ids by three routes: from a name directly,
 * from the environment of the user, and from the LANG line of a locale file. Where a route yields
 * no known language, the expected id is 0x0409, US English.
 */
#include "Platform/Shell/LanguageId.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace Platform::Shell {
namespace {

// The low ten bits of an id are the language and the bits above them the variant: 0x0C07 is
// language 0x07 with variant 3. An unknown territory keeps the language (de_BE gives 0x0407),
// while an unknown or missing language gives 0x0409.
TEST(LanguageIdTest, MapsLocaleNamesToWindowsLanguageIds) {
    const struct {
        const char* locale;
        uint16_t id;
    } cases[] = {
        {"de_AT.UTF-8", 0x0C07},
        {"de_DE.UTF-8", 0x0407},
        {"de_BE.UTF-8", 0x0407}, // unknown territory
        {"fr", 0x040C},
        {"fr_CA", 0x0C0C},
        {"en_GB.UTF-8@euro", 0x0809},
        {"pt_BR.UTF-8", 0x0416},
        {"pt_PT", 0x0816},
        {"ja_JP.eucJP", 0x0411},
        {"C", 0x0409},
        {"C.UTF-8", 0x0409},
        {"POSIX", 0x0409},
        {"", 0x0409},
        {"xx_YY.UTF-8", 0x0409},
        {"_AT", 0x0409},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageIdOfLocale(c.locale), c.id) << c.locale;
}

class UserLanguageTest : public ::testing::Test {
protected:
    TestSupport::ScopedEnvironment m_lcAll{"LC_ALL", nullptr};
    TestSupport::ScopedEnvironment m_lcMessages{"LC_MESSAGES", nullptr};
    TestSupport::ScopedEnvironment m_lang{"LANG", nullptr};

    static constexpr const char* kVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
};

// An empty value is skipped, but "C" is a choice: with LC_ALL set to it, the German LANG no longer
// counts.
TEST_F(UserLanguageTest, TakesTheFirstNonEmptyVariable) {
    const struct {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        uint16_t id;
    } cases[] = {
        {"fr_FR.UTF-8", "it_IT.UTF-8", "de_AT.UTF-8", 0x040C},
        {nullptr, nullptr, "de_AT.UTF-8", 0x0C07},
        {"", nullptr, "de_AT.UTF-8", 0x0C07},
        {"", "it_CH.UTF-8", "de_AT.UTF-8", 0x0810},
        {"C", nullptr, "de_AT.UTF-8", 0x0409},
        {nullptr, nullptr, nullptr, 0x0409},
        {"tlh_QO", nullptr, nullptr, 0x0409},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.lcAll, c.lcMessages, c.lang};
        // Each case sets or unsets all three variables, so nothing is left from the case before.
        // The values must stand in the order of kVariables.
        for (int index = 0; index < 3; ++index) {
            if (values[index])
                setenv(kVariables[index], values[index], 1);
            else
                unsetenv(kVariables[index]);
        }
        EXPECT_EQ(UserDefaultLanguageId(), c.id)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

// The second case has a LANGUAGE line that must not pass for LANG, then indentation, quotes and a
// carriage return around the value. LC_ALL in the file does not count.
TEST(SystemLanguageTest, ReadsTheLangLineOfTheLocaleFile) {
    const struct {
        const char* content;
        uint16_t id;
    } cases[] = {
        {"LANG=de_AT.UTF-8\n", 0x0C07},
        {"# comment\nLANGUAGE=fr_FR:fr\n  LANG=\"nl_BE.UTF-8\"\r\n", 0x0813},
        {"LC_ALL=fr_FR.UTF-8\n", 0x0409},
        {"", 0x0409},
    };
    const TestSupport::TemporaryFolder folder;
    const std::string path = folder / "locale";
    for (const auto& c : cases) {
        TestSupport::WriteFileText(path, c.content);
        EXPECT_EQ(SystemDefaultLanguageId(path.c_str()), c.id) << c.content;
    }
    EXPECT_EQ(SystemDefaultLanguageId("/nonexistent/locale"), 0x0409);
}

} // namespace
} // namespace Platform::Shell
