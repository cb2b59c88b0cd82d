/*
 * Matches a file name, case included, against the running program's own.
 */
#include "Platform/Shell/VersionRecord.h"

#include "Platform/Shell/ProgramPath.h"

namespace Platform::Shell {

const VersionBlock* FindVersionBlock(std::string_view fileName) {
    const std::string program = ProgramPath();
    const std::string_view bareName = std::string_view(program).substr(program.find_last_of("/\\") + 1);
    // When ProgramPath fails, bareName is empty, and an empty fileName would otherwise match it.
    if (fileName.empty() || fileName != bareName)
        return nullptr;
    return &ProgramVersionBlock();
}

} // namespace Platform::Shell
