/*
 * Carries out the launcher's system operations with POSIX and Linux calls and turns errno values
 * into Windows error numbers. The object holds only the embedded resources; files, folders and
 * processes are reached afresh on each call. RunAndWait and OpenAndWait both end in SpawnAndWait,
 * which reports a failed start through its result and the program's own outcome through exitCode.
 * Folders are handed out with a closing "/", so callers can append a name directly.
 */
#include "Launcher/Platform/PosixLauncherPlatform.h"

#include "Launcher/Platform/ResourceLookup.h"
#include "Launcher/Platform/WindowsErrors.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>
#include <uuid/uuid.h>

// POSIX leaves this declaration to the program; started programs are given this environment.
extern char** environ;

namespace Launcher {

namespace {

// Has to be called right after the failing call, before another one can overwrite errno.
int LastError() {
    return WindowsErrors::FromErrno(errno);
}

// "/tmp" becomes "/tmp/", "/tmp/" stays as it is, and an empty text becomes "/".
std::string FolderWithSeparator(std::string folder) {
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

// An environment value that names an absolute path; a relative one would put files below whatever folder the
// launcher happens to be started in.
const char* AbsolutePathFrom(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

// The user's home folder as the password database records it; empty when it records no absolute one.
std::string HomeFolderFromPasswordDatabase() {
    // sysconf answers -1 when the system names no size, and the fixed size is used then.
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry and shows that only by a null found.
    // The entry's texts lie in buffer, so the folder is copied into the returned string before
    // buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return {};
    }
    return found->pw_dir;
}

// A program that ends with exit(3) gives 3, and one killed by SIGKILL (9) gives 137. A signal that
// merely interrupts the wait must not end it, or the launcher would go on while the program still
// runs.
int WaitForExit(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

// command is taken by value because argv points into its strings, which must be writable and
// outlive the spawn. It must hold at least the program's name.
int SpawnAndWait(std::vector<std::string> command, int& exitCode) {
    exitCode = -1;
    std::vector<char*> argv;
    for (std::string& argument : command) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // What the launcher printed comes before what the program prints.
    std::fflush(stdout);
    pid_t child = 0;
    // posix_spawnp returns its error number instead of setting errno, so LastError would not fit
    // here.
    const int error = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        return WindowsErrors::FromErrno(error);
    }
    exitCode = WaitForExit(child);
    return 0;
}

} // namespace

PosixLauncherPlatform::PosixLauncherPlatform(std::span<const EmbeddedResource> resources)
    : m_resources(resources) {}

int PosixLauncherPlatform::FindResource(const std::string& type, const std::string& name,
                                        std::span<const unsigned char>& bytes) {
    return FindResourceIn(m_resources, type, name, bytes);
}

int PosixLauncherPlatform::TemporaryFolder(std::string& folder) {
    const char* value = AbsolutePathFrom("TMPDIR");
    folder = FolderWithSeparator(value != nullptr ? value : "/tmp");
    return 0;
}

int PosixLauncherPlatform::NewUuidText(std::string& text) {
    uuid_t uuid;
    uuid_generate_random(uuid);
    // The text form of a UUID has 36 characters; the last place is for the closing null.
    char buffer[37];
    uuid_unparse_lower(uuid, buffer);
    text = buffer;
    return 0;
}

int PosixLauncherPlatform::CreateFolder(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0 ? 0 : LastError();
}

// XDG_DATA_HOME wins, then HOME, then the password database. With only HOME set to "/home/u" the
// result is "/home/u/.local/share/".
int PosixLauncherPlatform::CommonDataFolder(std::string& folder) {
    if (const char* data = AbsolutePathFrom("XDG_DATA_HOME")) {
        folder = FolderWithSeparator(data);
        return 0;
    }
    const char* home = AbsolutePathFrom("HOME");
    const std::string base = home != nullptr ? home : HomeFolderFromPasswordDatabase();
    if (base.empty()) {
        return WindowsErrors::ResultFail;
    }
    folder = FolderWithSeparator(base) + ".local/share/";
    return 0;
}

int PosixLauncherPlatform::CreateFolderChain(const std::string& path) {
    std::error_code error;
    // create_directories returns false when the folder is already there, so only the error code
    // tells a failure.
    std::filesystem::create_directories(path, error);
    return error ? WindowsErrors::FromErrno(error.value()) : 0;
}

int PosixLauncherPlatform::CreateNewFile(const std::string& path, bool executable, FileHandle& file) {
    file = -1;
    // Removing the old name first means the new file gets its own permissions, and a program still
    // running from the old file keeps its contents.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        return LastError();
    }
    // O_EXCL with O_NOFOLLOW: a link planted after the unlink makes the creation fail instead of being
    // followed.
    const int descriptor =
        open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, executable ? 0755 : 0644);
    if (descriptor < 0) {
        return LastError();
    }
    file = descriptor;
    return 0;
}

