#pragma once

#include "cmake/EmbeddedResourceTable.h"

#include <span>
#include <string_view>

namespace Launcher {

// Finds the entry {type, name} of a resource table: 0 and its bytes (none for an empty file),
// ResourceTypeNotFound when no entry has the type, ResourceNameNotFound when none of that type has the name.
int FindResourceIn(std::span<const EmbeddedResource> table, std::string_view type, std::string_view name,
                   std::span<const unsigned char>& bytes);

} // namespace Launcher
