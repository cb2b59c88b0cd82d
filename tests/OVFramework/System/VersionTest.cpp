/*
 * Checks how Version reads a module's version record and what it raises when that fails. The
 * constructor asks its source for the module's file name, then for the version block, and then
 * chooses a translation whose strings the getters return. Most tests put FakeVersionSource in
 * place of the real source, and BlockOf builds blocks that reveal which translation was chosen.
 * The last three use the default source with real and invalid module handles. Failures arrive as
 * runtime errors whose message contains the text of an error code.
 */
#include "OVFramework/System/Version.h"

#include "OVFramework/System/ApplicationStringTables.h"
#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace OV {
namespace {

using Platform::Shell::VersionBlock;
using Platform::Shell::VersionTranslation;

// Starts out as a source from which a record can be read, apart from the empty block; each test
// fills the block and changes just the fields it is about.
class FakeVersionSource final : public IVersionSource {
public:
    std::string GetModuleFileName(Platform::Shell::ModuleHandle) const override { return moduleFileName; }
    BlockState ReadVersionBlock(const std::string& fileName, VersionBlock& out) const override {
        readFileName = fileName;
        // The block is handed out only in the Read state; in the others the caller's block stays
        // as it was.
        if (state == BlockState::Read)
            out = block;
        return state;
    }
    uint16_t GetUserDefaultLangID() const override { return userLanguage; }
    uint16_t GetSystemDefaultLangID() const override { return systemLanguage; }

