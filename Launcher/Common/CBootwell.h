#pragma once

#include "Launcher/Platform/ILauncherPlatform.h"

#include <string>
#include <string_view>
#include <vector>

namespace Launcher {

// The setup launcher: runs the runtime redistributables it carries, writes the installer package that fits
// the machine to a fixed folder and hands it to the system installer. Problems are printed to the standard
// output. Results are Windows error numbers or exit codes of the programs it started; 0 is success.
class CBootwell {
public:
    CBootwell(ILauncherPlatform& platform, std::string commandLine,
              std::vector<std::string> processesToTerminate,
              std::vector<std::string> productCodesToUninstall);

    // The whole run; always false, as no message loop follows. ExitCode() tells how it went.
    bool InitInstance();
    // 0 after full success, else the first failed step's result kept within 1..255.
    int ExitCode() const { return m_exitCode; }

    void ParseCommandLine();
    // The index of the first character that is neither a space nor a tab; -1 when there is none.
    static int FindNonBlank(std::string_view text);

    int CreateOutputFile(const std::string& fileName, bool inPerRunFolder, bool executable, FileHandle& file,
                         std::string& path);
    int ExtractResource(const std::string& name, const std::string& type, const std::string& fileName,
                        bool inPerRunFolder, std::string& path);
    int ExtractAndRun(const std::string& name, const std::string& fileName,
                      const std::vector<std::string>& arguments);
    int RunAndWait(const std::string& file, const std::vector<std::string>& arguments);
    // The shell's "open" of a data file: the desktop's handler for its type.
    int OpenAndWait(const std::string& file);
    int InstallRedistributables();
    // The number of processes terminated.
    int TerminateListedProcesses();
    // The number of products whose uninstall did not succeed.
    int UninstallEarlierProducts();
    int InstallMsi();
    void DeleteTempFolder();

    const std::string& MsiArguments() const { return m_msiArguments; }
    const std::string& PerRunFolder() const { return m_perRunFolder; }

private:
    int PerRunFolderPath(std::string& folder);
    int PersistentFolderPath(std::string& folder);
    // The result of a program that was started (or not): the start error, else its exit code.
    static int StartResult(const std::string& file, int error, int exitCode);

    ILauncherPlatform& m_platform;
    std::string m_commandLine;
    std::vector<std::string> m_processesToTerminate;
    std::vector<std::string> m_productCodesToUninstall;

    std::string m_perRunFolder;
    bool m_wow64 = false;
    std::string m_msiArguments;
    int m_exitCode = 0;
};

} // namespace Launcher
