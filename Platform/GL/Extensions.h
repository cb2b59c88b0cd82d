#pragma once

#include <string_view>

namespace Platform::GL {

// Whether the name stands in the blank-separated extension list as a whole word. An empty name, or one with
// a blank, is never there.
bool HasExtension(std::string_view extensions, std::string_view name);

} // namespace Platform::GL
