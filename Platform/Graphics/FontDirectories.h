#pragma once

#include <string>
#include <vector>

namespace Platform::Graphics {

// The folders that hold the system's fonts, as the font configuration lists them (each configured folder
// and every folder below it), sorted by path. Empty when there is no configuration.
std::vector<std::string> GetFontDirectories();

} // namespace Platform::Graphics
