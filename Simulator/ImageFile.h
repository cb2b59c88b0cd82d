#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Simulator {

// The bytes of a firmware image file: hexadecimal digit pairs, high digit first, nothing else. Throws
// std::invalid_argument naming the file when it cannot be read, is empty, has an odd length or holds a
// character that is no hexadecimal digit.
std::vector<std::uint8_t> ReadImageFile(const std::string& path);

} // namespace Simulator
