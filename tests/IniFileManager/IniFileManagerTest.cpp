/*
 * Tests the settings library through its plain functions: opening a file gives a number as its
 * handle, a change through the handle is written to disk at once, and strings come back through a
 * buffer whose size the caller asks for first. The fixture opens one handle on a path in a
 * temporary folder before each test. Many tests make changes through it and then read the file
 * through a second, freshly opened handle, so that both the view in memory and the stored text are
 * checked. Others put a file, folder or FIFO in place first and check how opening or writing
 * answers.
 */
#include "IniFileManager/IniFileManager.h"

#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/Deadline/UnprivilegedRun.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace IniFileManagerResult;
using TestSupport::ReadFileText;
using TestSupport::WriteFileText;

// What a string getter answered. The text stays empty when the first call already ends with
// something other than kBufferTooSmall.
struct Text {
    int32_t result;
    std::string text;
};

// Reads a string the way the proxy does: ask for the size, then read.
template <class Getter>
Text ReadString(Getter getter) {
    // The size that comes back counts the terminating zero: "hello" needs 6.
    int32_t needed = 0;
    int32_t result = getter(nullptr, 0, &needed);
    if (result != kBufferTooSmall)
        return {result, {}};
    std::string buffer(static_cast<size_t>(needed), '\0');
    result = getter(buffer.data(), needed, &needed);
    // Cuts the text at its terminating zero, so that "hello" in a buffer of 6 compares as 5 bytes.
    buffer.resize(buffer.find('\0') == std::string::npos ? buffer.size() : buffer.find('\0'));
    return {result, buffer};
}

// Gives each test a folder of its own and an open handle on Settings.ini in it. The file itself
// does not exist until a test writes it.
class IniFileManagerTest : public testing::Test {
protected:
    void SetUp() override { m_handle = Open(); }
    void TearDown() override { CloseIniFile(m_handle, 0); }

    // The handle is checked to be above 0 whatever result is expected, because a file that was set
    // aside (kSetAside) still gives a working handle.
    int32_t Open(int32_t expected = kDone) {
        int32_t handle = 0;
        EXPECT_EQ(OpenIniFile(m_path.c_str(), "1_0_0", "Flashwell", &handle), expected);
        EXPECT_GT(handle, 0);
        return handle;
    }
    // A second handle on the file as it is on disk now.
    int32_t Reopen() {
        // Closing with 0 does not write, so the old handle leaves the file as it is. On the first
        // call m_reopened is still 0, a number that no opened handle has.
        CloseIniFile(m_reopened, 0);
        m_reopened = Open();
        return m_reopened;
    }
    static Text Value(int32_t handle, const char* key, const char* fallback = "") {
        return ReadString([&](char* buffer, int32_t size, int32_t* needed) {
            return GetIniValueStr(handle, key, fallback, buffer, size, needed);
        });
    }
    static Text Item(int32_t handle, const char* key, int32_t index) {
        return ReadString([&](char* buffer, int32_t size, int32_t* needed) {
            return GetArrayItemAt(handle, key, index, buffer, size, needed);
        });
    }
    // Lists the names under a node by index. The count starts at -1, so the loop does not run if
    // the call leaves it alone, and a node without keys gives an empty list.
    static std::vector<std::string> Keys(int32_t handle, const char* key) {
        int32_t count = -1;
        GetKeyCount(handle, key, &count);
        std::vector<std::string> keys;
        for (int32_t index = 0; index < count; ++index) {
            keys.push_back(ReadString([&](char* buffer, int32_t size, int32_t* needed) {
                               return GetKeyNameAt(handle, key, index, buffer, size, needed);
                           }).text);
        }
        return keys;
    }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.Path()))
            names.push_back(entry.path().filename().string());
        // The directory iterator promises no order, so the names are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must be declared before m_path, which is built from it.
    TestSupport::TemporaryFolder m_folder;
    std::string m_path = m_folder / "Settings.ini";
    int32_t m_handle = 0;
    int32_t m_reopened = 0;
};

TEST_F(IniFileManagerTest, StringValuesComeBackByteForByte) {
    const std::string longest(static_cast<size_t>(kIniMaxValueBytes), 'v');
    // "Escapes" holds both a backslash followed by the letter n and a real line break: the two
    // must not become the same on disk. "Syntax" holds the characters that have a meaning
    // elsewhere in the file, and "Blanks" has spaces at both ends that must not be trimmed.
    const struct {
        const char* key;
        std::string value;
    } cases[] = {
        {"Plain", "text"},
        {"Escapes", "back\\slash\\n, line\nbreak, cr\rtab\t, \\\\ end\\"},
        {"Blanks", "  around and  inside  "},
        {"NonAscii", "Gr\xC3\xBC\xC3\x9F"
                     "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB9"},
        {"Empty", ""},
        {"Syntax", "=[section]; # not a comment"},
        {"Section/Nested/Value", "deep"},
        {"Longest", longest},
    };
    // The first round reads from the handle that made the change; the second, after Reopen, reads
    // what the parser made of the file.
    for (const auto& c : cases) {
        ASSERT_EQ(SetIniValueStr(m_handle, c.key, c.value.c_str()), kDone) << c.key;
        EXPECT_EQ(Value(m_handle, c.key).text, c.value) << c.key;
    }
    const int32_t reopened = Reopen();
    for (const auto& c : cases) {
        const Text read = Value(reopened, c.key);
        EXPECT_EQ(read.result, kDone) << c.key;
        EXPECT_EQ(read.text, c.value) << c.key;
    }
    int32_t needed = 0;
    EXPECT_EQ(GetIniValueStr(reopened, "Longest", "", nullptr, 0, &needed), kBufferTooSmall);
    // The longest value with its terminating zero takes exactly 1 MiB, so kIniMaxValueBytes is
    // 1048575.
    EXPECT_EQ(needed, 1024 * 1024);
}

