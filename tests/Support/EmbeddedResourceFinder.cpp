#include "tests/Support/EmbeddedResourceFinder.h"

#include "cmake/EmbeddedResourceTable.h"

#include <string>

namespace TestSupport {

namespace {
int lookups = 0;
}

std::optional<std::span<const unsigned char>> FindEmbeddedResource(std::string_view type,
                                                                   std::string_view name) {
    ++lookups;
    if (name.starts_with("::"))
        name.remove_prefix(2);
    std::string wanted(name);
    for (char& c : wanted)
        c = c == '.' || c == ' ' ? '_' : c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    for (const EmbeddedResource& resource : EmbeddedResources()) {
        if (type == resource.type && wanted == resource.name)
            return std::span<const unsigned char>(resource.bytes, resource.size);
    }
    return std::nullopt;
}

int GetEmbeddedResourceLookupCount() {
    return lookups;
}

} // namespace TestSupport
