#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Launcher {

using FileHandle = int;
using ProcessId = int;
using RegistryHandle = std::intptr_t;

struct RunningProcess {
    ProcessId id;
    std::string executableName; // the file name of the program, without its folder
};

// What the launcher asks of the system. Every operation answers 0 or a Windows error number
// (WindowsErrors.h); texts are UTF-8 and folders end in '/'.
class ILauncherPlatform {
public:
    virtual ~ILauncherPlatform() = default;

    // The bytes of an embedded resource (none when it is empty); ResourceTypeNotFound or
    // ResourceNameNotFound.
    virtual int FindResource(const std::string& type, const std::string& name,
                             std::span<const unsigned char>& bytes) = 0;

    // The temporary folder, always an absolute one.
    virtual int TemporaryFolder(std::string& folder) = 0;
    // A new random UUID as lower-case text.
    virtual int NewUuidText(std::string& text) = 0;
    // A new folder that only its owner can enter; AlreadyExists when the name is taken.
    virtual int CreateFolder(const std::string& path) = 0;
    // The application data folder (absolute: from the environment, else the password database); ResultFail
    // when there is none.
    virtual int CommonDataFolder(std::string& folder) = 0;
    // The folder and every missing folder above it; 0 when it is there already.
    virtual int CreateFolderChain(const std::string& path) = 0;

    // Always a new file: whatever had the name (a link too) is removed first, never followed.
    virtual int CreateNewFile(const std::string& path, bool executable, FileHandle& file) = 0;
    // Writes every byte.
    virtual int WriteFile(FileHandle file, std::span<const unsigned char> bytes) = 0;
    virtual int CloseFile(FileHandle file) = 0;
    virtual int DeleteFile(const std::string& path) = 0;
    // The names of the entries of a folder, without "." and "..".
    virtual int ListFolder(const std::string& folder, std::vector<std::string>& names) = 0;
    virtual int RemoveFolder(const std::string& path) = 0;

    // Starts a program (a path or a name found on the search path) with its arguments and waits without
    // limit. The result is the start error, also for a file that cannot be executed; exitCode is the
    // program's exit code, 128 + signal when a signal ended it, -1 when the wait failed.
    virtual int RunAndWait(const std::string& file, const std::vector<std::string>& arguments,
                           int& exitCode) = 0;
    // Opens a data file with the desktop's handler for its type and waits for the handler, as RunAndWait.
    virtual int OpenAndWait(const std::string& file, int& exitCode) = 0;

    // Whether the machine runs 64-bit programs.
    virtual int IsWow64(bool& wow64) = 0;

    // root: 0 classes root, 1 current user, 2 local machine, 3 users.
    virtual int OpenRegistryKey(int root, const std::string& subKey, bool view64, RegistryHandle& key) = 0;
    virtual void CloseRegistryKey(RegistryHandle key) = 0;

    virtual int ListProcesses(std::vector<RunningProcess>& processes) = 0;
    virtual int TerminateProcess(ProcessId process) = 0;
};

} // namespace Launcher
