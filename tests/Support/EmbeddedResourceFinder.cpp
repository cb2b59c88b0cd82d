/*
 * Counts each lookup before passing it on, so misses count too; the count only grows, so a test
 * compares two readings of it.
 */
#include "tests/Support/EmbeddedResourceFinder.h"

#include "Platform/Shell/Resource.h"

namespace TestSupport {

namespace {
int lookups = 0;
}

std::optional<std::span<const unsigned char>> FindEmbeddedResource(std::string_view type,
                                                                   std::string_view name) {
    ++lookups;
    return Platform::Shell::FindResource(type, name);
}

int GetEmbeddedResourceLookupCount() {
    return lookups;
}

} // namespace TestSupport