TEST_F(IniFileManagerTest, RefusesValuesTooLongOrIllFormed) {
    // One byte over the limit. The other values are ill-formed UTF-8: a first byte without its
    // second, an encoded surrogate (U+D800), and an overlong form of '/'.
    const std::string tooLong(static_cast<size_t>(kIniMaxValueBytes) + 1, 'v');
    for (const std::string& value :
         {tooLong, std::string("\xC3"), std::string("\xED\xA0\x80"), std::string("\xC0\xAF")}) {
        EXPECT_EQ(SetIniValueStr(m_handle, "Key", value.c_str()), kBadArgument) << value.size();
        EXPECT_EQ(SetArrayItemAt(m_handle, "Array", 0, value.c_str()), kBadArgument) << value.size();
    }
    EXPECT_EQ(SetIniValueStr(m_handle, "Key", nullptr), kBadArgument);
    EXPECT_FALSE(DoesNodeExist(m_handle, "Key"));
    // A refused change must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(IniFileManagerTest, RefusesBadNamesAndTrimsGoodOnes) {
    const std::string longest(static_cast<size_t>(kIniMaxNameBytes), 'n');
    // Blanks around a part of a name are trimmed, so "   " and "a/ /b" end up with an empty part
    // and are refused like "" and "a//b". A '=' or a bracket would be read as syntax. The last two
    // names are one byte too long, once in the root and once below a section.
    for (const std::string& key : std::vector<std::string>{
             "", "/", "Section/", "/Value", "a//b", "x=y", "[x]", "a]", "tab\tinside", "ctl\x01", "del\x7F",
             "   ", "\xC3", "a/ /b",
             // A line that begins so is a comment: the value would be lost on reading.
             ";x", "#x", " #x", "Section/;x", "#Section/x", longest + "n", "Section/" + longest + "n"}) {
        EXPECT_EQ(SetIniValueInt(m_handle, key.c_str(), 1), kBadArgument) << key.substr(0, 20);
        int32_t value = 5;
        EXPECT_EQ(GetIniValueInt(m_handle, key.c_str(), 5, &value), kBadArgument) << key.substr(0, 20);
        EXPECT_EQ(value, 5) << key.substr(0, 20);
    }
    EXPECT_FALSE(std::filesystem::exists(m_path));
    EXPECT_EQ(SetIniValueInt(m_handle, nullptr, 1), kBadArgument);
    // Each part is trimmed by itself, tabs included, so this is stored as Outer/Inner. A tab
    // inside a name, as in the list above, is refused.
    EXPECT_EQ(SetIniValueStr(m_handle, "  Outer /\tInner  ", "trimmed"), kDone);
    // A ';' or '#' that does not begin the name is allowed. The length limit holds for each part,
    // not for the whole path, so two parts of full length are fine.
    for (const std::string& key : std::vector<std::string>{"a;b", "a#", longest, longest + "/" + longest})
        EXPECT_EQ(SetIniValueStr(m_handle, key.c_str(), "kept"), kDone) << key.substr(0, 20);
    const int32_t reopened = Reopen();
    EXPECT_EQ(Value(reopened, "Outer/Inner").text, "trimmed");
    for (const std::string& key : std::vector<std::string>{"a;b", "a#", longest, longest + "/" + longest})
        EXPECT_EQ(Value(reopened, key.c_str()).text, "kept") << key.substr(0, 20);
    // The longest name is now both a value in the root and a section with one key. Asking for that
    // section's first key shows that a name of full length comes back whole.
    const Text name = ReadString([&](char* buffer, int32_t size, int32_t* needed) {
        return GetKeyNameAt(reopened, longest.c_str(), 0, buffer, size, needed);
    });
    EXPECT_EQ(name.text, longest);
}

