#pragma once

#include "Launcher/Platform/ILauncherPlatform.h"

#include "cmake/EmbeddedResourceTable.h"

#include <climits>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace LauncherTest {

// The operations of the platform that a test can make fail.
enum class Step {
    TemporaryFolder,
    NewUuidText,
    CreateFolder,
    CommonDataFolder,
    CreateFolderChain,
    CreateNewFile,
    WriteFile,
    CloseFile,
    RunAndWait,
    IsWow64,
    OpenRegistryKey,
    ListProcesses,
    TerminateProcess,
};

// The launcher's platform in memory: files and folders are kept in maps, programs are only recorded, and
// every step answers the error a test chose.
class FakeLauncherPlatform final : public Launcher::ILauncherPlatform {
public:
    struct Failure {
        int error;
        int times = INT_MAX; // calls that fail before the step works again
    };
    struct Run {
        std::string file;
        std::vector<std::string> arguments;
        bool opened = false; // with the desktop's handler, not started
        bool operator==(const Run&) const = default;
    };

    static constexpr const char* TemporaryPath = "/t/";
    static constexpr const char* DataPath = "/data/";
    static constexpr const char* PackagePath = "/data/Tandrel/Installers/Rondel7/TandrelInstaller.msi";

    // Both redistributables and both packages, each with different bytes.
    FakeLauncherPlatform();

    void SetResource(const std::string& type, const std::string& name, const std::string& bytes);
    void RemoveResource(const std::string& type, const std::string& name);

    std::map<Step, Failure> failures;
    bool wow64 = true;
    std::map<std::string, int> exitCodes; // by the file that is run or opened; 0 when not listed
    std::set<std::string> registryKeys;   // sub-keys that open
    std::vector<Launcher::RunningProcess> processes;

    std::vector<Run> runs;
    std::map<std::string, std::string> files;
    std::set<std::string> executableFiles;
    std::set<std::string> folders;
    std::vector<Launcher::ProcessId> terminated;
    std::vector<bool> registryViews; // the 64-bit flag of each key opened
    int registryKeysOpen = 0;
    int uuidsMade = 0;
    int foldersTried = 0;

    int FindResource(const std::string& type, const std::string& name,
                     std::span<const unsigned char>& bytes) override;
    int TemporaryFolder(std::string& folder) override;
    int NewUuidText(std::string& text) override;
    int CreateFolder(const std::string& path) override;
    int CommonDataFolder(std::string& folder) override;
    int CreateFolderChain(const std::string& path) override;
    int CreateNewFile(const std::string& path, bool executable, Launcher::FileHandle& file) override;
    int WriteFile(Launcher::FileHandle file, std::span<const unsigned char> bytes) override;
    int CloseFile(Launcher::FileHandle file) override;
    int DeleteFile(const std::string& path) override;
    int ListFolder(const std::string& folder, std::vector<std::string>& names) override;
    int RemoveFolder(const std::string& path) override;
    int RunAndWait(const std::string& file, const std::vector<std::string>& arguments,
                   int& exitCode) override;
    int OpenAndWait(const std::string& file, int& exitCode) override;
    int IsWow64(bool& answer) override;
    int OpenRegistryKey(int root, const std::string& subKey, bool view64,
                        Launcher::RegistryHandle& key) override;
    void CloseRegistryKey(Launcher::RegistryHandle key) override;
    int ListProcesses(std::vector<Launcher::RunningProcess>& list) override;
    int TerminateProcess(Launcher::ProcessId process) override;

private:
    // The error the step answers this time, or 0.
    int Fails(Step step);
    int Started(const Run& run, int& exitCode);
    void RebuildTable();

    std::map<std::pair<std::string, std::string>, std::string> m_resources;
    std::deque<std::string> m_resourceBytes;
    std::vector<EmbeddedResource> m_table;
    std::vector<std::string> m_openFiles;
};

} // namespace LauncherTest
