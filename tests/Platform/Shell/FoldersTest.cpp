/*
 * Checks how the per-user data and settings folders are found, how missing folder levels are
 * created, and how names become valid file names. The lookup tests control HOME and the XDG
 * variables through ScopedEnvironment objects, one set for each case. The creation tests work on
 * the real file system below a TemporaryFolder and look at the result with stat.
 */
#include "Platform/Shell/Folders.h"
#include "Platform/Shell/ValidFileName.h"

#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives 0 when stat fails, so a missing path fails the S_ISDIR check instead of needing a check of
// its own.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

// An XDG variable counts only with an absolute path: the third case has a relative and an empty
// value, and both give the folder below HOME.
TEST(FoldersTest, XdgFoldersWithTheirFallbacks) {
    const struct {
        const char* home;
        const char* data;
        const char* config;
        const char* machineData;
        const char* userConfig;
    } cases[] = {
        {"/home/ada", nullptr, nullptr, "/home/ada/.local/share", "/home/ada/.config"},
        {"/home/ada", "/srv/data", "/srv/config", "/srv/data", "/srv/config"},
        {"/home/ada", "relative/data", "", "/home/ada/.local/share", "/home/ada/.config"},
    };
    for (const auto& c : cases) {
        TestSupport::ScopedEnvironment home("HOME", c.home);
        TestSupport::ScopedEnvironment data("XDG_DATA_HOME", c.data);
        TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(Platform::Shell::MachineDataFolder(), c.machineData);
        EXPECT_EQ(Platform::Shell::UserConfigFolder(), c.userConfig);
    }
}

// A relative HOME would put the settings below whatever folder the program was started in.
TEST(FoldersTest, AMissingOrRelativeHomeComesFromThePasswordDatabase) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr);
    // The cast gives all elements of the braced list one type; a bare nullptr beside string
    // literals would not compile here.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/home", "."}) {
        TestSupport::ScopedEnvironment home("HOME", value);
        TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(Platform::Shell::HomeFolder(), entry->pw_dir);
        EXPECT_EQ(Platform::Shell::UserConfigFolder(), std::string(entry->pw_dir) + "/.config");
    }
}

TEST(FoldersTest, CreatesEveryMissingLevelPrivately) {
    TestSupport::TemporaryFolder folder;
    const std::string base = folder / "home/.config";
    // Neither "home" nor ".config" exists yet, so the levels of the base are created too. The
    // slash at its end must not be doubled in the result.
    const std::string created = Platform::Shell::CreateSubfolders(base + "/", {"Tandrel", "Flashwell"});
    EXPECT_EQ(created, base + "/Tandrel/Flashwell");
    for (const std::string& level : {folder / "home", base, base + "/Tandrel", created}) {
        EXPECT_TRUE(S_ISDIR(ModeOf(level))) << level;
        EXPECT_EQ(ModeOf(level) & 0777, 0700u) << level;
    }
    // Existing levels are fine; names become valid file names.
    EXPECT_EQ(Platform::Shell::CreateSubfolders(base, {"Tandrel", "a/b:c"}), base + "/Tandrel/a_b_c");
}

// The file stands in the way first as a named level, then inside the base path. These and an empty
// base all give an empty string.
TEST(FoldersTest, FailsWhereALevelIsAFile) {
    TestSupport::TemporaryFolder folder;
    TestSupport::WriteFileText(folder / "Tandrel", "not a folder");
    EXPECT_EQ(Platform::Shell::CreateSubfolders(folder.Path(), {"Tandrel", "Flashwell"}), "");
    EXPECT_EQ(Platform::Shell::CreateSubfolders(folder / "Tandrel/below", {"Flashwell"}), "");
    EXPECT_EQ(Platform::Shell::CreateSubfolders("", {"Tandrel"}), "");
}

TEST(FoldersTest, ValidFileNameReplacesTheFifteenCharacters) {
    EXPECT_EQ(Platform::Shell::MakeValidFileName("\\/:*?\"<>|&;,^()"), "_______________");
    // The literal is split because the "e" would otherwise be read as a further digit of the
    // escape \x9F. The UTF-8 bytes of the umlaut and the sharp s must pass unchanged.
    EXPECT_EQ(Platform::Shell::MakeValidFileName("Tandrel Gr\xC3\xBC\xC3\x9F"
                                                 "e [1.0]-x_y.z!"),
              "Tandrel Gr\xC3\xBC\xC3\x9F"
              "e [1.0]-x_y.z!");
    EXPECT_EQ(Platform::Shell::MakeValidFileName(std::u16string_view(u"a:b\u00E9(c)")), u"a_b\u00E9_c_");
    EXPECT_EQ(Platform::Shell::MakeValidFileName(""), "");
}

} // namespace