    std::string moduleFileName = "C:\\Program Files\\Tandrel\\Flashwell.exe";
    BlockState state = BlockState::Read;
    VersionBlock block;
    uint16_t userLanguage = 0x0409;
    uint16_t systemLanguage = 0x0409;
    // Mutable because ReadVersionBlock is const but has to note the name it was asked for.
    mutable std::string readFileName;
};

// A block whose every pair has its own product name, "<language>/<code page>" in hexadecimal.
VersionBlock BlockOf(std::vector<VersionTranslation> pairs) {
    VersionBlock block;
    for (const VersionTranslation& pair : pairs) {
        // Two four-digit hexadecimal numbers and the terminator: 0x0409 with code page 1252 gives
        // "040904e4".
        char table[9];
        std::snprintf(table, sizeof table, "%04x%04x", pair.language, pair.codePage);
        char name[16];
        // Upper case with a slash, unlike the path, so that a result shows which pair's product
        // name was read.
        std::snprintf(name, sizeof name, "%04X/%04X", pair.language, pair.codePage);
        block.values[u"\\StringFileInfo\\" + std::u16string(table, table + 8) + u"\\ProductName"] =
            std::u16string(name, name + std::char_traits<char>::length(name));
    }
    // Moved only now, because the loop above still reads the pairs.
    block.translations = std::move(pairs);
    return block;
}

// The order is the user's language, the system's, English, then the first pair. Only the primary
// language, the low ten bits, is compared: 0x0C07 and 0x0407 both give 0x07. The earliest match
// wins, so 0x0C07 is chosen for user 0x0407 although an exact pair follows it. In the expected
// names, code pages 1252 and 1200 appear as 04E4 and 04B0.
TEST(VersionTest, ChoosesTheTranslationByPrimaryLanguage) {
    const struct {
        const char* why;
        std::vector<VersionTranslation> pairs;
        uint16_t user;
        uint16_t system;
        const char* chosen;
    } cases[] = {
        {"user's language, other sub-language",
         {{0x0409, 1252}, {0x0407, 1252}},
         0x0C07,
         0x0409,
         "0407/04E4"},
        {"system's language", {{0x0409, 1252}, {0x0407, 1252}}, 0x040C, 0x0C07, "0407/04E4"},
        {"English", {{0x0407, 1200}, {0x0409, 1200}}, 0x040C, 0x040C, "0409/04B0"},
        {"first pair", {{0x0407, 1200}, {0x0410, 1200}}, 0x040C, 0x040C, "0407/04B0"},
        {"first of two matches", {{0x0C07, 1200}, {0x0407, 1200}}, 0x0407, 0x0409, "0C07/04B0"},
        {"user before system", {{0x040C, 1200}, {0x0407, 1200}}, 0x0407, 0x040C, "0407/04B0"},
    };
    for (const auto& c : cases) {
        FakeVersionSource source;
        source.block = BlockOf(c.pairs);
        source.userLanguage = c.user;
        source.systemLanguage = c.system;
        EXPECT_EQ(Printable(Version(nullptr, source).GetProductName()), c.chosen) << c.why;
    }
}

TEST(VersionTest, QueriesTheLowerCaseZeroFilledPathOfTheChosenTranslation) {
    FakeVersionSource source;
    source.userLanguage = 0x0C07;
    source.block.translations = {{{0x0C07, 0x04E4}}};
    source.block.values = {
        {u"\\StringFileInfo\\0c0704e4\\CompanyName", u"Tandrel GmbH"},
        {u"\\StringFileInfo\\0C0704E4\\ProductName", u"upper-case path"},
        {u"\\StringFileInfo\\040904b0\\ProductName", u"other translation"},
        {u"\\StringFileInfo\\0c0704e4\\ProductVersion", u"1.0.0.0"},
    };
    const Version version(nullptr, source);
    // The source gave a full path, but the block is requested by the bare file name.
    EXPECT_EQ(source.readFileName, "Flashwell.exe");
    EXPECT_EQ(Printable(version.GetCompanyName()), "Tandrel GmbH");
    // The product name exists only under an upper-case path and under another translation. Neither
    // may be used instead, so the result is empty.
    EXPECT_EQ(Printable(version.GetProductName()), "");
    EXPECT_EQ(Printable(version.GetProductVersion()), "1.0.0.0");
}

TEST(VersionTest, EveryConstructionFailureRaisesItsErrorCodeText) {
    const std::string builtIn =
        "The application encountered problems during startup and will now close.  (Error code = %d)";
    const struct {
        const char* why;
        // Breaks one thing in a source that would otherwise succeed, so the expected code can have
        // only that cause.
        void (*spoil)(FakeVersionSource&);
        int code;
        // Part of the message, and a fixed number for each failure, so it has to stay as it is
        // when code moves.
        int line;
    } cases[] = {
        {"no file name", [](FakeVersionSource& s) { s.moduleFileName.clear(); }, 903, 148},
        {"no block", [](FakeVersionSource& s) { s.state = IVersionSource::BlockState::None; }, 902, 143},
        {"unreadable", [](FakeVersionSource& s) { s.state = IVersionSource::BlockState::Unreadable; }, 901,
         133},
        {"no translation", [](FakeVersionSource& s) { s.block.translations.reset(); }, 900, 128},
        {"empty translation", [](FakeVersionSource& s) { s.block.translations.emplace(); }, 900, 128},
    };
    // Runs every failure once with the built-in sentence and once with a pattern from the
    // framework table, since the message takes its text from whichever is in force.
    for (const bool withTable : {false, true}) {
        SetApplicationStringTables(
            withTable ? LStringTable::Create({{u"EXCEPTION_ID", u"Error ID %d."}}) : nullptr, nullptr);
        for (const auto& c : cases) {
            FakeVersionSource source;
            source.block = BlockOf({{0x0409, 1200}});
            c.spoil(source);
            std::string message = withTable ? "Error ID %d." : builtIn;
            // Puts the code in place of %d, as the error text itself should have done.
            message.replace(message.find("%d"), 2, std::to_string(c.code));
            try {
                Version version(nullptr, source);
                ADD_FAILURE() << c.why << ": nothing raised";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()),
                          "Runtime Error : " + message +
                              " : OV::Version::Version : application\\Version : Line " +
                              std::to_string(c.line))
                    << c.why;
            }
        }
    }
    // No fixture cleans up here, and the tests below look for the built-in "(Error code = ...)"
    // wording, which a table left installed would replace.
    SetApplicationStringTables(nullptr, nullptr);
}

TEST(VersionTest, TheProgramsOwnRecordNamesTheProduct) {
    const Version version(Platform::Shell::kProgramModule);
    EXPECT_EQ(Printable(version.GetCompanyName()), "Tandrel");
    EXPECT_EQ(Printable(version.GetProductName()), "Flashwell");
    EXPECT_EQ(Printable(version.GetProductVersion()), "1.0.0.0");
}

// The handle is a genuine one and the library has a file name, so construction gets past 903 and
// fails with 902 for the absent block.
TEST(VersionTest, AnyOtherModuleHasNoRecord) {
    void* library = dlopen("libm.so.6", RTLD_NOW);
    ASSERT_NE(library, nullptr);
    try {
        Version version(library);
        ADD_FAILURE() << "nothing raised";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("(Error code = 902)"), std::string::npos) << error.what();
    }
    // Released only after the constructor has used the handle.
    dlclose(library);
}

// The address of a local array is no loader handle, so no file name can be found for it and the
// code is 903, the same as for an empty name.
TEST(VersionTest, AHandleTheLoaderDidNotGiveIsRefused) {
    int notAModule[64] = {};
    try {
        Version version(notAModule);
        ADD_FAILURE() << "nothing raised";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("(Error code = 903)"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace OV
