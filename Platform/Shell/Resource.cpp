#include "Platform/Shell/Resource.h"

#include "cmake/EmbeddedResourceTable.h"

namespace Platform::Shell {

std::string ResourceName(std::string_view name) {
    if (name.starts_with("::"))
        name.remove_prefix(2);
    std::string result(name);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (c == '.' || c == ' ')
            c = '_';
    }
    return result;
}

std::optional<std::span<const unsigned char>> FindResource(std::string_view type, std::string_view name) {
    const std::string wanted = ResourceName(name);
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        if (type == resource.type && wanted == resource.name)
            return std::span<const unsigned char>(resource.bytes, resource.size);
    }
    return std::nullopt;
}

} // namespace Platform::Shell
