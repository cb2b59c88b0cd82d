#pragma once

#include "IniFileManager/SettingsText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace IniFileManager {

// The values of one settings file, grouped in sections in the order they first appeared; the root section,
// which holds the values whose key has no "/", always comes first.
class Settings {
public:
    // Nothing when the text is not settings of this format. An empty text is empty settings.
    static std::optional<Settings> Parse(std::string_view text);
    // The file's text: the header with version and product, then the sections.
    std::string Format(std::string_view version, std::string_view product) const;

    // The value named by the last name of the path in the section of the others; null when absent.
    const std::string* Find(const KeyPath& key) const;
    void Set(const KeyPath& key, std::string value);

    // True for the root, for every value and for every section path or part of one.
    bool NodeExists(const KeyPath& node) const;
    // The distinct names right below the node, in the order they first appear.
    std::vector<std::string> KeysBelow(const KeyPath& node) const;

    // The number of values "0", "1", ... present in a row in the section the key names.
    int32_t ArrayCount(const KeyPath& array) const;
    // Cuts the items at count and above, or pads with empty items; false for a count outside 0 to the
    // library's limit.
    bool SetArrayCount(const KeyPath& array, int32_t count);
    // Index 0 to the count - 1 replaces an item, the count appends one below the library's limit.
    bool SetArrayItem(const KeyPath& array, int32_t index, std::string value);
    // Moves the items after the index down by one.
    bool RemoveArrayItem(const KeyPath& array, int32_t index);

private:
    struct Entry {
        std::string name;
        std::string value;
    };
    // The entries in the order they first appeared, and where each name is among them.
    struct Section {
        KeyPath path;
        std::vector<Entry> entries;
        std::unordered_map<std::string, size_t> positions;

        const std::string* Find(const std::string& name) const;
        void Set(const std::string& name, std::string value);
        // False when the section holds the name already.
        bool Add(std::string name, std::string value);
        void Reindex();
    };

    Section* FindSection(const KeyPath& path);
    const Section* FindSection(const KeyPath& path) const;
    Section& GetOrAddSection(const KeyPath& path);
    void RemoveEmptySections();

    // The root section is always the first, so that its values are written before the first section header.
    std::vector<Section> m_sections{Section{}};
    // Where each section is in the list, by its joined path.
    std::unordered_map<std::string, size_t> m_sectionPositions{{std::string(), 0}};
};

} // namespace IniFileManager
