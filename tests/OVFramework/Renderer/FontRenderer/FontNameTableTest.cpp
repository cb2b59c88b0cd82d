/*
 * Feeds synthetic font files, whole and damaged, to the name table reader and compares the names
 * it finds. Read turns each result into one line of text, so a row of the table needs only a
 * label, the file's bytes and the expected lines. Damaged input is expected to give fewer names or
 * none, not an error.
 */
#include "OVFramework/Renderer/FontRenderer/FontNameTable.h"
#include "fuzz/SyntheticFont.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

using SyntheticFont::Name;

std::vector<std::string> Read(const std::string& file) {
    std::vector<std::string> found;
    for (const FontFaceName& name :
         ReadFontNames({reinterpret_cast<const uint8_t*>(file.data()), file.size()})) {
        std::string text;
        // Narrowing to char keeps the text intact only because the names used here are plain
        // ASCII.
        for (const char16_t c : name.family + u"|" + name.subfamily)
            text += static_cast<char>(c);
        found.push_back(text + "|" + std::to_string(name.index));
    }
    return found;
}

struct NameCase {
    const char* what;
    std::string file;
    std::vector<std::string> names;
};

TEST(FontNameTable, ReadsFamiliesAndSubfamilies) {
    const std::string lying = [] {
        std::string font = SyntheticFont::Font(SyntheticFont::FamilyAndStyle("Synth", "Bold"));
        // Numbers in the file are big-endian, so this sets the high byte: the offset becomes at
        // least 0x7F00, or 32512, far beyond this small font.
        font[44] = '\x7F'; // the first record's string offset (after 28 bytes of headers, 6 of the table, 10
                           // of the record)
        return font;
    }();
    // Subfamilies come back in lower case and families unchanged. Record order does not matter, as
    // the "Mac" row lists its subfamily first. Names are paired within a platform: One goes with
    // Bold and Two with Book, both for face 0.
    const NameCase cases[] = {
        {"platform 3, UTF-16 big-endian",
         SyntheticFont::Font(SyntheticFont::FamilyAndStyle("Synth", "Bold")),
         {"Synth|bold|0"}},
        {"platform 1, 8-bit", SyntheticFont::Font({{1, 0, 2, "Italic"}, {1, 0, 1, "Mac"}}), {"Mac|italic|0"}},
        {"other languages and empty strings ignored",
         SyntheticFont::Font({{3, 0x0407, 1, "Deutsch"},
                              {1, 5, 1, "Other"},
                              {3, 0x0409, 1, ""},
                              {3, 0x0409, 4, "Full name"},
                              {3, 0x0409, 1, "Synth"},
                              {3, 0x0409, 2, "Regular"}}),
         {"Synth|regular|0"}},
        {"a font naming two families",
         SyntheticFont::Font(
             {{1, 0, 1, "One"}, {1, 0, 2, "Bold"}, {3, 0x0409, 1, "Two"}, {3, 0x0409, 2, "Book"}}),
         {"One|bold|0", "Two|book|0"}},
        {"a collection of version 2",
         SyntheticFont::Collection({SyntheticFont::FamilyAndStyle("Synth", "Book"),
                                    SyntheticFont::FamilyAndStyle("Synth", "Oblique")}),
         {"Synth|book|0", "Synth|oblique|1"}},
        {"cut inside the name table",
         SyntheticFont::Font(SyntheticFont::FamilyAndStyle("Synth", "Bold")).substr(0, 40),
         {}},
        {"cut inside the header", std::string("ttcf\0\2\0\0", 8), {}},
        {"a string outside the file", lying, {}},
        {"a collection whose second font lies outside",
         [] {
             std::string file = SyntheticFont::Collection(
                 {SyntheticFont::FamilyAndStyle("A", "Bold"), SyntheticFont::FamilyAndStyle("B", "Bold")});
             // The collection header takes 12 bytes and each font offset 4, so the second offset
             // starts at 12 + 4 = 16. The first font stays readable and its name is still
             // expected.
             file[16] = '\x7F'; // the second font's offset
             return file;
         }(),
         {"A|bold|0"}},
        {"empty", "", {}},
    };
    for (const NameCase& test : cases)
        EXPECT_EQ(Read(test.file), test.names) << test.what;
}

} // namespace
} // namespace OV
