#pragma once

#include "cmake/EmbeddedResourceTable.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Platform::Shell {

// The name under which the program's resource table holds a resource: without a leading "::", in ASCII upper
// case, with "." and " " as "_" ("::Skins.xml" is "SKINS_XML").
std::string ResourceName(std::string_view name);

// Gives the lookup the program's resource table (its EmbeddedResources()); the program's main does this
// before it starts a thread or looks up a resource. The shell names no symbol that only a program defines, so
// that any library or program that links it links without a table.
void UseResourceTable(std::span<const EmbeddedResource> table);

// The bytes of the embedded resource of that type (exact) and name (taken as ResourceName takes it) in the
// table given; nothing when there is none. The bytes last for the whole run.
std::optional<std::span<const unsigned char>> FindResource(std::string_view type, std::string_view name);

} // namespace Platform::Shell
