#pragma once

#include <string>
#include <utility>
#include <vector>

namespace OV {

// The font files the name-table fuzzer starts from, with their file names: a font with records of both
// platforms, other languages and empty strings, and a collection of two faces of one family.
std::vector<std::pair<std::string, std::string>> FontNameSeeds();

} // namespace OV
