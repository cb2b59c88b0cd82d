/*
 * Finds the running program through the kernel's /proc/self/exe link, cuts paths at their last
 * separator, and joins arguments into one command line.
 */
#include "Platform/Shell/ProgramPath.h"

#include <filesystem>
#include <system_error>

namespace Platform::Shell {

std::string ProgramPath() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    // A link that cannot be read gives an empty string instead of an exception, and ProgramFolder
    // then returns an empty one too.
    return error ? std::string() : path.string();
}

std::string ProgramFolder() {
    return FolderOf(ProgramPath());
}

std::string FolderOf(const std::string& path) {
    // For "/opt/app" the last separator is at 4, giving "/opt"; for "/app" it is at 0.
    const std::string::size_type last = path.find_last_of("/\\");
    if (last == std::string::npos) {
        return {};
    }
    // The root folder keeps its '/', so that the result is still a folder.
    return last == 0 ? path.substr(0, 1) : path.substr(0, last);
}

std::string JoinCommandLine(const std::vector<std::string>& elements) {
    std::string line;
    for (const std::string& element : elements) {
        if (!line.empty()) {
            line += ' ';
        }
        if (element.find(' ') != std::string::npos) {
            line += '"' + element + '"';
        } else {
            line += element;
        }
    }
    return line;
}

} // namespace Platform::Shell
