/*
 * Checks the path helpers on the running test program and on fixed strings; the first test holds
 * only while the binary is named test_platform_shell.
 */
#include "Platform/Shell/ProgramPath.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ProgramPathTest, NamesThisTestProgramAndItsFolder) {
    const std::string path = Platform::Shell::ProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.substr(path.rfind('/') + 1), "test_platform_shell");
    EXPECT_EQ(Platform::Shell::ProgramFolder() + "/test_platform_shell", path);
    // On a folder, X_OK asks for the right to enter it.
    EXPECT_EQ(access(Platform::Shell::ProgramFolder().c_str(), X_OK), 0);
}

TEST(ProgramPathTest, FolderOfSplitsOnEitherSeparator) {
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"/usr/bin/flashwell", "/usr/bin"},
        {"C:\\Tools\\flashwell.exe", "C:\\Tools"},
        {"a/b\\c", "a/b"},
        {"/flashwell", "/"},
        {"flashwell", ""},
        {"", ""},
    };
    // The last separator of either kind splits, so a/b\c gives a/b. The root keeps its slash, and
    // a bare name has an empty folder.
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::Shell::FolderOf(c.path), c.folder) << c.path;
    }
}

// Quotes go around the whole element, so an option with a blank in its value is quoted from its
// dash on.
TEST(ProgramPathTest, JoinCommandLineQuotesElementsWithBlanks) {
    EXPECT_EQ(Platform::Shell::JoinCommandLine(
                  {"/opt/flash well/flashwell", "-SILENT", "-FIRMWARE_IMAGE_NAME=a b.led"}),
              "\"/opt/flash well/flashwell\" -SILENT \"-FIRMWARE_IMAGE_NAME=a b.led\"");
    EXPECT_EQ(Platform::Shell::JoinCommandLine({"flashwell"}), "flashwell");
    EXPECT_EQ(Platform::Shell::JoinCommandLine({}), "");
}

} // namespace
