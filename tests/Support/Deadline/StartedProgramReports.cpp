#include "tests/Support/Deadline/StartedProgramReports.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {
namespace {

// The folder, for the programs that this test program starts, and those that they start in turn.
constexpr char kFolderVariable[] = "OV_STARTED_PROGRAM_REPORTS";

std::string& Folder() {
    static std::string folder;
    return folder;
}

bool& MadeHere() {
    static bool made = false;
    return made;
}

// Adds the option to a sanitizer's options, after those that the run was given, so that it holds over them.
void AddOption(const char* variable, const std::string& option) {
    const char* given = std::getenv(variable);
    const std::string options = given && *given ? std::string(given) + ":" + option : option;
    ::setenv(variable, options.c_str(), 1);
}

} // namespace

bool ReportsToTheStartingTest() {
    const char* inherited = std::getenv(kFolderVariable);
    if (!inherited || !*inherited)
        return false;
    Folder() = inherited;
    return true;
}

void CollectStartedProgramReports() {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary && *temporary ? temporary : "/tmp") + "/sanitizer-reports-XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        std::perror(
            ("the sanitizers' reports of started programs cannot be collected in " + pattern).c_str());
        std::exit(1);
    }
    // A test may start a program as another user (UnprivilegedRun.h), whose reports must reach the folder
    // too.
    ::chmod(pattern.c_str(), 01777);
    Folder() = pattern;
    MadeHere() = true;
    ::setenv(kFolderVariable, pattern.c_str(), 1);
    // Each runtime reads its own variable; a program writes its reports to report.<its process id>.
    const std::string options =
        "log_path=" + pattern + "/report:exitcode=" + std::to_string(kStartedProgramFindingExitCode);
    for (const char* variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
        AddOption(variable, options);
}

std::string TakeStartedProgramReports() {
    std::string reports;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), error)) {
        std::ifstream file(entry.path());
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        reports += "--- " + entry.path().filename().string() + " of a started program:\n" + text;
        std::filesystem::remove(entry.path(), error);
    }
    return reports;
}

void EndStartedProgramReports() {
    if (MadeHere()) {
        std::error_code error;
        std::filesystem::remove_all(Folder(), error);
    }
}

} // namespace TestSupport
