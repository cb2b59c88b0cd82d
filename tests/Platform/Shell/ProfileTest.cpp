/*
 * Writes binary values as hex digits into INI files and reads them back, checking both the decoded
 * bytes and the file's exact text. The tests pass bytes from WriteProfileBinary to
 * GetProfileBinary through a file in a temporary folder of their own, so they share no state. They
 * also hold a write to leaving no stray copy beside the file, save one that another writer has
 * locked.
 */
#include "Platform/Shell/Profile.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Platform::Shell {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ProfileTest, EntriesRoundTripEveryByteAndKeepTheOtherLines) {
    const TestSupport::TemporaryFolder folder;
    const std::string file = folder / "Profile.ini";
    TestSupport::WriteFileText(file, "; kept\n[Other]\nWP=01\n[Window]\nX=AB\n");
    // Takes in both ends of the byte range and the step from 0x7F to 0x80, where a signed char
    // would change sign.
    const Bytes placement = {0x00, 0xFF, 0x7F, 0x80, 0x2C};
    ASSERT_TRUE(WriteProfileBinary(file, "Window", "WP", placement));
    // An empty value is still an entry: it reads back as no bytes rather than nullopt, and its new
    // section goes to the end of the file.
    ASSERT_TRUE(WriteProfileBinary(file, "New", "Empty", {}));
    EXPECT_EQ(GetProfileBinary(file, "Window", "WP"), placement);
    EXPECT_EQ(GetProfileBinary(file, "New", "Empty"), Bytes{});
    EXPECT_EQ(GetProfileBinary(file, "Other", "WP"), Bytes{0x01});
    EXPECT_EQ(TestSupport::ReadFileText(file),
              "; kept\n[Other]\nWP=01\n[Window]\nX=AB\nWP=00FF7F802C\n[New]\nEmpty=\n");
    ASSERT_TRUE(WriteProfileBinary(file, "Other", "WP", {0xFF}));
    EXPECT_EQ(GetProfileBinary(file, "Other", "WP"), Bytes{0xFF});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1)
        << "no temporary file left";
}

TEST(ProfileTest, MalformedOrMissingEntriesAreAbsent) {
    const TestSupport::TemporaryFolder folder;
    const std::string file = folder / "Profile.ini";
    EXPECT_EQ(GetProfileBinary(file, "Window", "WP"), std::nullopt) << "no file";
    TestSupport::WriteFileText(
        file, "Outside=00\n[Window]\nOdd=ABC\nDigit=0G\nSign=-1\nSpace= 1\nNoValue\nWPX=00\nLower=ab\r\n");
    // A value counts only as whole pairs of hex digits: ABC has one too many, and a lenient number
    // parser would let -1 or a leading blank through. WP has to miss although WPX begins with it.
    for (const char* entry : {"Outside", "Odd", "Digit", "Sign", "Space", "NoValue", "WP", "Missing"})
        EXPECT_EQ(GetProfileBinary(file, "Window", entry), std::nullopt) << entry;
    EXPECT_EQ(GetProfileBinary(file, "Window", "Lower"), Bytes{0xAB});
    EXPECT_FALSE(WriteProfileBinary(folder / "missing/Profile.ini", "Window", "WP", {0x00}));
}

// A writer killed before its rename leaves a copy that nobody locks: the next write removes it, and keeps the
// copy of a writer that still lives.
TEST(ProfileTest, AWriteRemovesTheCopiesThatKilledWritersLeft) {
    const TestSupport::TemporaryFolder folder;
    const std::string file = folder / "Profile.ini";
    TestSupport::WriteFileText(folder / "Profile.ini.tmp-AbC123", "[Window]\nWP=01\n");
    TestSupport::WriteFileText(folder / "Profile.ini.tmp-Living", "[Window]\nWP=02\n");
    // flock ties the lock to this open file, so the copy counts as in use until the close, even
    // for a write from the same process.
    const int living = ::open((folder / "Profile.ini.tmp-Living").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(living, LOCK_EX), 0);
    ASSERT_TRUE(WriteProfileBinary(file, "Window", "WP", {0x03}));
    ::close(living);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Profile.ini", "Profile.ini.tmp-Living"}));
    EXPECT_EQ(GetProfileBinary(file, "Window", "WP"), Bytes{0x03});
}

} // namespace
} // namespace Platform::Shell
