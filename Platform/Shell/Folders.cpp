/*
 * Finds the user's base folders from the environment and creates folder chains below them. A
 * failure travels as an empty string: without a home folder the XDG fallback is empty too, and
 * CreateSubfolders given an empty base returns empty before it touches the disk. The lookups
 * themselves create nothing.
 */
#include "Platform/Shell/Folders.h"

#include "Platform/Shell/ValidFileName.h"

#include <cerrno>
#include <cstdlib>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Shell {

namespace {

// The absolute folder an XDG variable names, else the fallback below the home folder.
std::string XdgFolder(const char* variable, const char* belowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/')
        return value;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + belowHome;
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Creates the folder when it is missing; true when it is a folder afterwards.
bool EnsureFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    // EEXIST also comes for a plain file, so stat decides; it follows symbolic links, and a link
    // to a folder passes.
    return errno == EEXIST && IsFolder(path);
}

} // namespace

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no size.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 and a null result, so both are tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
        return {};
    // pw_dir points into the buffer; the returned string copies it before the buffer goes.
    return found->pw_dir;
}

std::string MachineDataFolder() {
    return XdgFolder("XDG_DATA_HOME", "/.local/share");
}

std::string UserConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", "/.config");
}

std::string CreateSubfolders(const std::string& base, std::initializer_list<std::string_view> names) {
    if (base.empty())
        return {};
    std::string path = base;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // The levels of the base first: "/home/user/.config" may itself be missing.
    for (std::string::size_type slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        // The result can be ignored: if a level is still missing, creating the whole base below
        // fails too.
        EnsureFolder(path.substr(0, slash));
    }
    if (!EnsureFolder(path))
        return {};
    for (const std::string_view name : names) {
        // Only the base "/" still ends in a slash here.
        if (path.back() != '/')
            path += '/';
        path += MakeValidFileName(name);
        if (!EnsureFolder(path))
            return {};
    }
    return path;
}

} // namespace Platform::Shell