int PosixLauncherPlatform::WriteFile(FileHandle file, std::span<const unsigned char> bytes) {
    // write may take fewer bytes than asked: if 4 of 10 are written, the next round sends the
    // remaining 6. A result of 0 is treated as an error, because going on could loop for ever.
    while (!bytes.empty()) {
        const ssize_t written = write(file, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        if (written == 0) {
            return WindowsErrors::GenFailure;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return 0;
}

int PosixLauncherPlatform::CloseFile(FileHandle file) {
    // After EINTR the descriptor is closed on Linux; retrying could close another thread's file.
    return close(file) == 0 || errno == EINTR ? 0 : LastError();
}

int PosixLauncherPlatform::DeleteFile(const std::string& path) {
    return unlink(path.c_str()) == 0 ? 0 : LastError();
}

int PosixLauncherPlatform::ListFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) {
        return LastError();
    }
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(directory);
    return 0;
}

// rmdir removes only an empty folder, which is why DeleteTempFolder deletes the entries first.
int PosixLauncherPlatform::RemoveFolder(const std::string& path) {
    return rmdir(path.c_str()) == 0 ? 0 : LastError();
}

int PosixLauncherPlatform::RunAndWait(const std::string& file, const std::vector<std::string>& arguments,
                                      int& exitCode) {
    // Always the program itself: one that cannot be executed (a folder mounted noexec) fails to start rather
    // than going to a handler that would drop its arguments.
    std::vector<std::string> command = {file};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return SpawnAndWait(std::move(command), exitCode);
}

int PosixLauncherPlatform::OpenAndWait(const std::string& file, int& exitCode) {
    exitCode = -1;
    // xdg-open would start even for a missing file, and the problem would show only as its exit
    // code; this test makes it a start error.
    if (access(file.c_str(), F_OK) != 0) {
        return LastError();
    }
    return SpawnAndWait({"xdg-open", file}, exitCode);
}

int PosixLauncherPlatform::IsWow64(bool& wow64) {
    wow64 = false;
    utsname name{};
    if (uname(&name) != 0) {
        return LastError();
    }
    const std::string machine = name.machine;
    // Another machine name, such as "i686", leaves wow64 false, and CBootwell then takes the
    // "MSI32" package and skips the 64-bit redistributable.
    wow64 = machine == "x86_64" || machine == "aarch64";
    return 0;
}

int PosixLauncherPlatform::OpenRegistryKey(int, const std::string&, bool, RegistryHandle& key) {
    // Linux keeps no registry: no key is ever there.
    key = 0;
    // RegistryKey::Open turns this into ResultFail, so with this platform UninstallEarlierProducts
    // starts no uninstall.
    return WindowsErrors::FileNotFound;
}

void PosixLauncherPlatform::CloseRegistryKey(RegistryHandle) {}

int PosixLauncherPlatform::ListProcesses(std::vector<RunningProcess>& processes) {
    processes.clear();
    DIR* directory = opendir("/proc");
    if (directory == nullptr) {
        return LastError();
    }
    while (const dirent* entry = readdir(directory)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        // Only names that are numbers throughout are processes: "1234" passes, "self" does not.
        // Ids of 0 and below must not reach TerminateProcess, since kill takes them as whole
        // groups of processes.
        if (end == entry->d_name || *end != '\0' || id <= 0) {
            continue;
        }
        // The program's file, not its 15-character "comm" name; kernel threads and processes of other users
        // that cannot be read are left out.
        std::error_code error;
        const std::filesystem::path program =
            std::filesystem::read_symlink("/proc/" + std::string(entry->d_name) + "/exe", error);
        // A process may also end between the listing and this read; it is then skipped and the
        // rest are still listed.
        if (!error) {
            processes.push_back({static_cast<ProcessId>(id), program.filename().string()});
        }
    }
    closedir(directory);
    return 0;
}

// SIGKILL cannot be caught, so the process gets no chance to save anything. 0 means the signal was
// sent, not that the process is already gone.
int PosixLauncherPlatform::TerminateProcess(ProcessId process) {
    return kill(process, SIGKILL) == 0 ? 0 : LastError();
}

} // namespace Launcher
