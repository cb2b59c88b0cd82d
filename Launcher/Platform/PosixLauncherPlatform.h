/*
 * Declares the Linux implementation of ILauncherPlatform, covering embedded resources, folders,
 * files, child programs, the registry and the process list. Apart from CloseRegistryKey, the
 * operations return an int and hand any further result back through reference parameters. A handle
 * from CreateNewFile goes to WriteFile and then CloseFile, and a key from OpenRegistryKey ends in
 * CloseRegistryKey. The object's only data member is its view of the resource table.
 */
#pragma once

#include "Launcher/Platform/ILauncherPlatform.h"

#include "cmake/EmbeddedResourceTable.h"

namespace Launcher {

// The launcher's services on Linux. Resources come only from the table linked into the program, never from a
// path that the environment could name, because the launcher may run as root.
class PosixLauncherPlatform final : public ILauncherPlatform {
public:
    // Being explicit, it keeps a bare table from converting silently into a platform object.
    explicit PosixLauncherPlatform(std::span<const EmbeddedResource> resources);

    int FindResource(const std::string& type, const std::string& name,
                     std::span<const unsigned char>& bytes) override;
    int TemporaryFolder(std::string& folder) override;
    int NewUuidText(std::string& text) override;
    int CreateFolder(const std::string& path) override;
    int CommonDataFolder(std::string& folder) override;
    int CreateFolderChain(const std::string& path) override;
    int CreateNewFile(const std::string& path, bool executable, FileHandle& file) override;
    int WriteFile(FileHandle file, std::span<const unsigned char> bytes) override;
    int CloseFile(FileHandle file) override;
    int DeleteFile(const std::string& path) override;
    int ListFolder(const std::string& folder, std::vector<std::string>& names) override;
    int RemoveFolder(const std::string& path) override;
    int RunAndWait(const std::string& file, const std::vector<std::string>& arguments,
                   int& exitCode) override;
    int OpenAndWait(const std::string& file, int& exitCode) override;
    int IsWow64(bool& wow64) override;
    int OpenRegistryKey(int root, const std::string& subKey, bool view64, RegistryHandle& key) override;
    void CloseRegistryKey(RegistryHandle key) override;
    int ListProcesses(std::vector<RunningProcess>& processes) override;
    int TerminateProcess(ProcessId process) override;

private:
    // A span owns nothing, so the table must outlive this object; one linked into the program
    // does.
    std::span<const EmbeddedResource> m_resources;
};

} // namespace Launcher
