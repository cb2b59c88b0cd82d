/*
 * Tests the font list built from folders of font files and the search from a font's name and style
 * to the file that serves it. The fixture writes synthetic fonts into a temporary folder, scans it
 * and turns face ids into short texts for comparison. The list is static and shared by the tests,
 * so files must be written before Scan, and TearDown empties the list. Lookups cover empty style
 * slots, the resolver, the default font and the error raised when all of them fail.
 */
#include "OVFramework/Renderer/FontRenderer/FontFileInfo.h"
#include "fuzz/SyntheticFont.h"
#include "tests/Support/ErrorText.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace OV {
namespace {

using SyntheticFont::FamilyAndStyle;

constexpr const char* kNotFound =
    "Runtime Error : OV::LFontFileInfo::GetFileID : Renderer\\FontRenderer\\FontFileInfo : Line 464";

class FontFileInfoTest : public testing::Test {
protected:
    // The list outlives the fixture object; without this, faces found by one test would still be
    // there for the next.
    void TearDown() override { LFontFileInfo::Clear(); }

    void Write(const std::string& name, const std::string& bytes) {
        TestSupport::WriteFileText(folder / name, bytes);
    }
    void Scan() {
        // The second folder is never created, so each scan also shows that a missing folder is
        // passed over.
        LFontFileInfo::Scan({WString(folder.Path().c_str()), WString((folder / "missing").c_str())});
    }
    // Gives "file name#face index". An id without a face has an empty path and gives "#0".
    std::string PathOf(int32_t id) const {
        const LFontFileInfo::Face face = LFontFileInfo::GetFace(id);
        const std::string path = face.path.ToUTF8().GetBuffer();
        return (path.empty() ? "" : std::filesystem::path(path).filename().string()) + "#" +
               std::to_string(face.index);
    }
    // The file the font's face id opens.
    std::string FileOf(const char16_t* name, int32_t style, const LFontFileInfo::Fallbacks& fallbacks = {}) {
        return PathOf(LFontFileInfo::GetFileID(LFont::Create(name, 8.25f, style), fallbacks));
    }

    TestSupport::TemporaryFolder folder;
};

TEST_F(FontFileInfoTest, ScanReadsTtfThenTtcFilesAndSkipsBrokenOnes) {
    Write("b.ttf", SyntheticFont::Font(FamilyAndStyle("Synth", "Bold")));
    Write("a.TTF", SyntheticFont::Font(FamilyAndStyle("Synth", "Book")));
    Write("broken.ttf", SyntheticFont::Font(FamilyAndStyle("Broken", "Book")).substr(0, 50));
    Write("c.ttc",
          SyntheticFont::Collection({FamilyAndStyle("Pair", "Book"), FamilyAndStyle("Pair", "Bold")}));
    // A single font under the .ttc extension is still read, while the intact font in readme.txt is
    // skipped for its extension and sub.ttf because it is a folder.
    Write("d.ttc", SyntheticFont::Font(FamilyAndStyle("Synth", "Bold Italic")));
    Write("readme.txt", SyntheticFont::Font(FamilyAndStyle("Text", "Book")));
    std::filesystem::create_directory(folder / "sub.ttf");
    Scan();

    const LFontFileInfo::FamilyList& families = LFontFileInfo::GetFamilies();
    ASSERT_EQ(families.GetCount(), 2u);
    EXPECT_EQ((*families.GetItem(0))->GetFamilyName(), WString(u"Synth"));
    EXPECT_EQ((*families.GetItem(1))->GetFamilyName(), WString(u"Pair"));
    // Each family takes four ids in the order regular, bold, italic, bold italic. Synth has 0 to
    // 3, with 2 empty as no italic file exists; Pair has 4 to 7, so its bold face is 4 + 1 = 5 and
    // 8 is the first id outside.
    EXPECT_EQ(PathOf(0), "a.TTF#0");
    EXPECT_EQ(PathOf(1), "b.ttf#0");
    EXPECT_EQ(PathOf(2), "#0");
    EXPECT_EQ(PathOf(3), "d.ttc#0");
    // The second face of the collection opens its own index.
    EXPECT_EQ(PathOf(4), "c.ttc#0");
    EXPECT_EQ(PathOf(5), "c.ttc#1");
    for (const int32_t outside : {-1, 8, 1000})
        EXPECT_EQ(PathOf(outside), "#0") << outside;
}

struct SlotCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files; // name, subfamily
    int32_t style;
    const char* opened;
};