TEST_F(IniFileManagerTest, IntegersAndTextThatIsNoNumber) {
    // Only an optional minus and decimal digits count as a number. 2147483648 is one above the
    // largest int32_t, so it gives kNotANumber and the default of 99 rather than a wrapped value.
    // An empty string is stored text that is no number, which differs from an absent key.
    const struct {
        const char* stored;
        int32_t result;
        int32_t value;
    } cases[] = {
        {"12", kDone, 12},
        {"-7", kDone, -7},
        {"007", kDone, 7},
        {"2147483647", kDone, 2147483647},
        {"-2147483648", kDone, INT32_MIN},
        {"2147483648", kNotANumber, 99},
        {"+5", kNotANumber, 99},
        {" 5", kNotANumber, 99},
        {"5 ", kNotANumber, 99},
        {"0x10", kNotANumber, 99},
        {"five", kNotANumber, 99},
        {"", kNotANumber, 99},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetIniValueStr(m_handle, "Number", c.stored), kDone);
        // Starts at 0 so that a 99 afterwards proves that the call filled in the default.
        int32_t value = 0;
        EXPECT_EQ(GetIniValueInt(m_handle, "Number", 99, &value), c.result) << c.stored;
        EXPECT_EQ(value, c.value) << c.stored;
    }
    int32_t value = 0;
    EXPECT_EQ(GetIniValueInt(m_handle, "Absent", 7, &value), kAbsent);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(SetIniValueInt(m_handle, "CurrentSkinIndex", -3), kDone);
    EXPECT_EQ(GetIniValueInt(Reopen(), "CurrentSkinIndex", 0, &value), kDone);
    EXPECT_EQ(value, -3);
    // An integer is stored as its decimal text and can be read as a string too.
    EXPECT_EQ(Value(m_reopened, "CurrentSkinIndex").text, "-3");
}

// Array items are values named by their index in a section of the array's name, which is why other
// values can stand beside them.
TEST_F(IniFileManagerTest, ArraysGrowShrinkAndCloseGaps) {
    int32_t count = -1;
    // An absent array answers kAbsent and still sets the count, here from -1 to 0.
    EXPECT_EQ(GetArrayCount(m_handle, "Skins", &count), kAbsent);
    EXPECT_EQ(count, 0);
    // Growing an array fills it with empty items.
    EXPECT_EQ(SetArrayCount(m_handle, "Skins", 2), kDone);
    EXPECT_EQ(Item(m_handle, "Skins", 1).text, "");
    EXPECT_EQ(SetArrayItemAt(m_handle, "Skins", 0, "Dark"), kDone);
    EXPECT_EQ(SetArrayItemAt(m_handle, "Skins", 1, "Light"), kDone);
    EXPECT_EQ(SetArrayItemAt(m_handle, "Skins", 2, "Blue"), kDone); // appends
    // There are three items now, so index 3 would append, but index 4 would leave a gap and is
    // refused.
    EXPECT_EQ(SetArrayItemAt(m_handle, "Skins", 4, "Gap"), kBadArgument);
    EXPECT_EQ(SetArrayItemAt(m_handle, "Skins", -1, "Before"), kBadArgument);
    EXPECT_EQ(SetIniValueStr(m_handle, "Skins/Name", "not an item"), kDone);
    // The later items move down by one: Dark goes, Light becomes item 0 and Blue item 1.
    EXPECT_EQ(RemoveArrayItemAt(m_handle, "Skins", 0), kDone);

    const int32_t reopened = Reopen();
    EXPECT_EQ(GetArrayCount(reopened, "Skins", &count), kDone);
    // Two, although the section holds three values: "Name" is no index and is not counted.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Item(reopened, "Skins", 0).text, "Light");
    EXPECT_EQ(Item(reopened, "Skins", 1).text, "Blue");
    EXPECT_EQ(Item(reopened, "Skins", 2).result, kBadArgument);
    EXPECT_EQ(Item(reopened, "Skins", -1).result, kBadArgument);
    EXPECT_EQ(RemoveArrayItemAt(reopened, "Skins", 2), kBadArgument);
    EXPECT_EQ(SetArrayCount(reopened, "Skins", -1), kBadArgument);

    // Shrinking drops items from the end, so Blue goes and Light stays.
    EXPECT_EQ(SetArrayCount(reopened, "Skins", 1), kDone);
    EXPECT_EQ(GetArrayCount(reopened, "Skins", &count), kDone);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(Value(reopened, "Skins/Name").text, "not an item");
    // The section outlives its last item here because "Name" is still in it.
    EXPECT_EQ(SetArrayCount(reopened, "Skins", 0), kDone);
    EXPECT_EQ(Keys(reopened, "Skins"), std::vector<std::string>{"Name"});
}

