/*
 * Turns the text of a settings file into ordered sections of name and value pairs, answers lookups
 * on them, edits them and writes them back as text. Sections and entries sit in vectors, which
 * keep the file's order, while hash maps beside them give each one's position for quick lookup.
 * Both must change together: adding extends the two, and erasing is followed by a rebuild of the
 * map. Arrays have no form of their own; they are entries named "0", "1" and so on, counted afresh
 * when needed. Comments in a file are dropped on parsing and so do not survive a rewrite.
 */
#include "IniFileManager/Settings.h"

#include "IniFileManager/IniFileManager.h"

#include <algorithm>
#include <unordered_set>

namespace IniFileManager {

namespace {

// Format writes this as the first line and Parse demands it exactly, so changing it makes existing
// files unreadable to Parse.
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
    // Adding a section can move the vector's elements, so this pointer is set again at each header
    // and not kept across one.
    Section* section = &settings.m_sections.front();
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
        // The check of the last character also covers a lone "[", so at least two characters
        // remain and the length below cannot wrap.
        if (trimmed.front() == '[') {
            if (trimmed.back() != ']')
                return std::nullopt;
            const std::optional<KeyPath> path = ParseKey(trimmed.substr(1, trimmed.size() - 2));
            if (!path || path->empty())
                return std::nullopt;
            // A header that appears twice continues the earlier section.
            section = &settings.GetOrAddSection(*path);
            continue;
        }
        // The first "=" splits the line, so "a=b=c" gives the value "b=c". The untrimmed line is
        // used, which keeps blanks around the value.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        std::optional<std::string> name = CleanName(line.substr(0, equals));
        std::optional<std::string> value = Unescape(line.substr(equals + 1));
        // One bad line, or a name repeated within its section, rejects the whole text.
        if (!name || !value || !IsValidValue(*value) || !section->Add(std::move(*name), std::move(*value)))
            return std::nullopt;
    }
    // Headers without values would otherwise make NodeExists report nodes that hold nothing.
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
        // The root has no header, so its entries must come before the first one; read back after a
        // header, they would join that section.
        if (!section.path.empty())
            text += "\n[" + JoinKey(section.path) + "]\n";
        for (const Entry& entry : section.entries) {
            text += entry.name;
            text += '=';
            text += Escape(entry.value);
            text += '\n';
        }
    }
    return text;
}

const std::string* Settings::Find(const KeyPath& key) const {
    if (key.empty())
        return nullptr;
    const Section* section = FindSection(KeyPath(key.begin(), key.end() - 1));
    return section ? section->Find(key.back()) : nullptr;
}

// The key must hold at least one name, since the last one is split off without a check.
void Settings::Set(const KeyPath& key, std::string value) {
    GetOrAddSection(KeyPath(key.begin(), key.end() - 1)).Set(key.back(), std::move(value));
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
    // The views point at names inside the sections, which do not change during this call. Views
    // into the result would break when it grows.
    std::unordered_set<std::string_view> seen;
    const auto add = [&keys, &seen](const std::string& name) {
        if (seen.insert(name).second)
            keys.push_back(name);
    };
    for (const Section& section : m_sections) {
        if (IsBelow(section.path, node)) {
            // Takes the name just after the node: for node "a", section "a/b/c" contributes "b".
            add(section.path[node.size()]);
        } else if (section.path == node) {
            for (const Entry& entry : section.entries)
                add(entry.name);
        }
    }
    return keys;
}

int32_t Settings::ArrayCount(const KeyPath& array) const {
    const Section* section = FindSection(array);
    int32_t count = 0;
    // Stops at the first gap, so entries "0", "1" and "3" count as 2. A missing section counts as
    // 0.
    while (section && section->Find(std::to_string(count)))
        ++count;
    return count;
}

