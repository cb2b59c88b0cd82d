#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Shell {

// One (language, code page) pair of a version block's translation list.
struct VersionTranslation {
    uint16_t language;
    uint16_t codePage;
};

// A module's version information as the version-resource calls present it.
struct VersionBlock {
    // The "\VarFileInfo\Translation" value; absent when the block has none.
    std::optional<std::vector<VersionTranslation>> translations;
    // String values by sub-block path, such as "\StringFileInfo\040904b0\ProductName".
    std::map<std::u16string, std::u16string, std::less<>> values;
};

// The block of the module file with this bare name. Only the running program carries one (compiled in from
// the project's metadata); every other file has none.
const VersionBlock* FindVersionBlock(std::string_view fileName);

// The running program's own block.
const VersionBlock& ProgramVersionBlock();

} // namespace Platform::Shell
