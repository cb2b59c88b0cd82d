#include "IniFileManager/Settings.h"

#include <algorithm>

namespace IniFileManager {

namespace {

constexpr std::string_view kFormatMarker = "; IniFileManager settings, format 1";

// The path starts with the node and is longer.
bool IsBelow(const KeyPath& path, const KeyPath& node) {
    return path.size() > node.size() && std::equal(node.begin(), node.end(), path.begin());
}

std::string_view TrimBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

std::optional<Settings> Settings::Parse(std::string_view text) {
    Settings settings;
    if (text.empty())
        return settings;
    Section* section = &settings.GetOrAddSection({});
    bool first = true;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Text edited on Windows ends its lines in CR LF; values never hold a bare CR.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            if (line != kFormatMarker)
                return std::nullopt;
            first = false;
            continue;
        }
        const std::string_view trimmed = TrimBlanks(line);
        if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#')
            continue;
        if (trimmed.front() == '[') {
            if (trimmed.back() != ']')
                return std::nullopt;
            const std::optional<KeyPath> path = ParseKey(trimmed.substr(1, trimmed.size() - 2));
            if (!path || path->empty())
                return std::nullopt;
            section = &settings.GetOrAddSection(*path);
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        std::optional<std::string> name = CleanName(line.substr(0, equals));
        std::optional<std::string> value = Unescape(line.substr(equals + 1));
        if (!name || !value || !IsValidValue(*value) ||
            !settings.AddEntry(*section, std::move(*name), std::move(*value)))
            return std::nullopt;
    }
    settings.RemoveEmptySections();
    return settings;
}

std::string Settings::Format(std::string_view version, std::string_view product) const {
    std::string text(kFormatMarker);
    text += "\n; version ";
    text += Escape(version);
    text += "\n; product ";
    text += Escape(product);
    text += '\n';
    for (const Section& section : m_sections) {
        if (!section.path.empty())
            text += "\n[" + JoinKey(section.path) + "]\n";
        for (const Entry& entry : section.entries)
            text += entry.name + '=' + Escape(entry.value) + '\n';
    }
    return text;
}

const std::string* Settings::Find(const KeyPath& key) const {
    if (key.empty())
        return nullptr;
    const Section* section = FindSection(KeyPath(key.begin(), key.end() - 1));
    if (!section)
        return nullptr;
    for (const Entry& entry : section->entries) {
        if (entry.name == key.back())
            return &entry.value;
    }
    return nullptr;
}

void Settings::Set(const KeyPath& key, std::string value) {
    Section& section = GetOrAddSection(KeyPath(key.begin(), key.end() - 1));
    for (Entry& entry : section.entries) {
        if (entry.name == key.back()) {
            entry.value = std::move(value);
            return;
        }
    }
    AddEntry(section, key.back(), std::move(value));
}

bool Settings::NodeExists(const KeyPath& node) const {
    if (node.empty())
        return true;
    for (const Section& section : m_sections) {
        if (IsBelow(section.path, node) || section.path == node)
            return true;
    }
    return Find(node) != nullptr;
}

std::vector<std::string> Settings::KeysBelow(const KeyPath& node) const {
    std::vector<std::string> keys;
    const auto add = [&keys](const std::string& name) {
        if (std::find(keys.begin(), keys.end(), name) == keys.end())
            keys.push_back(name);
    };
    for (const Section& section : m_sections) {
        if (IsBelow(section.path, node)) {
            add(section.path[node.size()]);
        } else if (section.path == node) {
            for (const Entry& entry : section.entries)
                add(entry.name);
        }
    }
    return keys;
}

int32_t Settings::ArrayCount(const KeyPath& array) const {
    KeyPath item = array;
    item.emplace_back();
    int32_t count = 0;
    for (;; ++count) {
        item.back() = std::to_string(count);
        if (!Find(item))
            return count;
    }
}

void Settings::SetArrayCount(const KeyPath& array, int32_t count) {
    const int32_t old = ArrayCount(array);
    if (count < old) {
        Section& section = *FindSection(array);
        std::erase_if(section.entries, [count, old](const Entry& entry) {
            const std::optional<int32_t> index = ParseInt32(entry.name);
            return index && *index >= count && *index < old && std::to_string(*index) == entry.name;
        });
        RemoveEmptySections();
        return;
    }
    KeyPath item = array;
    item.emplace_back();
    for (int32_t index = old; index < count; ++index) {
        item.back() = std::to_string(index);
        Set(item, {});
    }
}

bool Settings::SetArrayItem(const KeyPath& array, int32_t index, std::string value) {
    if (index < 0 || index > ArrayCount(array))
        return false;
    KeyPath item = array;
    item.push_back(std::to_string(index));
    Set(item, std::move(value));
    return true;
}

bool Settings::RemoveArrayItem(const KeyPath& array, int32_t index) {
    const int32_t count = ArrayCount(array);
    if (index < 0 || index >= count)
        return false;
    KeyPath item = array;
    item.emplace_back();
    for (int32_t next = index + 1; next < count; ++next) {
        item.back() = std::to_string(next);
        std::string value = *Find(item);
        item.back() = std::to_string(next - 1);
        Set(item, std::move(value));
    }
    SetArrayCount(array, count - 1);
    return true;
}

Settings::Section* Settings::FindSection(const KeyPath& path) {
    const auto found = std::find_if(m_sections.begin(), m_sections.end(),
                                    [&path](const Section& section) { return section.path == path; });
    return found == m_sections.end() ? nullptr : &*found;
}

const Settings::Section* Settings::FindSection(const KeyPath& path) const {
    return const_cast<Settings*>(this)->FindSection(path);
}

Settings::Section& Settings::GetOrAddSection(const KeyPath& path) {
    if (Section* section = FindSection(path))
        return *section;
    // The root's values are written before the first section header, so the root comes first here too.
    const auto at = path.empty() ? m_sections.begin() : m_sections.end();
    return *m_sections.insert(at, Section{path, {}});
}

void Settings::RemoveEmptySections() {
    std::erase_if(m_sections, [](const Section& section) { return section.entries.empty(); });
}

bool Settings::AddEntry(Section& section, std::string name, std::string value) {
    for (const Entry& entry : section.entries) {
        if (entry.name == name)
            return false;
    }
    section.entries.push_back({std::move(name), std::move(value)});
    return true;
}

} // namespace IniFileManager
