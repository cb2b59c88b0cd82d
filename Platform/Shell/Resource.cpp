/*
 * Finds embedded resources by exact type and normalized name in a table kept as a view, so the
 * entries must outlive the lookups.
 */
#include "Platform/Shell/Resource.h"

namespace Platform::Shell {

namespace {
// Written once by the program's main, before any other thread runs.
std::span<const EmbeddedResource> resourceTable;
} // namespace

std::string ResourceName(std::string_view name) {
    if (name.starts_with("::"))
        name.remove_prefix(2);
    std::string result(name);
    // The ranges are plain ASCII, so the result does not depend on the locale and other bytes pass
    // unchanged.
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c == '.' || c == ' ')
            c = '_';
    }
    return result;
}

void UseResourceTable(std::span<const EmbeddedResource> table) {
    resourceTable = table;
}

std::optional<std::span<const unsigned char>> FindResource(std::string_view type, std::string_view name) {
    const std::string wanted = ResourceName(name);
    // Of duplicate entries the first wins; before UseResourceTable the span is empty and nothing
    // is found.
    for (const EmbeddedResource& resource : resourceTable) {
        if (type == resource.type && wanted == resource.name)
            return std::span<const unsigned char>(resource.bytes, resource.size);
    }
    return std::nullopt;
}

} // namespace Platform::Shell