TEST_F(IniFileManagerTest, ArrayCountIsBounded) {
    // One step outside the range at each end, and the largest int32_t. Nothing may be created
    // before the count is checked, as the two checks below show.
    for (const int32_t count : {-1, kIniMaxArrayCount + 1, INT32_MAX})
        EXPECT_EQ(SetArrayCount(m_handle, "Array", count), kBadArgument) << count;
    EXPECT_FALSE(DoesNodeExist(m_handle, "Array"));
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

// Sections emptied and made again keep the index of every other section right.
TEST_F(IniFileManagerTest, SectionsRemovedAndAddedAgain) {
    // Each key also serves as its own value, so a value that turned up in the wrong section would
    // show.
    for (const char* key : {"A/0", "B/Value", "C/Value"})
        ASSERT_EQ(SetIniValueStr(m_handle, key, key), kDone);
    // Removes the only item of A and with it the section. A was the first, so the places of B and
    // C shift; the next change, to C/Other, fails if C is still looked up in its old place.
    ASSERT_EQ(SetArrayCount(m_handle, "A", 0), kDone);
    EXPECT_FALSE(DoesNodeExist(m_handle, "A"));
    ASSERT_EQ(SetIniValueStr(m_handle, "C/Other", "other"), kDone);
    ASSERT_EQ(SetArrayItemAt(m_handle, "A", 0, "again"), kDone);
    for (const int32_t handle : {m_handle, Reopen()}) {
        // A comes last now: a section that is made again counts as new. The same order must hold
        // in memory and in the reopened file.
        EXPECT_EQ(Keys(handle, ""), (std::vector<std::string>{"B", "C", "A"}));
        EXPECT_EQ(Keys(handle, "C"), (std::vector<std::string>{"Value", "Other"}));
        EXPECT_EQ(Value(handle, "B/Value").text, "B/Value");
        EXPECT_EQ(Value(handle, "C/Other").text, "other");
        EXPECT_EQ(Item(handle, "A", 0).text, "again");
    }
}

TEST_F(IniFileManagerTest, KeysInTheOrderTheyFirstAppear) {
    // Sections and values are mixed on purpose: Window comes before Device, each gets its second
    // key later, and the root's own value arrives after both sections.
    for (const char* key : {"Window/Width", "Device/Port", "Window/Height", "CurrentSkinIndex",
                            "Device/Ports/0", "Device/Ports/1"}) {
        ASSERT_EQ(SetIniValueInt(m_handle, key, 1), kDone) << key;
    }
    for (const int32_t handle : {m_handle, Reopen()}) {
        // The root's own values are written first, before the sections.
        EXPECT_EQ(Keys(handle, ""), (std::vector<std::string>{"CurrentSkinIndex", "Window", "Device"}));
        EXPECT_EQ(Keys(handle, "Window"), (std::vector<std::string>{"Width", "Height"}));
        EXPECT_EQ(Keys(handle, "Device"), (std::vector<std::string>{"Port", "Ports"}));
        // Names are trimmed when reading as well as when writing.
        EXPECT_EQ(Keys(handle, " Device / Ports "), (std::vector<std::string>{"0", "1"}));
        // A value exists as a node but has no keys of its own.
        EXPECT_EQ(Keys(handle, "Window/Width"), std::vector<std::string>{});
        for (const char* node : {"", "Window", "Device/Ports", "Device/Ports/1", "CurrentSkinIndex"})
            EXPECT_TRUE(DoesNodeExist(handle, node)) << node;
        // The beginning of a name is no match, a value has nothing below it, and a bad name simply
        // answers false.
        for (const char* node : {"Windo", "Device/Ports/2", "CurrentSkinIndex/x", "a//b"})
            EXPECT_FALSE(DoesNodeExist(handle, node)) << node;
    }
    int32_t count = -1;
    EXPECT_EQ(GetKeyCount(m_handle, "Nothing", &count), kAbsent);
    EXPECT_EQ(count, 0);
    char name[8];
    int32_t needed = 0;
    // Window has two keys, so index 2 is the first one past the end.
    EXPECT_EQ(GetKeyNameAt(m_handle, "Window", 2, name, sizeof name, &needed), kBadArgument);
    EXPECT_EQ(GetKeyNameAt(m_handle, "Window", -1, name, sizeof name, &needed), kBadArgument);
}

TEST_F(IniFileManagerTest, SmallBufferGetsTheNeededSizeAndStaysUntouched) {
    ASSERT_EQ(SetIniValueStr(m_handle, "Key", "hello"), kDone);
    // Six bytes are just enough for "hello" and its zero. The call is first told 5, one too few,
    // and all six bytes must still be 'z' afterwards: no part of the text is copied.
    char buffer[6] = {'z', 'z', 'z', 'z', 'z', 'z'};
    int32_t needed = 0;
    EXPECT_EQ(GetIniValueStr(m_handle, "Key", "", buffer, 5, &needed), kBufferTooSmall);
    EXPECT_EQ(needed, 6);
    EXPECT_EQ(std::string(buffer, 6), "zzzzzz");
    EXPECT_EQ(GetIniValueStr(m_handle, "Key", "", buffer, 6, &needed), kDone);
    EXPECT_STREQ(buffer, "hello");
    // An absent value gives the default.
    EXPECT_EQ(GetIniValueStr(m_handle, "Absent", "fallback", buffer, 6, &needed), kBufferTooSmall);
    EXPECT_EQ(needed, 9);
    EXPECT_EQ(Value(m_handle, "Absent", "dflt").result, kAbsent);
    EXPECT_EQ(Value(m_handle, "Absent", "dflt").text, "dflt");
}

TEST_F(IniFileManagerTest, FileIsTextWithItsHeaderRewrittenOnEachWrite) {
    ASSERT_EQ(SetIniValueInt(m_handle, "CurrentSkinIndex", 3), kDone);
    ASSERT_EQ(SetIniValueStr(m_handle, "Device/Port", "KD25\tMIDI"), kDone);
    // Compares the whole file: three header lines, the root's values, then a blank line before the
    // section. The tab in the value is written as a backslash and a t.
    EXPECT_EQ(ReadFileText(m_path), "; IniFileManager settings, format 1\n"
                                    "; version 1_0_0\n"
                                    "; product Flashwell\n"
                                    "CurrentSkinIndex=3\n"
                                    "\n"
                                    "[Device]\n"
                                    "Port=KD25\\tMIDI\n");
    struct stat status {};
    ASSERT_EQ(stat(m_path.c_str(), &status), 0);
    // Only the owner may read and write the file.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // No temporary file stays behind.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Settings.ini"});

    int32_t other = 0;
    // Opening with another version and product changes nothing on disk; the header changes when
    // this handle writes. The line break in the product is escaped, so the header keeps to its
    // three lines.
    ASSERT_EQ(OpenIniFile(m_path.c_str(), "2_0_0", "Other\nProduct", &other), kDone);
    EXPECT_EQ(WriteIniFile(other), kDone);
    // rfind with position 0 can match only at the very start, so a result of 0 means that the text
    // begins this way.
    EXPECT_EQ(ReadFileText(m_path).rfind("; IniFileManager settings, format 1\n"
                                         "; version 2_0_0\n"
                                         "; product Other\\nProduct\n"
                                         "CurrentSkinIndex=3\n",
                                         0),
              0u);
    EXPECT_EQ(CloseIniFile(other, 0), kDone);
}

TEST_F(IniFileManagerTest, HandlesAreNewEachTimeAndEndWithClose) {
    const int32_t second = Open();
    EXPECT_NE(second, m_handle);
    EXPECT_EQ(CloseIniFile(second, 0), kDone);
    // Neither opening nor closing with 0 writes, so there is still no file.
    EXPECT_FALSE(std::filesystem::exists(m_path));
    EXPECT_EQ(CloseIniFile(second, 0), kBadArgument);
    int32_t value = 4;
    // Two numbers that are never handed out, and the handle just closed.
    for (const int32_t bad : {0, -1, second}) {
        EXPECT_EQ(SetIniValueInt(bad, "Key", 1), kBadArgument);
        EXPECT_EQ(GetIniValueInt(bad, "Key", 4, &value), kBadArgument);
        EXPECT_EQ(value, 4);
        EXPECT_EQ(WriteIniFile(bad), kBadArgument);
        EXPECT_FALSE(DoesNodeExist(bad, ""));
    }
    const int32_t third = Open();
    // The number of a closed handle is not given out again here, so a caller that still holds it
    // cannot reach the new file by mistake.
    EXPECT_GT(third, second);
    // A write at close makes the file even though no value was set: it holds the header.
    EXPECT_EQ(CloseIniFile(third, 1), kDone); // writes first
    EXPECT_EQ(ReadFileText(m_path).rfind("; IniFileManager settings, format 1\n", 0), 0u);

    int32_t handle = 9;
    EXPECT_EQ(OpenIniFile("", "1_0_0", "Flashwell", &handle), kBadArgument);
    // A failed open sets the handle to 0, so the 9 from before does not remain.
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(OpenIniFile(m_path.c_str(), "\xC3", "Flashwell", &handle), kBadArgument);
    EXPECT_EQ(OpenIniFile(m_path.c_str(), "1_0_0", "Flashwell", nullptr), kBadArgument);
}

TEST_F(IniFileManagerTest, MissingFolderIsNotCreated) {
    const std::string path = m_folder / "New/Settings.ini";
    int32_t handle = 0;
    // Opening succeeds, since a missing file counts as empty settings. The missing folder matters
    // only on the first write, which fails and does not create it.
    ASSERT_EQ(OpenIniFile(path.c_str(), "1_0_0", "Flashwell", &handle), kDone);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "New"));
    EXPECT_EQ(SetIniValueInt(handle, "Key", 1), kFileError);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "New"));
    CloseIniFile(handle, 0);
}

