#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace TestSupport {

// Finds a resource of the test program's embedded table through the program's own lookup, and counts the
// lookups. Only test programs that link a resource table may call it.
std::optional<std::span<const unsigned char>> FindEmbeddedResource(std::string_view type,
                                                                   std::string_view name);
int GetEmbeddedResourceLookupCount();

} // namespace TestSupport
