#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Platform::Shell {

// The name under which the program's resource table holds a resource: without a leading "::", in ASCII upper
// case, with "." and " " as "_" ("::Skins.xml" is "SKINS_XML").
std::string ResourceName(std::string_view name);

// The bytes of the embedded resource of that type (exact) and name (taken as ResourceName takes it); nothing
// when the program carries none. The bytes last for the whole run.
std::optional<std::span<const unsigned char>> FindResource(std::string_view type, std::string_view name);

} // namespace Platform::Shell
