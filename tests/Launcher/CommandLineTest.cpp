/*
 * Runs the launcher's command line functions over tables of inputs and expected results.
 * SplitArguments and JoinArguments are checked on their own, while option parsing goes through
 * MsiArgumentsOf, which builds a CBootwell on a fake platform. The shell test chains both halves:
 * arguments are joined into one text, and that text is then parsed. Rows share no state, and a
 * failed EXPECT_EQ lets the later rows run, so one run shows each wrong row.
 */
#include "FakeLauncherPlatform.h"

#include "Launcher/Common/CBootwell.h"
#include "Launcher/Platform/WindowsCommandLine.h"

#include <gtest/gtest.h>

namespace {

using Arguments = std::vector<std::string>;

// A new platform and CBootwell for each call keep the options of one row from reaching the next.
// ParseCommandLine has to run before MsiArguments is read. The text is returned by value because
// bootwell ends with this function.
std::string MsiArgumentsOf(const std::string& commandLine) {
    LauncherTest::FakeLauncherPlatform platform;
    Launcher::CBootwell bootwell(platform, commandLine, {}, {});
    bootwell.ParseCommandLine();
    return bootwell.MsiArguments();
}

TEST(CommandLineTest, SplitArgumentsFollowsTheWindowsRules) {
    // Quotes only switch blanks between separator and text, so "a"b"c d" is the single argument
    // abc d. Blanks alone give no argument, but a pair of quotes gives an empty one. Backslashes
    // are halved only in front of a quote: a\\b keeps both of them.
    const struct {
        const char* text;
        Arguments arguments;
    } cases[] = {
        {"", {}},
        {" \t ", {}},
        {"/i \"/tmp/a b/TandrelInstaller.msi\" /quiet", {"/i", "/tmp/a b/TandrelInstaller.msi", "/quiet"}},
        {"  a\tb  ", {"a", "b"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"a\"b\"c d\"", {"abc d"}},
        {"\"unterminated text", {"unterminated text"}},
        {R"(a\\"b c")", {R"(a\b c)"}},     // 2n backslashes: n of them, and the quote toggles
        {R"(a\\\"b c)", {R"(a\"b)", "c"}}, // 2n+1: n of them and a literal quote
        {R"(C:\dir\ x)", {R"(C:\dir\)", "x"}},
        {R"(a\\b)", {R"(a\\b)"}},
        {R"(\\\\")", {R"(\\)"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Launcher::SplitArguments(c.text), c.arguments) << c.text;
    }
}

TEST(CommandLineTest, JoinArgumentsQuotesThoseWithBlanks) {
    // Joining is not the reverse of splitting: an empty argument adds nothing but its separator,
    // so {"", "x"} becomes " x", which splits into x alone. The text after -msiargs is delimited
    // even without blanks, because the parser takes its first character as the delimiter. Text
    // that holds quotes gets # instead, since the first inner quote would otherwise end it.
    const struct {
        Arguments arguments;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{"-quiet"}, "-quiet"},
        {{"-msiargs", "/i $MSIPATH /qn"}, "-msiargs \"/i $MSIPATH /qn\""},
        {{"-msiargs", "#/x", "$MSIPATH#"}, "-msiargs #/x $MSIPATH#"},
        {{"a\tb", "c"}, "\"a\tb\" c"},
        {{"", "x"}, " x"},
        // The text after -msiargs keeps a delimiter of its own, closed or not, and gets one otherwise.
        {{"-msiargs", "#/x $MSIPATH#"}, "-msiargs #/x $MSIPATH#"},
        {{"-msiargs", "#/x $MSIPATH"}, "-msiargs #/x $MSIPATH"},
        {{"-msiargs", "\"/qn\""}, "-msiargs \"/qn\""},
        {{"-msiargs", " #/qn#"}, "-msiargs  #/qn#"},
        {{"/MsiArgs", "/qn"}, "/MsiArgs \"/qn\""},
        {{"-msiargs", "$MSIPATH"}, "-msiargs \"$MSIPATH\""},
        {{"-msiargs", "PROP=\"a b\" /qn"}, "-msiargs #PROP=\"a b\" /qn#"},
        {{"-msiargs", ""}, "-msiargs "},
        {{"-msiargsx", "/qn"}, "-msiargsx /qn"},
        {{"-quiet", "/qn"}, "-quiet /qn"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Launcher::JoinArguments(c.arguments), c.text) << c.text;
    }
}

TEST(CommandLineTest, ParseCommandLineSetsTheInstallerArguments) {
    const std::string quiet = "/i $MSIPATH /quiet";
    // Options match as whole words in either case, so -quietly sets nothing. Any character can
    // delimit the text, as -x- giving x shows, but without a blank after -msiargs a quote is
    // accepted and # is not. An empty text between delimiters still counts: "-quiet -msiargs ##"
    // ends with no arguments.
    const struct {
        const char* commandLine;
        std::string msiArguments;
    } cases[] = {
        {"", ""},
        {"quiet", ""},
        {"-quiet", quiet},
        {"/QUIET", quiet},
        {"-Quiet", quiet},
        {"-quietly", ""},
        {"-other /x -quiet", quiet},
        {"-msiargs #/x $MSIPATH#", "/x $MSIPATH"},
        {"-msiargs \"/i $MSIPATH /qn\"", "/i $MSIPATH /qn"},
        {"-MSIARGS \t #a b#", "a b"},
        {"-msiargs\"a b\"", "a b"},
        {"-msiargs -x-", "x"},
        {"-msiargs ##", ""},
        // Unterminated or without text: nothing is taken.
        {"-msiargs #/x $MSIPATH", ""},
        {"-msiargs #", ""},
        {"-msiargs", ""},
        {"-msiargs#a#", ""},
        // The text of an unterminated one is still searched for options.
        {"-msiargs \"/quiet", quiet},
        // A later option overrides an earlier one.
        {"-quiet -msiargs #/x#", "/x"},
        {"-msiargs #/x# /quiet", quiet},
        {"-quiet -msiargs ##", ""},
        {"-msiargs #-quiet# -msiargs #/y#", "/y"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MsiArgumentsOf(c.commandLine), c.msiArguments) << c.commandLine;
    }
}

// What a user types in a shell reaches the parser as the README promises.
TEST(CommandLineTest, ShellArgumentsGiveTheInstallerArguments) {
    // In the last row the joined text is -quiet -msiargs #/x $MSIPATH. The # is not closed, so
    // -msiargs changes nothing and the arguments set by -quiet stay.
    const struct {
        Arguments arguments;
        std::string msiArguments;
    } cases[] = {
        {{"-msiargs", "/i $MSIPATH /qn"}, "/i $MSIPATH /qn"},
        {{"-msiargs", "/qn"}, "/qn"},
        {{"-msiargs", "#/x $MSIPATH /qn#"}, "/x $MSIPATH /qn"},
        {{"-msiargs", "\"/x $MSIPATH\""}, "/x $MSIPATH"},
        {{"-msiargs", "/i $MSIPATH PROP=\"a b\""}, "/i $MSIPATH PROP=\"a b\""},
        {{"-msiargs", "/i \"$MSIPATH\" /qn"}, "/i \"$MSIPATH\" /qn"},
        {{"-msiargs #/x $MSIPATH#"}, "/x $MSIPATH"},
        {{"-msiargs", "#/x", "$MSIPATH#"}, "/x $MSIPATH"},
        // Without its closing delimiter the text is not taken.
        {{"-msiargs", "#/x $MSIPATH"}, ""},
        {{"-msiargs", "#/x", "$MSIPATH"}, ""},
        {{"-msiargs", "\"/x $MSIPATH"}, ""},
        {{"-quiet", "-msiargs", "#/x $MSIPATH"}, "/i $MSIPATH /quiet"},
    };
    for (const auto& c : cases) {
        const std::string commandLine = Launcher::JoinArguments(c.arguments);
        // The message shows the joined text, which is what the parser saw, not the separate
        // arguments.
        EXPECT_EQ(MsiArgumentsOf(commandLine), c.msiArguments) << commandLine;
    }
}

TEST(CommandLineTest, FindNonBlankSkipsSpacesAndTabs) {
    // The result is a zero-based index, or -1 when there are only blanks. A line feed is not a
    // blank here, so "\n" gives 0.
    const struct {
        const char* text;
        int index;
    } cases[] = {{"", -1}, {" \t ", -1}, {"x", 0}, {" \tx y", 2}, {"\n", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Launcher::CBootwell::FindNonBlank(c.text), c.index) << c.text;
    }
}

} // namespace
