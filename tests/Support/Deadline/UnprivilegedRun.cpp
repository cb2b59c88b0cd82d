#include "tests/Support/Deadline/UnprivilegedRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

} // namespace

bool RanAgainAsUser(uid_t user) {
    if (g_isRunAgain || ::getuid() != 0)
        return false;
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    std::vector<std::string> arguments{"/proc/self/exe", "--gtest_filter=" + name, "--gtest_color=no"};
    // The child's skip is this test's, which this program notes.
    std::vector<std::string> environment{std::string(kUserVariable) + "=" + std::to_string(user)};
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
    if (exitCode == 77)
        [&] {
            GTEST_SKIP() << what << " skipped:\n" << said;
        }();
    else if (exitCode != 0 || said.find("[       OK ] " + name) == std::string::npos)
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