bool Settings::SetArrayCount(const KeyPath& array, int32_t count) {
    if (count < 0 || count > kIniMaxArrayCount)
        return false;
    const int32_t old = ArrayCount(array);
    if (count < old) {
        Section& section = *FindSection(array);
        std::erase_if(section.entries, [count, old](const Entry& entry) {
            const std::optional<int32_t> index = ParseInt32(entry.name);
            // Only items of the counted run go. Cutting 5 to 3 removes "3" and "4" but keeps "7",
            // which lies beyond the run, and a name such as "03", which is not how an index is
            // written.
            return index && *index >= count && *index < old && std::to_string(*index) == entry.name;
        });
        // Erasing shifted the later entries, so their stored positions are stale until this runs.
        section.Reindex();
        // Can erase the very section the reference above names, so that reference must not be used
        // afterwards.
        RemoveEmptySections();
        return true;
    }
    if (count > old) {
        Section& section = GetOrAddSection(array);
        for (int32_t index = old; index < count; ++index)
            section.Set(std::to_string(index), {});
    }
    return true;
}

bool Settings::SetArrayItem(const KeyPath& array, int32_t index, std::string value) {
    if (index < 0 || index >= kIniMaxArrayCount || index > ArrayCount(array))
        return false;
    GetOrAddSection(array).Set(std::to_string(index), std::move(value));
    return true;
}

bool Settings::RemoveArrayItem(const KeyPath& array, int32_t index) {
    const int32_t count = ArrayCount(array);
    if (index < 0 || index >= count)
        return false;
    Section& section = *FindSection(array);
    // Works upward so that each value is copied down before its own place is overwritten. Removing
    // index 1 from a, b, c gives a, c, c, and the cut below drops the last. Every name written
    // exists already, so no entry moves.
    for (int32_t next = index + 1; next < count; ++next)
        section.Set(std::to_string(next - 1), *section.Find(std::to_string(next)));
    return SetArrayCount(array, count - 1);
}

const std::string* Settings::Section::Find(const std::string& name) const {
    const auto found = positions.find(name);
    return found == positions.end() ? nullptr : &entries[found->second].value;
}

void Settings::Section::Set(const std::string& name, std::string value) {
    const auto found = positions.find(name);
    if (found != positions.end())
        entries[found->second].value = std::move(value);
    else
        Add(name, std::move(value));
}

bool Settings::Section::Add(std::string name, std::string value) {
    // The size before the push is the new entry's position. A name already present leaves both
    // containers unchanged.
    if (!positions.emplace(name, entries.size()).second)
        return false;
    entries.push_back({std::move(name), std::move(value)});
    return true;
}

void Settings::Section::Reindex() {
    positions.clear();
    for (size_t position = 0; position < entries.size(); ++position)
        positions.emplace(entries[position].name, position);
}

// The pointer holds only until a section is added or removed, as either can move the others.
Settings::Section* Settings::FindSection(const KeyPath& path) {
    const auto found = m_sectionPositions.find(JoinKey(path));
    return found == m_sectionPositions.end() ? nullptr : &m_sections[found->second];
}

const Settings::Section* Settings::FindSection(const KeyPath& path) const {
    // The cast is sound because the other overload only looks up and modifies nothing.
    return const_cast<Settings*>(this)->FindSection(path);
}

Settings::Section& Settings::GetOrAddSection(const KeyPath& path) {
    // One lookup both finds and reserves: the size becomes the position if the path is new, and is
    // ignored otherwise.
    const auto [found, added] = m_sectionPositions.emplace(JoinKey(path), m_sections.size());
    if (added)
        m_sections.push_back(Section{path, {}, {}});
    return m_sections[found->second];
}

void Settings::RemoveEmptySections() {
    // The root stays, empty or not.
    std::erase_if(m_sections,
                  [](const Section& section) { return !section.path.empty() && section.entries.empty(); });
    m_sectionPositions.clear();
    for (size_t position = 0; position < m_sections.size(); ++position)
        m_sectionPositions.emplace(JoinKey(m_sections[position].path), position);
}

} // namespace IniFileManager