TEST_F(IniFileManagerTest, FailedWriteAnswersFileErrorAndKeepsTheView) {
    const std::string folder = m_folder / "Settings";
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/Settings.ini";
    int32_t handle = 0;
    ASSERT_EQ(OpenIniFile(path.c_str(), "1_0_0", "Flashwell", &handle), kDone);
    ASSERT_EQ(SetIniValueInt(handle, "Kept", 1), kDone);
    // Kept to show at the end that the failed writes left the stored file alone.
    const std::string written = ReadFileText(path);

    // A folder path that names a file fails even for root.
    std::filesystem::rename(folder, m_folder / "Moved");
    // The path now leads through a plain file, so nothing below it can be opened or created.
    // Taking away permissions would not stop root.
    WriteFileText(folder, "a file in the folder's place");
    EXPECT_EQ(SetIniValueInt(handle, "Kept", 2), kFileError);
    EXPECT_EQ(SetIniValueStr(handle, "Added", "x"), kFileError);
    EXPECT_EQ(SetArrayCount(handle, "Array", 2), kFileError);
    EXPECT_EQ(WriteIniFile(handle), kFileError);
    int32_t value = 0;
    // A change that could not be written is undone in memory too: Kept is still 1, not 2, and
    // neither the new value nor the new array exists.
    EXPECT_EQ(GetIniValueInt(handle, "Kept", 0, &value), kDone);
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(DoesNodeExist(handle, "Added"));
    EXPECT_FALSE(DoesNodeExist(handle, "Array"));
    // Closing with a write reports the failure to the caller.
    EXPECT_EQ(CloseIniFile(handle, 1), kFileError);
    EXPECT_EQ(ReadFileText(m_folder / "Moved/Settings.ini"), written);
}

