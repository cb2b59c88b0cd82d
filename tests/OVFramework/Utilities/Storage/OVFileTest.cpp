/*
 * Tests a file class over a POSIX descriptor, together with its static helpers for folders,
 * listings and path names. Copies of a file object share one descriptor and its position, and the
 * last holder to close it also deletes the file if that was requested. Failed opens, reads and
 * writes raise runtime errors with fixed texts, whereas seeking answers -1 and the folder and
 * listing helpers answer result codes. Tests that touch the disk build their files in a temporary
 * folder through the fixture and check the results by independent means.
 */
#include "OVFramework/Utilities/Storage/OVFile.h"
#include "OVFramework/Utilities/Storage/StringArrayT.h"
#include "tests/Support/PrintableString.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

namespace OV {
namespace {

namespace fs = std::filesystem;

// Each test works in a folder of its own that goes with it.
class FileTest : public testing::Test {
protected:
    WString Root() const { return WString(m_root.string().c_str()); }
    WString PathOf(const char* name) const { return WString((m_root / name).string().c_str()); }
    void MakeFile(const char* name, const std::string& content) const {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before a test opens the file.
        std::ofstream(m_root / name, std::ios::binary) << content;
    }
    std::string ContentOf(const char* name) const {
        std::ifstream in(m_root / name, std::ios::binary);
        // A file that cannot be opened gives an empty string, the same as an empty file.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Exists(const char* name) const { return fs::exists(m_root / name); }

    // Must stay ahead of m_root, whose initializer asks this member for its path.
    TestSupport::TemporaryFolder m_folder;
    fs::path m_root{m_folder.Path()};
};

// Runs the operation and answers the text of the exception it raised ("" when none).
template <class Operation>
std::string RaisedText(Operation operation) {
    // Only runtime errors are turned into text. An exception of another type passes through and
    // fails the test.
    try {
        operation();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

TEST_F(FileTest, OpensReadsAndKeepsTheFirstFileWhenOpenedAgain) {
    MakeFile("a.bin", "abcdef");
    MakeFile("b.bin", "xyz");
    File file(Root(), u"a.bin", File::OpenRead);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetName(), u"a.bin");
    EXPECT_EQ(file.GetPath(), PathOf("a.bin"));
    EXPECT_EQ(file.GetLength(), 6u);
    // Opening an open object is no error: S_FALSE says that the request was ignored and the first
    // file kept.
    EXPECT_EQ(file.Open(Root(), u"b.bin", File::OpenRead), S_FALSE);
    EXPECT_EQ(file.GetPath(), PathOf("a.bin"));

    char buffer[8] = {};
    // Offset 3 is absolute, so this reads "de" and leaves the position at 5. The next read asks
    // for 8 bytes but finds only the 'f', and the one after it finds nothing.
    EXPECT_EQ(file.Read(buffer, 2, 3), 2);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(file.Read(buffer, 8, -1), 1); // continues from the current position
    EXPECT_EQ(buffer[0], 'f');
    EXPECT_EQ(file.Read(buffer, 8, -1), 0); // the end is no error
    // Seek answers the new absolute position: 1, then 1 + 2 = 3, then 6 - 1 = 5. A target before
    // the start gives -1 instead of an exception.
    EXPECT_EQ(file.Seek(1, File::SeekStart), 1);
    EXPECT_EQ(file.Seek(2, File::SeekCurrent), 3);
    EXPECT_EQ(file.Seek(-1, File::SeekEnd), 5);
    EXPECT_EQ(file.Seek(-10, File::SeekStart), -1);
}

TEST_F(FileTest, AnEmptyNameOpensTheFolderArgumentAsThePath) {
    MakeFile("whole.txt", "1");
    File file;
    EXPECT_EQ(file.GetFlags(), File::OpenRead);
    EXPECT_EQ(file.Open(PathOf("whole.txt"), WString(), File::OpenRead), S_OK);
    EXPECT_EQ(file.GetPath(), PathOf("whole.txt"));
    EXPECT_TRUE(file.GetName().IsEmpty());
}

TEST_F(FileTest, FailuresRaiseTheirExactTexts) {
    MakeFile("present", "data");
    // Texts are compared whole, including the function name and the trailing number, so callers
    // that depend on the exact wording are covered. A default-constructed file has the read-only
    // flag, which is why writing to it reports that flag rather than a bad descriptor.
    const struct Case {
        const char* what;
        std::function<void()> operation;
        std::string text;
    } cases[] = {
        {"both empty", [] { File().Open(WString(), WString(), File::OpenRead); },
         "Runtime Error : invalid pathname : OV::File::Open : Utilities\\Storage\\OVFile : Line 294"},
        {"missing file", [&] { File(Root(), u"missing", File::OpenRead); },
         "Runtime Error : open : OV::File::Open : Utilities\\Storage\\OVFile : Line 422"},
        {"exclusive create of an existing file",
         [&] { File(Root(), u"present", File::OpenCreate | File::OpenCreateNew | File::OpenReadWrite); },
         "Runtime Error : open : OV::File::Open : Utilities\\Storage\\OVFile : Line 422"},
        {"a folder", [&] { File(Root(), WString(), File::OpenRead); },
         "Runtime Error : open : OV::File::Open : Utilities\\Storage\\OVFile : Line 422"},
        {"write without read-write", [&] { File(Root(), u"present", File::OpenRead).Write("x", 1, 0); },
         "Runtime Error : file is read only : OV::File::Write : Utilities\\Storage\\OVFile : Line 598"},
        {"read at a negative offset",
         [&] {
             // Offset -1 means the current position, so a different negative value is needed to
             // make the seek itself fail.
             char byte;
             File(Root(), u"present", File::OpenRead).Read(&byte, 1, -5);
         },
         "Runtime Error : lseek : OV::File::Read : Utilities\\Storage\\OVFile : Line 476"},
        {"write at a negative offset",
         [&] { File(Root(), u"present", File::OpenReadWrite).Write("x", 1, -5); },
         "Runtime Error : lseek : OV::File::Write : Utilities\\Storage\\OVFile : Line 607"},
        {"read from a closed file",
         [] {
             // With -1 no seek is attempted, and the error therefore comes from the read.
             char byte;
             File().Read(&byte, 1, -1);
         },
         "Runtime Error : read : OV::File::Read : Utilities\\Storage\\OVFile : Line 503"},
        {"write to a closed file", [] { File().Write("x", 1, -1); },
         "Runtime Error : file is read only : OV::File::Write : Utilities\\Storage\\OVFile : Line 598"},
        {"length of a closed file", [] { File().GetLength(); },
         "Runtime Error : fstat : OV::File::GetLength : Utilities\\Storage\\OVFile : Line 113"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RaisedText(c.operation), c.text) << c.what;
    // Neither the refused exclusive create nor the failed writes may have touched the existing
    // content.
    EXPECT_EQ(ContentOf("present"), "data");
}

TEST_F(FileTest, AFailedOpenKeepsTheNewPathAndFlags) {
    File file;
    EXPECT_NE(RaisedText([&] { file.Open(Root(), u"missing", File::OpenReadWrite); }), "");
    EXPECT_FALSE(file.IsOpen());
    // Path and flags are stored before the outcome is known and are not rolled back, so a caller
    // can still report which file failed.
    EXPECT_EQ(file.GetPath(), PathOf("missing"));
    EXPECT_EQ(file.GetFlags(), File::OpenReadWrite);
    EXPECT_EQ(file.Seek(0, File::SeekStart), -1);
}

TEST_F(FileTest, CreatesPrivateFilesWithoutTruncatingOrAppending) {
    {
        // The inner scope closes the file before its permissions are examined and it is opened
        // again.
        File created(Root(), u"new.bin", File::OpenCreate | File::OpenCreateNew | File::OpenReadWrite);
        EXPECT_EQ(created.Write("hello", 5, -1), 5);
    }
    struct stat status {};
    ASSERT_EQ(::stat((m_root / "new.bin").c_str(), &status), 0);
    // The mask removes the file type bits. What remains must be read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    // Without OpenCreateNew an existing file is accepted, and its five bytes must survive the
    // opening.
    File again(Root(), u"new.bin", File::OpenCreate | File::OpenReadWrite);
    EXPECT_EQ(again.GetLength(), 5u);
    // The position starts at 0, so 'J' overwrites the 'h' to give "Jello". The '!' written at
    // offset 4 then replaces the 'o', giving "Jell!".
    EXPECT_EQ(again.Write("J", 1, -1), 1); // at the start: no append
    EXPECT_EQ(again.Write("!", 1, 4), 1);
    again.Close();
    EXPECT_EQ(ContentOf("new.bin"), "Jell!");
}

TEST_F(FileTest, CopiesShareTheDescriptorAndTheLastCloseDeletes) {
    File first(Root(), u"temp.bin", File::OpenCreate | File::OpenReadWrite | File::OpenDeleteOnClose);
    first.Write("abc", 3, -1);
    {
        File copy(first);
        // This gives up only one share: the first object counts as closed while the copy keeps the
        // descriptor open and the file in place.
        first.Close();
        EXPECT_FALSE(first.IsOpen());
        EXPECT_TRUE(Exists("temp.bin"));
        char byte = 0;
        // Reading one byte at offset 1 moves the shared position to 2, which is where the assigned
        // object later reads its 'c'.
        EXPECT_EQ(copy.Read(&byte, 1, 1), 1); // the descriptor is still open
        EXPECT_EQ(byte, 'b');

        File assigned;
        assigned = copy;
        // From here the assigned object is the only holder, so the end of the scope triggers the
        // deletion.
        copy.Close();
        EXPECT_TRUE(Exists("temp.bin"));
        EXPECT_EQ(assigned.Read(&byte, 1, -1), 1); // shares the position
        EXPECT_EQ(byte, 'c');
    }
    EXPECT_FALSE(Exists("temp.bin")); // the last holder's destructor closed it
}

TEST_F(FileTest, AssigningClosesTheFormerFile) {
    MakeFile("other", "o");
    File target(Root(), u"gone.bin", File::OpenCreate | File::OpenReadWrite | File::OpenDeleteOnClose);
    // The target was the sole holder of gone.bin, so assigning closes and deletes it. The
    // temporary on the right is destroyed after the statement, leaving its descriptor to the
    // target.
    target = File(Root(), u"other", File::OpenRead);
    EXPECT_FALSE(Exists("gone.bin"));
    EXPECT_EQ(target.GetPath(), PathOf("other"));
}

TEST_F(FileTest, CreateFolderMakesEveryLevel) {
    MakeFile("plain", "");
    EXPECT_EQ(File::CreateFolder(PathOf("x/y/z")), S_OK);
    EXPECT_TRUE(fs::is_directory(m_root / "x/y/z"));
    // S_FALSE means that the folder was already there. A plain file in the way, whether as the
    // last level or as a parent, is a failure instead.
    EXPECT_EQ(File::CreateFolder(PathOf("x/y")), S_FALSE);
    EXPECT_EQ(File::CreateFolder(PathOf("plain")), E_FAIL);
    EXPECT_EQ(File::CreateFolder(PathOf("plain/below")), E_FAIL);
}

TEST_F(FileTest, IsExistingFileAndLongPathNames) {
    MakeFile("f.txt", "");
    fs::create_directory(m_root / "d");
    EXPECT_TRUE(File::IsExistingFile(PathOf("f.txt")));
    EXPECT_FALSE(File::IsExistingFile(PathOf("d")));
    EXPECT_FALSE(File::IsExistingFile(PathOf("none")));
    // The temporary folder may itself be reached through a symbolic link, so the expected value is
    // resolved too instead of being built from m_root.
    const WString canonical(fs::canonical(m_root / "f.txt").string().c_str());
    EXPECT_EQ(File::GetLongPathName(PathOf("d/../f.txt")), canonical);
    EXPECT_TRUE(File::GetLongPathName(PathOf("none")).IsEmpty());
}

TEST_F(FileTest, EnumerateFilesListsMatchingFilesInNameOrder) {
    MakeFile("b.TTF", "");
    MakeFile("a.ttf", "");
    MakeFile("readme", "");
    // Its name fits the pattern, but it is a folder and must not be listed.
    fs::create_directory(m_root / "folder.ttf");
    StringArrayT<char16_t, char> out;
    // The result equals the number of paths stored. Matching ignores case, so b.TTF is included,
    // and the order is by name although b was created first.
    EXPECT_EQ(File::EnumerateFiles(Root(), u"*.ttf", out), 2);
    ASSERT_EQ(out.GetCount(), 2u);
    EXPECT_EQ(*out.GetItem(0), PathOf("a.ttf"));
    EXPECT_EQ(*out.GetItem(1), PathOf("b.TTF"));

    // The array is reused on purpose: 3 rather than 5 entries shows that each call starts by
    // emptying it.
    EXPECT_EQ(File::EnumerateFiles(Root(), u"*.*", out), 3); // names without a dot too
    EXPECT_EQ(*out.GetItem(2), PathOf("readme"));
    EXPECT_EQ(File::EnumerateFiles(Root(), u"*.ttc", out), 0);
    EXPECT_EQ(out.GetCount(), 0u);
    // A missing folder and a plain file given as the folder answer the same code, distinct from
    // the 0 of a search without matches.
    EXPECT_EQ(File::EnumerateFiles(PathOf("missing"), u"*", out), E_NOTIMPL);
    EXPECT_EQ(File::EnumerateFiles(PathOf("readme"), u"*", out), E_NOTIMPL);
}

TEST_F(FileTest, ANameThatIsNotUtf8IsReportedAndTheOthersKept) {
    MakeFile("good", "");
    // The byte FF cannot occur in UTF-8, so this name has no conversion to UTF-16.
    MakeFile("bad\xff", "");
    StringArrayT<char16_t, char> out;
    // The failure code takes the place of the count, so the caller must look at the array to learn
    // how many names were kept.
    EXPECT_EQ(File::EnumerateFiles(Root(), u"*", out), E_FAIL);
    ASSERT_EQ(out.GetCount(), 1u);
    EXPECT_EQ(*out.GetItem(0), PathOf("good"));
}

TEST(FileNames, SplittingAndCleaning) {
    // Both kinds of slash separate, and the last one decides. The root is its own parent and name,
    // and a path ending in a slash keeps its whole text as the name: "dir/" splits into "dir" and
    // "dir/".
    const struct {
        const char16_t* path;
        const char16_t* parent;
        const char16_t* name;
    } cases[] = {
        {u"a/b\\c.txt", u"a/b", u"c.txt"},
        {u"x\\y/z", u"x\\y", u"z"},
        {u"/usr/share/f.led", u"/usr/share", u"f.led"},
        {u"/f.led", u"/", u"f.led"},
        {u"/", u"/", u"/"},
        {u"dir/", u"dir", u"dir/"},
        {u"plain.led", u"", u"plain.led"},
        {u"", u"", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(File::GetParentFolder(c.path), c.parent) << Printable(c.path);
        EXPECT_EQ(File::GetFileName(c.path), c.name) << Printable(c.path);
    }
    // Each listed character becomes one underscore, so the length stays the same, while the space
    // and the dot are kept.
    EXPECT_EQ(File::MakeValidFileName(u"a\\b/c:d*e?f\"g<h>i|j&k;l,m^n(o)p q.r"),
              u"a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_p q.r");
}

} // namespace
} // namespace OV
