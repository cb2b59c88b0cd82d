/*
 * Carries one setup from command line to exit code, with InitInstance running the steps in order.
 * Redistributables are extracted to a per-run folder that DeleteTempFolder removes; the package
 * goes to a fixed folder and stays there. ParseCommandLine has to run before the install steps,
 * because m_msiArguments decides both how quietly the redistributables run and how the package is
 * started. m_wow64 has to be known by then too, since it picks the package. System work goes
 * through m_platform, and the install steps pass errors and exit codes back as one int.
 */
#include "Launcher/Common/CBootwell.h"

#include "Launcher/Common/RegistryKey.h"
#include "Launcher/Platform/WindowsCommandLine.h"
#include "Launcher/Platform/WindowsErrors.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Launcher {

namespace {

// An unwritable temporary folder fails every attempt; the launcher gives up instead of trying for ever.
constexpr int MaxPerRunFolderAttempts = 16;
// The index of the local machine root in RegistryKey's numbering, which runs from 0 to 3.
constexpr int LocalMachineRoot = 2;

bool IsRedistributableSuccess(int result) {
    // The runtime installed; it only asks for a restart, which must not stop the install.
    return result == 0 || result == WindowsErrors::SuccessRebootRequired ||
           result == WindowsErrors::SuccessRebootInitiated;
}

// The search goes on behind the inserted text, so a replacement that itself contains what is not
// expanded again. what must not be empty: an empty one is found at every position and the loop
// would not end.
std::string ReplaceAll(std::string text, std::string_view what, const std::string& with) {
    for (std::string::size_type at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

} // namespace

CBootwell::CBootwell(ILauncherPlatform& platform, std::string commandLine,
                     std::vector<std::string> processesToTerminate,
                     std::vector<std::string> productCodesToUninstall)
    : m_platform(platform), m_commandLine(std::move(commandLine)),
      m_processesToTerminate(std::move(processesToTerminate)),
      m_productCodesToUninstall(std::move(productCodesToUninstall)) {}

bool CBootwell::InitInstance() {
    ParseCommandLine();
    int result = m_platform.IsWow64(m_wow64);
    if (result == 0) {
        // Without a folder for the package the install would fail after the redistributables changed the
        // machine: find out before anything runs.
        std::string packageFolder;
        result = PersistentFolderPath(packageFolder);
    }
    if (result == 0) {
        result = InstallRedistributables();
    }
    // A process exit status keeps only its low 8 bits, so a result of 256 would reach the caller
    // as 0. Clamping keeps a failure a failure: 1603 becomes 255, and -1 from a failed wait
    // becomes 1.
    if (result != 0) {
        // The per-run folder stays, with the redistributable that failed in it.
        m_exitCode = std::clamp(result, 1, 255);
        return false;
    }
    // Listed processes and earlier products go only after the redistributables succeeded, so a
    // failure there leaves both untouched.
    TerminateListedProcesses();
    UninstallEarlierProducts();
    result = InstallMsi();
    DeleteTempFolder();
    m_exitCode = result == 0 ? 0 : std::clamp(result, 1, 255);
    return false;
}

// Scans for options that start with "-" or "/", in any letter case; unknown words are skipped and
// a later option replaces an earlier one. For `/msiargs "/i $MSIPATH /qn"` the word is "msiargs",
// the quote is the delimiter, and the text up to the next quote goes into m_msiArguments
// unchanged. "--quiet" works as well: the first dash yields an empty word, the second the option.
void CBootwell::ParseCommandLine() {
    std::string_view rest = m_commandLine;
    for (;;) {
        const std::string_view::size_type introducer = rest.find_first_of("-/");
        if (introducer == std::string_view::npos) {
            return;
        }
        rest.remove_prefix(introducer + 1);
        const std::string_view::size_type end = std::min(rest.find_first_of("-/\" "), rest.size());
        std::string word(rest.substr(0, end));
        rest.remove_prefix(end);
        std::transform(word.begin(), word.end(), word.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        if (word == "quiet") {
            m_msiArguments = "/i $MSIPATH /quiet";
        } else if (word == "msiargs") {
            const int delimiter = FindNonBlank(rest);
            if (delimiter < 0 || static_cast<std::size_t>(delimiter) + 1 >= rest.size()) {
                continue;
            }
            // Whatever character comes first after the blanks is the delimiter, not just a quote.
            // Without a second one the arguments stay as they were, and the same text is scanned
            // for further options.
            const std::string_view::size_type closing = rest.find(rest[delimiter], delimiter + 1);
            if (closing != std::string_view::npos) {
                m_msiArguments = rest.substr(delimiter + 1, closing - delimiter - 1);
                rest.remove_prefix(closing + 1);
            }
        }
    }
}

int CBootwell::FindNonBlank(std::string_view text) {
    const std::string_view::size_type at = text.find_first_not_of(" \t");
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Creates the folder on the first call and keeps it in m_perRunFolder; later calls skip the loop
// and return the same one, so the redistributables of a run share it. Each attempt takes a new
// UUID, so a name already in use costs only one attempt.
int CBootwell::PerRunFolderPath(std::string& folder) {
    std::string temporary;
    int error = m_platform.TemporaryFolder(temporary);
    if (error != 0) {
        std::printf("GetTempPath failed (%d)\n", error);
        return error;
    }
    for (int attempt = 0; attempt < MaxPerRunFolderAttempts && m_perRunFolder.empty(); ++attempt) {
        std::string uuid;
        error = m_platform.NewUuidText(uuid);
        if (error == 0) {
            error = m_platform.CreateFolder(temporary + uuid);
        }
        if (error == 0) {
            m_perRunFolder = temporary + uuid + "/";
        }
    }
    if (m_perRunFolder.empty()) {
        std::printf("CreateDirectory failed (%d)\n", error);
        return error;
    }
    folder = m_perRunFolder;
    return 0;
}

int CBootwell::PersistentFolderPath(std::string& folder) {
    std::string base;
    const int result = m_platform.CommonDataFolder(base);
    if (result != 0) {
        std::printf("SHGetFolderPath failed (%d)\n", result);
        return result;
    }
    const std::string chain = base + "Tandrel/Installers" + "/" + "Rondel7";
    const int error = m_platform.CreateFolderChain(chain);
    // A folder left by an earlier run is the normal case, so its being there is no error.
    if (error != 0 && error != WindowsErrors::AlreadyExists) {
        std::printf("SHCreateDirectoryEx failed (%d)\n", error);
        return error;
    }
    folder = chain + "/";
    return 0;
}

// On success the caller owns the open file and must close it; on failure path is left alone and
// there is nothing to close.
int CBootwell::CreateOutputFile(const std::string& fileName, bool inPerRunFolder, bool executable,
                                FileHandle& file, std::string& path) {
    std::string folder;
    int error = inPerRunFolder ? PerRunFolderPath(folder) : PersistentFolderPath(folder);
    if (error != 0) {
        return error;
    }
    error = m_platform.CreateNewFile(folder + fileName, executable, file);
    if (error != 0) {
        std::printf("CreateFile failed (%d)\n", error);
        return error;
    }
    path = folder + fileName;
    return 0;
}

int CBootwell::ExtractResource(const std::string& name, const std::string& type, const std::string& fileName,
                               bool inPerRunFolder, std::string& path) {
    path.clear();
    std::span<const unsigned char> bytes;
    int error = m_platform.FindResource(type, name, bytes);
    if (error == 0 && bytes.empty()) {
        // An empty resource is there but holds nothing to run or install.
        error = WindowsErrors::ResourceNameNotFound;
    }
    if (error != 0) {
        std::printf("LocateResource failed (%d)\n", error);
        return error;
    }
    FileHandle file = -1;
    std::string filePath;
    // Only the "EXE" type is written as an executable file; the package is data that another
    // program opens.
    error = CreateOutputFile(fileName, inPerRunFolder, type == "EXE", file, filePath);
    if (error != 0) {
        return error;
    }
    // A file cut short must not be left for the next step or a later run to take for the whole one.
    error = m_platform.WriteFile(file, bytes);
    if (error != 0) {
        std::printf("WriteFile failed (%d)\n", error);
        m_platform.CloseFile(file);
        m_platform.DeleteFile(filePath);
        return error;
    }
    // The file has to be closed before its path is handed out: Linux refuses to run a program file
    // that is still open for writing. Closing can also report a late write error, hence the same
    // clean-up as above.
    error = m_platform.CloseFile(file);
    if (error != 0) {
        std::printf("CloseHandle failed (%d)\n", error);
        m_platform.DeleteFile(filePath);
        return error;
    }
    path = filePath;
    return 0;
}

int CBootwell::ExtractAndRun(const std::string& name, const std::string& fileName,
                             const std::vector<std::string>& arguments) {
    std::string path;
    const int error = ExtractResource(name, "EXE", fileName, true, path);
    return error != 0 ? error : RunAndWait(path, arguments);
}

int CBootwell::RunAndWait(const std::string& file, const std::vector<std::string>& arguments) {
    int exitCode = 0;
    const int error = m_platform.RunAndWait(file, arguments, exitCode);
    return StartResult(file, error, exitCode);
}

int CBootwell::OpenAndWait(const std::string& file) {
    int exitCode = 0;
    const int error = m_platform.OpenAndWait(file, exitCode);
    return StartResult(file, error, exitCode);
}

// A start error wins, because exitCode then says nothing about the program. Callers get a single
// int and cannot tell the two kinds apart.
int CBootwell::StartResult(const std::string& file, int error, int exitCode) {
    if (error != 0) {
        std::printf("ShellExecuteEx failed (%d)\n", error);
        return error;
    }
    if (exitCode != 0) {
        std::printf("\"%s\" exited with code %d\n", file.c_str(), exitCode);
    }
    return exitCode;
}

// A redistributable that is not embedded is skipped, while one that is embedded but empty passes
// this lookup and then fails in ExtractResource, which stops the install. 64-bit machines get both
// runtimes, the 32-bit one first. FindResource takes the type before the name, ExtractAndRun the
// name alone.
int CBootwell::InstallRedistributables() {
    const bool quiet = m_msiArguments.find("/quiet") != std::string::npos;
    const std::vector<std::string> arguments = {quiet ? "/q" : "/passive", "/norestart"};
    std::span<const unsigned char> bytes;
    if (m_platform.FindResource("EXE", "VC2005_REDIST_32", bytes) == 0) {
        const int result = ExtractAndRun("VC2005_REDIST_32", "vcredist_x86.exe", arguments);
        if (!IsRedistributableSuccess(result)) {
            return result;
        }
    }
    if (m_wow64 && m_platform.FindResource("EXE", "VC2005_REDIST_64", bytes) == 0) {
        const int result = ExtractAndRun("VC2005_REDIST_64", "vcredist_x64.exe", arguments);
        return IsRedistributableSuccess(result) ? 0 : result;
    }
    return 0;
}

// Names are compared whole and with letter case, without a folder, and every process that matches
// is ended. If the processes cannot be listed the answer is 0, as when none matched.
int CBootwell::TerminateListedProcesses() {
    std::vector<RunningProcess> processes;
    if (m_processesToTerminate.empty() || m_platform.ListProcesses(processes) != 0) {
        return 0;
    }
    int terminated = 0;
    for (const RunningProcess& process : processes) {
        const bool listed = std::find(m_processesToTerminate.begin(), m_processesToTerminate.end(),
                                      process.executableName) != m_processesToTerminate.end();
        if (listed && m_platform.TerminateProcess(process.id) == 0) {
            ++terminated;
        }
    }
    return terminated;
}

int CBootwell::UninstallEarlierProducts() {
    int failures = 0;
    for (const std::string& code : m_productCodesToUninstall) {
        RegistryKey key(m_platform, LocalMachineRoot,
                        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + code, m_wow64);
        // The uninstall entry serves only as a test that the product is present: a key that does
        // not open means there is nothing to remove and is not counted as a failure.
        if (key.Open() == WindowsErrors::ResultOk && RunAndWait("msiexec", {"/passive", "/X", code}) != 0) {
            ++failures;
        }
    }
    return failures;
}

int CBootwell::InstallMsi() {
    std::string path;
    const int error =
        ExtractResource(m_wow64 ? "MSI64" : "MSI32", "MSI", "TandrelInstaller.msi", false, path);
    if (error != 0) {
        return error;
    }
    // Without options from the command line the desktop's handler opens the package; with them
    // msiexec is started directly, since OpenAndWait has no way to pass arguments.
    if (m_msiArguments.empty()) {
        return OpenAndWait(path);
    }
    // Split before the path goes in, so that the path is one argument whatever characters it holds.
    std::vector<std::string> arguments = SplitArguments(m_msiArguments);
    for (std::string& argument : arguments) {
        argument = ReplaceAll(std::move(argument), "$MSIPATH", path);
    }
    return RunAndWait("msiexec", arguments);
}

// Runs after the redistributables have ended, since RunAndWait waits for them. Entries are deleted
// first because a folder must be empty to be removed. Results are ignored, so a leftover file does
// not turn a finished install into a failure.
void CBootwell::DeleteTempFolder() {
    if (m_perRunFolder.empty()) {
        return;
    }
    std::vector<std::string> names;
    if (m_platform.ListFolder(m_perRunFolder, names) == 0) {
        for (const std::string& name : names) {
            m_platform.DeleteFile(m_perRunFolder + name);
        }
    }
    m_platform.RemoveFolder(m_perRunFolder);
    // With the name cleared, a second call does nothing and PerRunFolderPath would create a fresh
    // folder.
    m_perRunFolder.clear();
}

} // namespace Launcher
