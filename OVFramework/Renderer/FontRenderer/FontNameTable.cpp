/*
 * Extracts family and subfamily names from the bytes of a TrueType or OpenType file or collection.
 * ReadFontNames lists where each font starts, ReadFont walks that font's name records, and
 * FindNameTable locates the table they sit in. File access goes through Reader, which checks
 * bounds and reports failure as an empty optional. Such a failure drops the font concerned, while
 * the other fonts of a collection are still read.
 */
#include "OVFramework/Renderer/FontRenderer/FontNameTable.h"

#include <algorithm>
#include <optional>

namespace OV {

namespace {

// Big-endian fields at offsets of the file; any read outside it fails the font being read.
class Reader {
public:
    Reader(uint64_t size, const FontFileRead& read) : m_size(size), m_read(read) {}

    // Handles fields of up to four bytes, most significant byte first: 01 02 becomes 0x0102, or
    // 258.
    std::optional<uint32_t> Read(uint64_t offset, uint32_t size) const {
        uint8_t bytes[4] = {};
        if (size > sizeof bytes || !ReadBytes(offset, bytes, size))
            return std::nullopt;
        uint32_t value = 0;
        for (uint32_t index = 0; index < size; ++index)
            value = value << 8 | bytes[index];
        return value;
    }
    bool ReadBytes(uint64_t offset, uint8_t* out, uint32_t size) const {
        // The offset is compared first because m_size - offset would wrap around for an offset
        // past the end. Since m_read runs last, it is never asked for bytes outside the file.
        return offset <= m_size && size <= m_size - offset && m_read(offset, out, size);
    }

private:
    uint64_t m_size;
    // Held by reference, so the read function has to outlive the Reader.
    const FontFileRead& m_read;
};

// Packs four characters as they appear in the file, so "name" is 0x6E616D65. The array length of 5
// includes the terminating null.
constexpr uint32_t Tag(const char (&text)[5]) {
    return static_cast<uint32_t>(text[0]) << 24 | static_cast<uint32_t>(text[1]) << 16 |
           static_cast<uint32_t>(text[2]) << 8 | static_cast<uint32_t>(text[3]);
}

uint32_t LowerTag(uint32_t tag) {
    uint32_t lower = 0;
    for (const int shift : {24, 16, 8, 0}) {
        uint32_t byte = tag >> shift & 255;
        if (byte >= 'A' && byte <= 'Z')
            byte += 'a' - 'A';
        lower |= byte << shift;
    }
    return lower;
}

char16_t LowerAscii(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

// The offset of the font's name table, 0 when it has none; nothing when its records leave the file.
std::optional<uint64_t> FindNameTable(const Reader& reader, uint64_t font) {
    const std::optional<uint32_t> tables = reader.Read(font + 4, 2);
    if (!tables)
        return std::nullopt;
    for (uint32_t index = 0; index < *tables; ++index) {
        // Table records follow the 12-byte header and take 16 bytes each. The sum is 64-bit, so a
        // large offset from the file cannot wrap.
        const uint64_t record = font + 12 + uint64_t{index} * 16;
        const std::optional<uint32_t> tag = reader.Read(record, 4);
        const std::optional<uint32_t> offset = reader.Read(record + 8, 4);
        if (!tag || !offset)
            return std::nullopt;
        // A zero tag ends the search as if the records had run out.
        if (*tag == 0)
            return 0;
        // The offset counts from the start of the file, even for a font inside a collection, so
        // the caller uses it without adding the font's own offset.
        if (LowerTag(*tag) == Tag("name"))
            return *offset;
    }
    return 0;
}

// The names of one font; nothing when a record of its name table points outside the file.
std::optional<std::vector<FontFaceName>> ReadFont(const Reader& reader, uint64_t font, int32_t fontIndex) {
    const std::optional<uint64_t> table = FindNameTable(reader, font);
    if (!table)
        return std::nullopt;
    std::vector<FontFaceName> names;
    if (*table == 0)
        return names;
    const std::optional<uint32_t> count = reader.Read(*table + 2, 2);
    const std::optional<uint32_t> stringOffset = reader.Read(*table + 4, 2);
    if (!count || !stringOffset)
        return std::nullopt;
    std::u16string family, subfamily;
    for (uint32_t index = 0; index < *count; ++index) {
        // Name records start after the table's 6-byte header and are 12 bytes long.
        const uint64_t record = *table + 6 + uint64_t{index} * 12;
        const std::optional<uint32_t> platform = reader.Read(record, 2),
                                      language = reader.Read(record + 4, 2),
                                      nameId = reader.Read(record + 6, 2),
                                      length = reader.Read(record + 8, 2),
                                      offset = reader.Read(record + 10, 2);
        if (!platform || !language || !nameId || !length || !offset)
            return std::nullopt;
        const bool taken = (*platform == 1 && *language == 0) || (*platform == 3 && *language == 0x0409);
        // Name id 1 is the family and 2 the subfamily. Other records are skipped before their text
        // is read, so a bad string offset in one of them does not cost the font its names.
        if (!taken || (*nameId != 1 && *nameId != 2))
            continue;
        std::vector<uint8_t> bytes(*length);
        if (!reader.ReadBytes(*table + *stringOffset + *offset, bytes.data(), *length))
            return std::nullopt;
        std::u16string text;
        // Platform 1 text widens each byte to one character. Platform 3 text joins byte pairs, 00
        // 41 giving "A", and an odd last byte is dropped.
        if (*platform == 1)
            text.assign(bytes.begin(), bytes.end());
        else
            for (size_t at = 0; at + 1 < bytes.size(); at += 2)
                text.push_back(static_cast<char16_t>(bytes[at] << 8 | bytes[at + 1]));
        if (text.empty())
            continue;
        // The first family and the first subfamily seen are kept until both are there; repeats
        // before that are ignored.
        if (*nameId == 1 && family.empty())
            family = std::move(text);
        else if (*nameId == 2 && subfamily.empty())
            for (const char16_t c : text)
                subfamily.push_back(LowerAscii(c));
        if (!family.empty() && !subfamily.empty()) {
            names.push_back({std::move(family), std::move(subfamily), fontIndex});
            // A moved-from string has no guaranteed content, and the emptiness tests above decide
            // when the next pair starts, so both are cleared explicitly.
            family.clear();
            subfamily.clear();
        }
    }
    return names;
}

} // namespace

std::vector<FontFaceName> ReadFontNames(std::span<const uint8_t> file) {
    return ReadFontNames(file.size(), [file](uint64_t offset, uint8_t* out, uint32_t size) {
        // No check is needed here, as Reader calls this with ranges inside the file.
        std::copy_n(file.begin() + static_cast<ptrdiff_t>(offset), size, out);
        return true;
    });
}

std::vector<FontFaceName> ReadFontNames(uint64_t fileSize, const FontFileRead& read) {
    const Reader reader(fileSize, read);
    std::vector<FontFaceName> names;
    const std::optional<uint32_t> tag = reader.Read(0, 4);
    if (!tag || fileSize < 12)
        return names;
    std::vector<uint64_t> fonts;
    if (*tag == Tag("ttcf")) {
        const std::optional<uint32_t> count = reader.Read(8, 4);
        // A count larger than the file can hold ends at the first offset that cannot be read; the
        // offsets gathered so far are still used.
        for (uint32_t index = 0; count && index < *count; ++index) {
            const std::optional<uint32_t> offset = reader.Read(12 + uint64_t{index} * 4, 4);
            if (!offset)
                break;
            fonts.push_back(*offset);
        }
    } else {
        fonts.push_back(0);
    }
    // A failed font adds no names but still uses up its index, so the later ones keep their true
    // position in the collection.
    for (size_t index = 0; index < fonts.size(); ++index)
        if (auto font = ReadFont(reader, fonts[index], static_cast<int32_t>(index)))
            names.insert(names.end(), font->begin(), font->end());
    return names;
}

} // namespace OV