TEST_F(FontFileInfoTest, EmptySlotsBorrowFromTheirNeighbours) {
    // Bold and italic choose the slot and underline plays no part. An empty slot borrows in a
    // fixed order: with only Regular and Bold Italic present, italic opens z.ttf and not r.ttf.
    const SlotCase cases[] = {
        {"a regular file alone serves bold", {{"r.ttf", "Regular"}}, LFont::kBold, "r.ttf#0"},
        {"underline and bold take the bold slot",
         {{"r.ttf", "Regular"}, {"b.ttf", "Bold"}},
         LFont::kBold | LFont::kUnderline,
         "b.ttf#0"},
        {"italic borrows bold italic first",
         {{"r.ttf", "Regular"}, {"z.ttf", "Bold Italic"}},
         LFont::kItalic,
         "z.ttf#0"},
        {"bold italic borrows bold first",
         {{"i.ttf", "Italic"}, {"b.ttf", "Bold"}},
         LFont::kBold | LFont::kItalic,
         "b.ttf#0"},
        {"oblique faces are italic, Book stays regular",
         {{"a.ttf", "Bold"}, {"b.ttf", "Bold Oblique"}, {"c.ttf", "Oblique"}, {"d.ttf", "Book"}},
         0,
         "d.ttf#0"},
        {"bold oblique is bold italic",
         {{"a.ttf", "Bold"}, {"b.ttf", "Bold Oblique"}, {"c.ttf", "Oblique"}, {"d.ttf", "Book"}},
         LFont::kBold | LFont::kItalic,
         "b.ttf#0"},
    };
    for (const SlotCase& test : cases) {
        // The cases share one folder, so the files of the previous case must go first. The list is
        // not cleared in between: Scan has to replace it, or the z.ttf of the third case would
        // answer for bold italic in the fourth.
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            std::filesystem::remove(entry.path());
        for (const auto& [name, subfamily] : test.files)
            Write(name, SyntheticFont::Font(FamilyAndStyle("Slots", subfamily)));
        Scan();
        EXPECT_EQ(FileOf(u"Slots", test.style), test.opened) << test.what;
    }
}

TEST_F(FontFileInfoTest, UnknownNamesFallBackOnTheMatchedFileThenTheDefaultFont) {
    Write("a.ttf", SyntheticFont::Font(FamilyAndStyle("First", "Book")));
    Write("b.ttf", SyntheticFont::Font(FamilyAndStyle("Second", "Book")));
    Write("c.ttf", SyntheticFont::Font(FamilyAndStyle("Second", "Bold")));
    Scan();
    LFontFileInfo::Fallbacks fallbacks;
    std::vector<std::string> asked;
    // Knows only "Alias" and gives an empty path for other families. It records each name it is
    // asked for, which shows later when the search needed it.
    fallbacks.resolver = [&](const std::string& family, bool bold, bool) {
        asked.push_back(family);
        return Platform::Graphics::FontFile{family == "Alias" ? folder / (bold ? "c.ttf" : "b.ttf") : "", 0};
    };
    fallbacks.defaultFontName = [] {
        return WString(u"First");
    };
    // The bold flag reaches the resolver, which therefore names c.ttf; without it the answer would
    // be b.ttf.
    EXPECT_EQ(FileOf(u"Alias", LFont::kBold, fallbacks), "c.ttf#0");
    // The resolver finds no file here, so the default font First supplies a.ttf.
    EXPECT_EQ(FileOf(u"Unknown", 0, fallbacks), "a.ttf#0");
    // Names are compared exactly; a found font keeps its family.
    EXPECT_EQ(FileOf(u"second", 0, fallbacks), "a.ttf#0");
    EXPECT_EQ(FileOf(u"Second", LFont::kBold, fallbacks), "c.ttf#0");
    // "Second" is missing because a listed family is found without the resolver, and "First"
    // because the default name is not passed to it.
    EXPECT_EQ(asked, (std::vector<std::string>{"Alias", "Unknown", "second"}));

    fallbacks.defaultFontName = [] {
        return WString(u"Nothing");
    };
    // The name, the resolver and the default font all lead nowhere, which is the case that raises.
    EXPECT_EQ(TestSupport::ErrorOf([&] { FileOf(u"Unheard", 0, fallbacks); }), kNotFound);
    LFontFileInfo::Clear();
    EXPECT_EQ(TestSupport::ErrorOf([&] { FileOf(u"First", 0, fallbacks); }), kNotFound);
}

} // namespace
} // namespace OV
