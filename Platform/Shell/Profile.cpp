/*
 * Stores byte strings as hexadecimal entries in a sectioned text file. Reading and writing share
 * the same path: ReadLines loads the whole file and FindEntry locates the entry or the place for a
 * new one. A write changes that list of lines in memory, joins it and hands the text to
 * ReplaceFileDurably. Nothing is cached, so each call sees the file as it is then.
 */
#include "Platform/Shell/Profile.h"

#include "Platform/Shell/DurableFile.h"

#include <charconv>
#include <fstream>

namespace Platform::Shell {

namespace {

// A file that cannot be opened gives no lines, so a first write starts from an empty list. The
// "\r" of a CRLF ending is dropped so that section and hex tests see the bare text; the writer
// ends lines with "\n" alone.
std::vector<std::string> ReadLines(const std::string& file) {
    std::vector<std::string> lines;
    std::ifstream stream(file, std::ios::binary);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool IsSection(const std::string& line) {
    return line.size() >= 2 && line.front() == '[' && line.back() == ']';
}

// When line is set, sectionEnd is only the position just after it, so callers must test line
// first.
struct EntryPlace {
    std::optional<size_t> line;       // the entry's line
    std::optional<size_t> sectionEnd; // where a new entry of the section goes; nullopt without the section
};

// The first section of that name counts.
EntryPlace FindEntry(const std::vector<std::string>& lines, const std::string& section,
                     const std::string& entry) {
    EntryPlace place;
    bool inSection = false;
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::string& line = lines[index];
        if (IsSection(line)) {
            if (inSection)
                break;
            inSection = !place.sectionEnd && line == "[" + section + "]";
            if (inSection)
                place.sectionEnd = index + 1;
            continue;
        }
        if (!inSection)
            continue;
        // Moves on with each line of the section: for "[A]", "x=01", "[B]" it ends at 2, and a new
        // entry of A lands before "[B]".
        place.sectionEnd = index + 1;
        // The "=" is part of the comparison, so entry "Pos" does not match "Position=01".
        if (line.compare(0, entry.size() + 1, entry + "=") == 0) {
            place.line = index;
            break;
        }
    }
    return place;
}

} // namespace

std::optional<std::vector<uint8_t>> GetProfileBinary(const std::string& file, const std::string& section,
                                                     const std::string& entry) {
    const std::vector<std::string> lines = ReadLines(file);
    const EntryPlace place = FindEntry(lines, section, entry);
    if (!place.line)
        return std::nullopt;
    const std::string hex = lines[*place.line].substr(entry.size() + 1);
    // An empty value passes and gives an empty vector, which differs from nullopt for a missing
    // entry.
    if (hex.size() % 2 != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t index = 0; index < hex.size(); index += 2) {
        uint8_t byte = 0;
        const char* pair = hex.data() + index;
        // Both characters must be consumed: "4G" stops after the "4" and rejects the entire entry.
        if (std::from_chars(pair, pair + 2, byte, 16).ptr != pair + 2)
            return std::nullopt;
        bytes.push_back(byte);
    }
    return bytes;
}

bool WriteProfileBinary(const std::string& file, const std::string& section, const std::string& entry,
                        const std::vector<uint8_t>& bytes) {
    std::string value = entry + "=";
    for (const uint8_t byte : bytes) {
        static const char kDigits[] = "0123456789ABCDEF";
        // High digit first, as the reader expects: 0xA7 becomes "A7".
        value += kDigits[byte >> 4];
        value += kDigits[byte & 0xF];
    }
    std::vector<std::string> lines = ReadLines(file);
    const EntryPlace place = FindEntry(lines, section, entry);
    if (place.line) {
        lines[*place.line] = value;
    } else if (place.sectionEnd) {
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*place.sectionEnd), value);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(value);
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";

    RemoveStaleTemporaries(file);
    // NotFlushed counts as success, because the file already holds the new text.
    return ReplaceFileDurably(file, text) != WriteOutcome::Failed;
}

} // namespace Platform::Shell
