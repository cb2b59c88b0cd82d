#include "tests/Support/Deadline/UnprivilegedRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport {
namespace {

// The user that the child becomes, from the test program that started it.
constexpr char kUserVariable[] = "OV_RUN_AGAIN_AS_USER";

bool g_isRunAgain = false;

std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A folder where the child, as `user`, notes its skip (SkippedCases.h), removed with this object; empty, and
// the error kept, when none could be made.
class ChildsNotes {
public:
    explicit ChildsNotes(uid_t user) {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern = std::string(temporary && *temporary ? temporary : "/tmp") + "/run-again-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            m_error = errno;
            return;
        }
        m_folder = pattern;
        if (::chown(m_folder.c_str(), user, user) != 0) {
            m_error = errno;
            ::rmdir(m_folder.c_str());
            m_folder.clear();
        }
    }
    ~ChildsNotes() {
        std::error_code error;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, error);
    }
    ChildsNotes(const ChildsNotes&) = delete;
    ChildsNotes& operator=(const ChildsNotes&) = delete;

    const std::string& Folder() const { return m_folder; }
    int Error() const { return m_error; }

    // The reason that the child gave for the skip of `test`; empty when it noted none.
    std::string Reason(const std::string& test) const {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
            std::ifstream file(entry.path());
            for (std::string line; std::getline(file, line);)
                if (line.starts_with(test + ": "))
                    return line.substr(test.size() + 2);
        }
        return {};
    }

private:
    std::string m_folder;
    int m_error = 0;
};

} // namespace

bool RanAgainAsUser(uid_t user) {
    if (g_isRunAgain || ::getuid() != 0)
        return false;
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    std::vector<std::string> arguments{"/proc/self/exe", "--gtest_filter=" + name, "--gtest_color=no"};
    // The child's skip is this test's, which this program notes with the child's reason.
    const ChildsNotes notes(user);
    if (notes.Folder().empty()) {
        ADD_FAILURE() << "no folder for the notes of the run as user " << user << ": "
                      << std::strerror(notes.Error());
        return true;
    }
    std::vector<std::string> environment{std::string(kUserVariable) + "=" + std::to_string(user),
                                         "OV_SKIPPED_CASES=" + notes.Folder()};
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        if (!entry.starts_with(std::string(kUserVariable) + "=") && !entry.starts_with("OV_SKIPPED_CASES="))
            environment.push_back(entry);
    }
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for the run as user " << user << ": " << std::strerror(errno);
        return true;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    pid_t child = 0;
    const int error = ::posix_spawn(&child, arguments[0].c_str(), &actions, nullptr,
                                    Pointers(arguments).data(), Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t size; error == 0 && (size = ::read(output[0], buffer, sizeof buffer)) != 0;)
        if (size > 0)
            said.append(buffer, static_cast<size_t>(size));
        else if (errno != EINTR)
            break;
    ::close(output[0]);
    if (error != 0) {
        ADD_FAILURE() << "the test cannot be run again as user " << user << ": " << std::strerror(error);
        return true;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    const std::string what = "the test run again as user " + std::to_string(user);
    if (exitCode == 77) {
        const std::string reason = notes.Reason(name);
        if (!reason.empty())
            [&] {
                GTEST_SKIP() << reason;
            }();
        else
            ADD_FAILURE() << what << " ended with 77, the code of a skip, without noting why:\n" << said;
    } else if (exitCode != 0 || said.find("[       OK ] " + name) == std::string::npos)
        ADD_FAILURE() << what << " failed (exit code " << exitCode << "):\n" << said;
    return true;
}

bool IsRunAgainAsUser() {
    return g_isRunAgain;
}

void BecomeTheUserOfARunAgain() {
    const char* user = std::getenv(kUserVariable);
    if (!user)
        return;
    const auto id = static_cast<uid_t>(std::strtoul(user, nullptr, 10));
    // Groups first: once the user is no longer root, it may not change them. Root's supplementary groups
    // would otherwise keep their permissions.
    if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) {
        std::fprintf(stderr, "the test program cannot become user %s: %s\n", user, std::strerror(errno));
        std::exit(1);
    }
    // The programs that the test starts run as this user too, and start no run of their own.
    ::unsetenv(kUserVariable);
    g_isRunAgain = true;
}

} // namespace TestSupport
