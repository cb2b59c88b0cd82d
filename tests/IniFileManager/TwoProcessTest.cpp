#include "IniFileManager/IniFileManager.h"

#include "tests/IniFileManager/ChildProcess.h"
#include "tests/IniFileManager/Helper/WriteLoopText.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <thread>

#include <sys/stat.h>

namespace {

using namespace IniFileManagerResult;

// The helper's environment: a home of its own and no XDG folders.
std::vector<std::string> HomeAt(const std::string& home) {
    return {"HOME=" + home, "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
}

TEST(TwoProcessTest, SkinIndexSetInOneRunIsReadInTheNext) {
    TestSupport::TemporaryFolder home;
    ChildProcess setter({SETTINGS_HELPER, "set-skin", "3"}, HomeAt(home.Path()));
    ASSERT_EQ(setter.Wait(), 0);
    ChildProcess getter({SETTINGS_HELPER, "get-skin"}, HomeAt(home.Path()));
    ASSERT_EQ(getter.Wait(), 0);
    EXPECT_EQ(getter.Output(), "3\n");

    // What the user finds.
    const std::string folder = home / ".config/Tandrel/Flashwell";
    EXPECT_EQ(TestSupport::ReadFileText(folder + "/UserSettings.ini"), "; IniFileManager settings, format 1\n"
                                                                       "; version 1_0_0\n"
                                                                       "; product Flashwell\n"
                                                                       "CurrentSkinIndex=3\n");
    for (const std::string& level : {home / ".config", home / ".config/Tandrel", folder}) {
        struct stat status {};
        ASSERT_EQ(stat(level.c_str(), &status), 0) << level;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << level;
    }
}

TEST(TwoProcessTest, WriterKilledAtAnyMomentLeavesAReadableFileOfWrittenValues) {
    TestSupport::TemporaryFolder folder;
    const std::string path = folder / "Settings.ini";
    std::mt19937 random(20240611);
    // The kill comes after a number of whole rounds, at a moment within the next one.
    std::uniform_int_distribution<int> rounds(0, 3);
    std::uniform_int_distribution<int> pause(0, 5000);
    int roundsAfterTheFirst = 0;
    std::string previousText;
    for (int kill = 0; kill < 25; ++kill) {
        ChildProcess writer({SETTINGS_HELPER, "write-loop", path}, {});
        ASSERT_TRUE(writer.WaitForLine()) << "the writer did not start";
        for (int round = rounds(random); round > 0; --round)
            ASSERT_TRUE(writer.WaitForLine()) << "the writer stopped writing";
        std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        writer.Kill();
        ASSERT_EQ(writer.Wait(), -1) << "the writer stopped by itself";

        int32_t handle = 0;
        ASSERT_EQ(OpenIniFile(path.c_str(), "1_0_0", "Flashwell", &handle), kDone) << "kill " << kill;
        // No copy of a killed writer stays once the file is opened again.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            EXPECT_EQ(entry.path().filename(), "Settings.ini") << "kill " << kill;
        int32_t round = 0;
        const int32_t roundResult = GetIniValueInt(handle, "Round", 0, &round);
        int32_t needed = 0;
        std::string text(8192, '\0');
        const int32_t textResult = GetIniValueStr(handle, "Text", "", text.data(), 8192, &needed);
        text.resize(text.find('\0'));
        CloseIniFile(handle, 0);

        if (roundResult == kAbsent) {
            // Killed before the first write reached the disk.
            EXPECT_EQ(textResult, kAbsent) << "kill " << kill;
            EXPECT_TRUE(previousText.empty()) << "kill " << kill;
            continue;
        }
        ASSERT_EQ(roundResult, kDone) << "kill " << kill;
        ASSERT_GE(round, 1);
        if (round > 1)
            ++roundsAfterTheFirst;
        // "Round" is written before "Text" in each round; a new writer starts again at round 1, after the
        // text that the one before it left.
        if (textResult == kAbsent) {
            EXPECT_TRUE(round == 1 && previousText.empty()) << "kill " << kill;
        } else {
            ASSERT_EQ(textResult, kDone) << "kill " << kill;
            EXPECT_TRUE(text == WriteLoopText(round) || text == WriteLoopText(round - 1) ||
                        (round == 1 && text == previousText))
                << "kill " << kill << ", round " << round;
        }
        previousText = text;
    }
    EXPECT_GT(roundsAfterTheFirst, 0);
}

} // namespace
