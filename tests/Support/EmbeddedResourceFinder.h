#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace TestSupport {

// Finds a resource of the test program's embedded table through the program's own lookup, and counts the
// lookups. A test program that names no table (ov_test's RESOURCES) finds nothing.
std::optional<std::span<const unsigned char>> FindEmbeddedResource(std::string_view type,
                                                                   std::string_view name);
int GetEmbeddedResourceLookupCount();

} // namespace TestSupport