TEST_F(IniFileManagerTest, UnparseableFileIsSetAsideByteForByte) {
    const std::string marker = "; IniFileManager settings, format 1\n";
    // Good settings, but more of them than a file may hold.
    std::string tooLarge = marker;
    // Nine values of almost 1 MiB each. Every line is well-formed, so only the total size can be
    // the reason for the refusal.
    for (int key = 0; key < 9; ++key)
        tooLarge += "Key" + std::to_string(key) + "=" +
                    std::string(static_cast<size_t>(kIniMaxValueBytes), 'v') + "\n";
    // Apart from the plain garbage, each text has one fault: too large, a name too long, another
    // format number, a key given twice, no '=', an unknown or unfinished escape, a bad section
    // line, a '/' in a name, ill-formed UTF-8, or the marker not on the first line. The garbage
    // needs its length of 20 spelled out because a zero byte inside would otherwise end it.
    const std::string texts[] = {
        tooLarge,
        marker + std::string(static_cast<size_t>(kIniMaxNameBytes) + 1, 'n') + "=1\n",
        std::string("not settings\n\x01\xFF\0tail", 20),
        "; IniFileManager settings, format 2\nKey=1\n",
        marker + "Key=1\nKey=2\n",
        marker + "Line without equals\n",
        marker + "Key=bad \\x escape\n",
        marker + "Key=ends in a lone backslash\\\n",
        marker + "[Section\nKey=1\n",
        marker + "[]\nKey=1\n",
        marker + "Bad/Name=1\n",
        marker + "Key=\xC3\n",
        "\n" + marker,
    };
    for (const std::string& text : texts) {
        // Each text gets an empty folder, so that the file set aside is the only entry afterwards.
        // The new handle replaces the old one, and TearDown closes the last.
        CloseIniFile(m_handle, 0);
        std::filesystem::remove_all(m_folder.Path());
        std::filesystem::create_directory(m_folder.Path());
        WriteFileText(m_path, text);
        testing::internal::CaptureStderr();
        m_handle = Open(kSetAside);
        const std::string message = TestSupport::CapturedStandardError();

        const std::vector<std::string> entries = FolderEntries();
        // One entry means that the file was renamed, not copied: nothing is left under the old
        // name.
        ASSERT_EQ(entries.size(), 1u) << text;
        EXPECT_EQ(entries[0].rfind("Settings.ini.unreadable-", 0), 0u) << entries[0];
        const std::string aside = m_folder / entries[0];
        EXPECT_EQ(ReadFileText(aside), text);
        // The user gets exactly one line, and it names the place where the file now is.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_NE(message.find(aside), std::string::npos) << message;
        // The handle works and starts empty; the kept file is never written over.
        EXPECT_FALSE(DoesNodeExist(m_handle, "Key"));
        EXPECT_EQ(SetIniValueInt(m_handle, "Key", 5), kDone);
        EXPECT_EQ(ReadFileText(aside), text);
    }
}

TEST_F(IniFileManagerTest, ChangeThatWouldOutgrowTheFileIsRefused) {
    const std::string longest(static_cast<size_t>(kIniMaxValueBytes), 'v');
    std::vector<std::string> stored;
    std::string refused;
    // Stores values of the greatest length until one is refused. How many fit is left open, but
    // nine must be too many.
    for (int key = 0; key < 9 && refused.empty(); ++key) {
        const std::string name = "Key" + std::to_string(key);
        const int32_t result = SetIniValueStr(m_handle, name.c_str(), longest.c_str());
        ASSERT_TRUE(result == kDone || result == kBadArgument) << name << ": " << result;
        if (result == kDone)
            stored.push_back(name);
        else
            refused = name;
    }
    ASSERT_FALSE(refused.empty()) << "no change was refused";
    // Every file the library writes, it reads back.
    const int32_t reopened = Reopen();
    for (const std::string& name : stored)
        EXPECT_EQ(Value(reopened, name.c_str()).text, longest) << name;
    EXPECT_FALSE(DoesNodeExist(reopened, refused.c_str()));
    // The handle that was refused must not show the value either, or it would differ from the
    // file.
    EXPECT_FALSE(DoesNodeExist(m_handle, refused.c_str()));
}

