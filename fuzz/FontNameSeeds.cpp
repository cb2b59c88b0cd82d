/*
 * Builds the two seed files in memory, both well under a kilobyte.
 */
#include "fuzz/FontNameSeeds.h"

#include "fuzz/SyntheticFont.h"

namespace OV {

std::vector<std::pair<std::string, std::string>> FontNameSeeds() {
    using SyntheticFont::Name;
    // Each row is platform, language, name ID and text. The empty 0x0409 family comes before the
    // filled one, so a reader meets the empty string first.
    const std::vector<Name> mixed{{1, 0, 1, "Seed Sans"},      {1, 0, 2, "Bold"},
                                  {3, 0x0407, 1, "Saatgut"},   {3, 0x0409, 1, ""},
                                  {3, 0x0409, 1, "Seed Sans"}, {3, 0x0409, 2, "Bold Oblique"}};
    return {{"font.ttf", SyntheticFont::Font(mixed)},
            {"collection.ttc",
             SyntheticFont::Collection({SyntheticFont::FamilyAndStyle("Seed Serif", "Regular"),
                                        SyntheticFont::FamilyAndStyle("Seed Serif", "Italic")})}};
}

} // namespace OV
