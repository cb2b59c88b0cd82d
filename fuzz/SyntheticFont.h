#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Synthetic font files for the name-table reader's tests and fuzzer.
namespace OV::SyntheticFont {

// A name record: platform 1 text is stored as its bytes, platform 3 text as UTF-16 big-endian.
struct Name {
    uint16_t platform = 3;
    uint16_t language = 0x0409;
    uint16_t nameId = 1;
    std::string text;
};

inline void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value >> 8 & 255);
    out += static_cast<char>(value & 255);
}
inline void Put32(std::string& out, uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

// A font at offset base of its file: the offset table, one table record and its name table.
inline std::string Font(const std::vector<Name>& names, uint32_t base = 0) {
    std::string strings;
    std::string records;
    for (const Name& name : names) {
        std::string text;
        for (const char c : name.text) {
            if (name.platform == 3)
                text += '\0';
            text += c;
        }
        Put16(records, name.platform);
        Put16(records, name.platform == 3 ? 1 : 0);
        Put16(records, name.language);
        Put16(records, name.nameId);
        Put16(records, static_cast<uint32_t>(text.size()));
        Put16(records, static_cast<uint32_t>(strings.size()));
        strings += text;
    }
    std::string table;
    Put16(table, 0);
    Put16(table, static_cast<uint32_t>(names.size()));
    Put16(table, static_cast<uint32_t>(6 + records.size()));
    table += records + strings;
    std::string font;
    Put32(font, 0x00010000);
    Put16(font, 1);
    Put16(font, 0);
    Put16(font, 0);
    Put16(font, 0);
    font += "NAME"; // tags are compared without case
    Put32(font, 0);
    Put32(font, base + 12 + 16);
    Put32(font, static_cast<uint32_t>(table.size()));
    return font + table;
}

inline std::vector<Name> FamilyAndStyle(const std::string& family, const std::string& style) {
    return {{3, 0x0409, 1, family}, {3, 0x0409, 2, style}};
}

// A collection of version 2 (with its three signature fields) of the fonts.
inline std::string Collection(const std::vector<std::vector<Name>>& fonts) {
    const uint32_t header = 12 + 4 * static_cast<uint32_t>(fonts.size()) + 12;
    std::string offsets, bodies;
    for (const std::vector<Name>& names : fonts) {
        const uint32_t base = header + static_cast<uint32_t>(bodies.size());
        Put32(offsets, base);
        bodies += Font(names, base);
    }
    std::string file = "ttcf";
    Put32(file, 0x00020000);
    Put32(file, static_cast<uint32_t>(fonts.size()));
    file += offsets + std::string(12, '\0') + bodies;
    return file;
}

} // namespace OV::SyntheticFont