TEST_F(IniFileManagerTest, TextWhoseSizeDoesNotFitAnInt32IsNotCopied) {
    // A default of 2 GiB: one MiB of letters mapped again and again, then a page of zeros as its end.
    constexpr size_t kChunk = 1024 * 1024;
    // 2048 MiB are 2147483648 bytes, one more than the largest int32_t, before the terminating
    // zero is even counted.
    constexpr size_t kLength = size_t{2048} * kChunk;
    // A file in memory that holds the one MiB of letters, so that the long text takes hardly any
    // real memory.
    const int letters = memfd_create("letters", MFD_CLOEXEC);
    ASSERT_GE(letters, 0);
    const std::string chunk(kChunk, 'd');
    ASSERT_EQ(write(letters, chunk.data(), kChunk), static_cast<ssize_t>(kChunk));
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Reserves one unbroken range for the text and a page more. The last page is not replaced
    // below and reads as zeros, which ends the string.
    auto* text = static_cast<char*>(
        mmap(nullptr, kLength + page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    ASSERT_NE(text, MAP_FAILED);
    // MAP_FIXED replaces what is mapped at the address, so each piece has to lie within the range
    // reserved above.
    for (size_t offset = 0; offset < kLength; offset += kChunk)
        ASSERT_NE(mmap(text + offset, kChunk, PROT_READ, MAP_SHARED | MAP_FIXED, letters, 0), MAP_FAILED);
    // The mappings keep the memory alive without the descriptor.
    close(letters);

    char buffer[16] = "untouched";
    int32_t needed = 7;
    EXPECT_EQ(GetIniValueStr(m_handle, "Absent", text, buffer, sizeof buffer, &needed), kBadArgument);
    // Both the buffer and the size keep what they held, as no size that fits could be reported.
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(needed, 7);
    munmap(text, kLength + page);
}

TEST_F(IniFileManagerTest, OpeningRemovesTheCopiesOfKilledWriters) {
    // The copies are removed when a file is opened, so the handle from SetUp is closed and a new
    // one opened once the files are there.
    CloseIniFile(m_handle, 0);
    // A copy is called after the file, with ".tmp-" and six letters or digits.
    const std::vector<std::string> stale = {"Settings.ini.tmp-AbC123", "Settings.ini.tmp-000000"};
    for (const std::string& name : stale)
        WriteFileText(m_folder / name, "a killed writer's copy");
    // Other files, and a copy whose writer still lives.
    std::vector<std::string> kept = {"Other.ini.tmp-AbC123",    "Settings.ini.tmp-Ab_123",
                                     "Settings.ini.tmp-AbC12",  "Settings.ini.tmp-AbC1234",
                                     "Settings.ini.tmp-Living", "Target"};
    for (const std::string& name : kept)
        WriteFileText(m_folder / name, "kept");
    const int living = open((m_folder / "Settings.ini.tmp-Living").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(living, LOCK_EX), 0);
    // The folder, the FIFO and the link all have six fitting characters, so it is their kind and
    // not their name that keeps them. The link's target must survive as well.
    ASSERT_TRUE(std::filesystem::create_directory(m_folder / "Settings.ini.tmp-Folder"));
    ASSERT_EQ(mkfifo((m_folder / "Settings.ini.tmp-Fifo00").c_str(), 0600), 0);
    ASSERT_EQ(symlink("Target", (m_folder / "Settings.ini.tmp-Link00").c_str()), 0);
    kept.insert(kept.end(),
                {"Settings.ini.tmp-Folder", "Settings.ini.tmp-Fifo00", "Settings.ini.tmp-Link00"});
    std::sort(kept.begin(), kept.end());

    m_handle = Open();
    // Exactly the kept names remain. Settings.ini is not among them, because opening does not
    // write.
    EXPECT_EQ(FolderEntries(), kept);
    // Closing gives up the lock, so it has to wait until the open is done.
    close(living);
}

TEST_F(IniFileManagerTest, CopyHasNoNameWhileItIsWritten) {
    // Tries whether this folder's file system supports O_TMPFILE; without it there is nothing to
    // test.
    const int probe = open(m_folder.Path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0)
        GTEST_SKIP() << "the file system makes no unnamed files";
    close(probe);
    // Non-blocking, so that the read below returns even if no event has come.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Giving an unnamed file its name counts as a creation, and writing to a file that has a name
    // as a modification. The final rename is neither and stays out of the lists.
    ASSERT_GE(inotify_add_watch(watch, m_folder.Path().c_str(), IN_CREATE | IN_MODIFY), 0);
    ASSERT_EQ(SetIniValueStr(m_handle, "Key", "value"), kDone);

    // The events are read in place through a pointer to their type, so the bytes need its
    // alignment.
    alignas(inotify_event) char events[65536];
    const ssize_t length = read(watch, events, sizeof events);
    close(watch);
    // The copy may be written unnamed; events for names that begin as the file's would show it named.
    std::vector<std::string> created;
    std::vector<std::string> modified;
    // Events differ in size: each is a fixed head followed by len bytes of name, which may be 0.
    // The step has to add both to reach the next event.
    for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(events + at);
        const std::string name = event->len ? event->name : "";
        if (name.starts_with("Settings.ini"))
            (event->mask & IN_CREATE ? created : modified).push_back(name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    // The copy gets a name once, and no write follows under that name: whoever sees it sees it
    // complete.
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].rfind("Settings.ini.tmp-", 0), 0u) << created[0];
    EXPECT_EQ(modified, std::vector<std::string>{});
}

TEST_F(IniFileManagerTest, HandEditedFileIsRead) {
    // Mixes both kinds of line ends and has blanks around names and inside the brackets, as
    // editing by hand may leave them.
    WriteFileText(m_path, "; IniFileManager settings, format 1\r\n"
                          "# a comment\r\n"
                          "\r\n"
                          "  Top = spaced value\r\n"
                          "[ Device / Ports ]\r\n"
                          "0=first\r\n"
                          "[Window]\n"
                          "Width=640\n"
                          "[Device/Ports]\n"
                          "1=second\n");
    // The handle from SetUp was opened before this file was there, so a new one is needed.
    const int32_t handle = Reopen();
    // Blanks are trimmed from the name but kept in the value: everything after the '=' belongs to
    // it.
    EXPECT_EQ(Value(handle, "Top").text, " spaced value");
    // The section appears twice, and its lines are put together: item 0 comes from the first part
    // and item 1 from the second. In the order of keys it keeps its first place, before Window.
    EXPECT_EQ(Item(handle, "Device/Ports", 1).text, "second");
    EXPECT_EQ(Keys(handle, ""), (std::vector<std::string>{"Top", "Device", "Window"}));
}

TEST_F(IniFileManagerTest, UnreadableFileAnswersFileError) {
    ASSERT_TRUE(std::filesystem::create_directory(m_folder / "Folder.ini"));
    int32_t handle = 5;
    // A folder in the file's place cannot be read at all, which is a file error and not a text to
    // set aside. The handle goes from 5 to 0.
    EXPECT_EQ(OpenIniFile((m_folder / "Folder.ini").c_str(), "1_0_0", "Flashwell", &handle), kFileError);
    EXPECT_EQ(handle, 0);
}

TEST_F(IniFileManagerTest, FifoIsRefusedWithoutWaitingForAWriter) {
    const std::string fifo = m_folder / "Fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int32_t handle = 5;
    // Opening a FIFO for reading normally waits until somebody opens it for writing. The call runs
    // in a thread of its own so that the test can give up after ten seconds.
    auto opened = std::async(std::launch::async,
                             [&] { return OpenIniFile(fifo.c_str(), "1_0_0", "Flashwell", &handle); });
    if (!TestSupport::WaitFor(opened, std::chrono::seconds(10))) {
        // A writer that comes and goes at once ends the wait, so the test ends.
        close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
        // The thread writes to handle, so it has to finish before this function returns.
        opened.wait();
        FAIL() << "the open waited for a writer";
    }
    // get also makes the thread's result visible here, so handle may be read only after it.
    EXPECT_EQ(opened.get(), kFileError);
    EXPECT_EQ(handle, 0);
}

// Root renames in a read-only folder: the test runs as another user.
TEST_F(IniFileManagerTest, UnparseableFileThatCannotBeSetAsideIsNotOpened) {
    if (TestSupport::RanAgainAsUser())
        return;
    const std::string text = "not settings\n";
    WriteFileText(m_path, text);
    // The folder can still be listed and entered, but no entry in it can be renamed or created, so
    // setting the file aside fails.
    ASSERT_EQ(chmod(m_folder.Path().c_str(), 0500), 0);
    int32_t handle = 5;
    testing::internal::CaptureStderr();
    EXPECT_EQ(OpenIniFile(m_path.c_str(), "1_0_0", "Flashwell", &handle), kFileError);
    // The message has to name the file that stands in the way, as it stays where it is.
    EXPECT_NE(TestSupport::CapturedStandardError().find(m_path), std::string::npos);
    EXPECT_EQ(handle, 0);
    // Gives the folder its write permission back, so that it can be cleared away after the test.
    chmod(m_folder.Path().c_str(), 0700);
    // The text that could not be read is still there, byte for byte.
    EXPECT_EQ(ReadFileText(m_path), text);
}

} // namespace
