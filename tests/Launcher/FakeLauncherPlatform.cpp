/*
 * Simulates the launcher's platform in memory, so that tests can inspect its effects without real
 * files, processes or registry. Operations leave their results in public maps, lists and counters,
 * and many ask Fails first or last whether to answer an error chosen by the test. Resources take a
 * separate path: m_resources is the source, RebuildTable derives m_table from it, and FindResource
 * searches that table. File handles are indexes into m_openFiles, so WriteFile needs a handle that
 * CreateNewFile gave out.
 */
#include "FakeLauncherPlatform.h"

#include "Launcher/Platform/ResourceLookup.h"
#include "Launcher/Platform/WindowsErrors.h"

namespace LauncherTest {

FakeLauncherPlatform::FakeLauncherPlatform() {
    SetResource("EXE", "VC2005_REDIST_32", "x86 runtime");
    SetResource("EXE", "VC2005_REDIST_64", "x64 runtime");
    // The length is given because the bytes include a zero, at which a plain C string would end:
    // 10 characters, the zero and one more byte make 12.
    SetResource("MSI", "MSI32", std::string("package 32\0\x80", 12));
    SetResource("MSI", "MSI64", std::string("package 64\0\xff", 12));
}

void FakeLauncherPlatform::SetResource(const std::string& type, const std::string& name,
                                       const std::string& bytes) {
    // An existing resource of the same type and name is replaced. The rebuild ends the life of the
    // stored bytes, so a span found earlier must not be used afterwards.
    m_resources[{type, name}] = bytes;
    RebuildTable();
}

void FakeLauncherPlatform::RemoveResource(const std::string& type, const std::string& name) {
    m_resources.erase({type, name});
    RebuildTable();
}

// Table entries are bare pointers into the keys of m_resources and the strings of m_resourceBytes,
// so the table has to be built again after each change to the resources.
void FakeLauncherPlatform::RebuildTable() {
    m_table.clear();
    m_resourceBytes.clear();
    for (const auto& [key, bytes] : m_resources) {
        // Adding to the end of a deque leaves its elements in place. In a vector, growth would
        // move the strings, and data() of a short one would no longer be valid.
        const std::string& stored = m_resourceBytes.emplace_back(bytes);
        m_table.push_back({key.first.c_str(), key.second.c_str(),
                           reinterpret_cast<const unsigned char*>(stored.data()), stored.size()});
    }
}

// Each call uses up one failure, so an operation must ask only once. With error 5 and times 2, two
// calls answer 5 and the third answers 0.
int FakeLauncherPlatform::Fails(Step step) {
    const auto found = failures.find(step);
    if (found == failures.end() || found->second.times <= 0) {
        return 0;
    }
    --found->second.times;
    return found->second.error;
}

int FakeLauncherPlatform::FindResource(const std::string& type, const std::string& name,
                                       std::span<const unsigned char>& bytes) {
    // No Step covers this call; a test makes a lookup fail with RemoveResource.
    return Launcher::FindResourceIn(m_table, type, name, bytes);
}

int FakeLauncherPlatform::TemporaryFolder(std::string& folder) {
    folder = TemporaryPath;
    return Fails(Step::TemporaryFolder);
}

int FakeLauncherPlatform::NewUuidText(std::string& text) {
    // The number rises even when the step fails, so a retry gets a different text: uuid1, then
    // uuid2.
    text = "uuid" + std::to_string(++uuidsMade);
    return Fails(Step::NewUuidText);
}

int FakeLauncherPlatform::CreateFolder(const std::string& path) {
    // Counted before the failure check, so foldersTried includes the attempts that fail.
    ++foldersTried;
    if (const int error = Fails(Step::CreateFolder)) {
        return error;
    }
    // Folders are stored with a closing slash, the form RemoveFolder expects. The insertion itself
    // tells whether the folder was already there.
    return folders.insert(path + "/").second ? 0 : Launcher::WindowsErrors::AlreadyExists;
}

int FakeLauncherPlatform::CommonDataFolder(std::string& folder) {
    folder = DataPath;
    return Fails(Step::CommonDataFolder);
}

int FakeLauncherPlatform::CreateFolderChain(const std::string& path) {
    // Only the full path is recorded, not its parents, and an existing folder is no error. The
    // entry is made even if the step then fails.
    folders.insert(path + "/");
    return Fails(Step::CreateFolderChain);
}

int FakeLauncherPlatform::CreateNewFile(const std::string& path, bool executable,
                                        Launcher::FileHandle& file) {
    if (const int error = Fails(Step::CreateNewFile)) {
        return error;
    }
    // An older file of this name is emptied, and its executable mark is set or dropped anew. The
    // failure check comes first, so a failed call changes neither.
    files[path].clear();
    if (executable) {
        executableFiles.insert(path);
    } else {
        executableFiles.erase(path);
    }
    // The index is taken before the path is added, so the first handle is 0. Entries are not
    // removed, which keeps handles distinct.
    file = static_cast<Launcher::FileHandle>(m_openFiles.size());
    m_openFiles.push_back(path);
    return 0;
}

int FakeLauncherPlatform::WriteFile(Launcher::FileHandle file, std::span<const unsigned char> bytes) {
    // Half of it is written before the failure, as a full disk would leave it.
    std::string& content = files[m_openFiles.at(static_cast<std::size_t>(file))];
    if (const int error = Fails(Step::WriteFile)) {
        content.append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
        return error;
    }
    content.append(bytes.begin(), bytes.end());
    return 0;
}

int FakeLauncherPlatform::CloseFile(Launcher::FileHandle) {
    return Fails(Step::CloseFile);
}

int FakeLauncherPlatform::DeleteFile(const std::string& path) {
    executableFiles.erase(path);
    return files.erase(path) == 1 ? 0 : Launcher::WindowsErrors::FileNotFound;
}

int FakeLauncherPlatform::ListFolder(const std::string& folder, std::vector<std::string>& names) {
    names.clear();
    for (const auto& [path, content] : files) {
        // Only direct children are listed, and folder must end with a slash: for /t/uuid1/ the
        // file /t/uuid1/a gives a, while /t/uuid1/x/b is left out.
        if (path.starts_with(folder) && path.find('/', folder.size()) == std::string::npos) {
            names.push_back(path.substr(folder.size()));
        }
    }
    return 0;
}

int FakeLauncherPlatform::RemoveFolder(const std::string& path) {
    std::vector<std::string> left;
    ListFolder(path, left);
    // Files directly inside block the removal, so a caller has to delete them first.
    if (!left.empty()) {
        return Launcher::WindowsErrors::GenFailure;
    }
    return folders.erase(path) == 1 ? 0 : Launcher::WindowsErrors::FileNotFound;
}

int FakeLauncherPlatform::RunAndWait(const std::string& file, const std::vector<std::string>& arguments,
                                     int& exitCode) {
    return Started({file, arguments}, exitCode);
}

int FakeLauncherPlatform::OpenAndWait(const std::string& file, int& exitCode) {
    return Started({file, {}, true}, exitCode);
}

// Shared by RunAndWait and OpenAndWait, so a failure set for Step::RunAndWait affects both. A
// failed start leaves exitCode at -1 and records no run.
int FakeLauncherPlatform::Started(const Run& run, int& exitCode) {
    exitCode = -1;
    if (const int error = Fails(Step::RunAndWait)) {
        return error;
    }
    runs.push_back(run);
    const auto code = exitCodes.find(run.file);
    exitCode = code == exitCodes.end() ? 0 : code->second;
    return 0;
}

int FakeLauncherPlatform::IsWow64(bool& answer) {
    answer = wow64;
    return Fails(Step::IsWow64);
}

int FakeLauncherPlatform::OpenRegistryKey(int, const std::string& subKey, bool view64,
                                          Launcher::RegistryHandle& key) {
    if (const int error = Fails(Step::OpenRegistryKey)) {
        return error;
    }
    if (registryKeys.count(subKey) == 0) {
        return Launcher::WindowsErrors::FileNotFound;
    }
    // Reached only by keys that open, so failed attempts leave no entry here.
    registryViews.push_back(view64);
    key = ++registryKeysOpen;
    return 0;
}

void FakeLauncherPlatform::CloseRegistryKey(Launcher::RegistryHandle) {
    // A count back at 0 tells a test that as many keys were closed as opened.
    --registryKeysOpen;
}

int FakeLauncherPlatform::ListProcesses(std::vector<Launcher::RunningProcess>& list) {
    list = processes;
    return Fails(Step::ListProcesses);
}

int FakeLauncherPlatform::TerminateProcess(Launcher::ProcessId process) {
    if (const int error = Fails(Step::TerminateProcess)) {
        return error;
    }
    // Only recorded: the process stays in the list that ListProcesses returns.
    terminated.push_back(process);
    return 0;
}

} // namespace LauncherTest
