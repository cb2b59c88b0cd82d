#include "LauncherTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

using TestSupport::ReadFileText;
using TestSupport::WriteFileText;
using TestSupport::WriteProgramFile;

// Stands in for msiexec and xdg-open: logs how it was called, as the fake redistributable does.
constexpr const char* FakeInstaller =
    "#!/bin/sh\n"
    "{ printf '%s' \"$0\"; printf '|%s' \"$@\"; printf '\\n'; } >>\"$FAKE_LOG\"\n";

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty: it would be found at every position and
// the loop would not end.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::string::size_type at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// Accepts 36 characters with dashes at 8, 13, 18 and 23 and lower-case hexadecimal digits
// elsewhere. A folder name in capitals is therefore not recognised and stays in the compared text
// as it is.
bool IsUuidText(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

// The real program run as a user would, with its own temporary and data folders and fake installers first on
// the search path.
class BootwellProgramTest : public testing::Test {
protected:
    // The exit code stays -1 when the program could not be started or was ended by a signal; an
    // exit status is never negative, so the two cannot be confused.
    struct Outcome {
        int exitCode = -1;
        std::string output; // with {run}, {bin} and {package} for the paths of this run
        std::string log;
    };

    // The data folder is not made here: the program has to create the whole chain down to the
    // package.
    void SetUp() override {
        std::filesystem::create_directories(m_temporary);
        std::filesystem::create_directories(m_bin);
        WriteProgramFile(m_bin + "/msiexec", FakeInstaller);
        WriteProgramFile(m_bin + "/xdg-open", FakeInstaller);
    }

    std::string PackagePath(const std::string& dataHome) const {
        return dataHome + "/Tandrel/Installers/Rondel7/TandrelInstaller.msi";
    }

    // Runs a program to its end and collects what it did. The arguments go to it one by one
    // without a shell, so blanks and quotes arrive unchanged. A null redistributableExitCode
    // leaves FAKE_REDIST_RC out of the environment.
    Outcome Run(const std::string& program, const std::vector<std::string>& arguments, bool thirtyTwoBit,
                const std::string& dataHome, const char* redistributableExitCode) {
        std::vector<std::string> command;
        if (thirtyTwoBit) {
            // Under setarch the kernel reports a 32-bit machine to the program, which lets one
            // computer serve both kinds of case.
            command = {"setarch", "i686"};
        }
        command.push_back(program);
        command.insert(command.end(), arguments.begin(), arguments.end());

        const char* path = std::getenv("PATH");
        std::vector<std::string> environment = {
            "TMPDIR=" + m_temporary, "XDG_DATA_HOME=" + dataHome,
            "PATH=" + m_bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"), "FAKE_LOG=" + m_log};
        if (redistributableExitCode != nullptr) {
            environment.push_back(std::string("FAKE_REDIST_RC=") + redistributableExitCode);
        }
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "TMPDIR" && name != "XDG_DATA_HOME" && name != "PATH" && !name.starts_with("FAKE_")) {
                environment.push_back(entry);
            }
        }

        Outcome outcome;
        const std::string outputFile = m_root.Path() + "/output";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only descriptor 1 is redirected; messages on the error stream still show up among the
        // test's own. O_TRUNC drops the output of the previous run, whereas the log is appended to
        // and has to be removed by the tests.
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Both lists point into the strings of command and environment, which must stay unchanged
        // until the child has been started.
        const std::vector<char*> argv = Pointers(command);
        const std::vector<char*> envp = Pointers(environment);
        pid_t child = 0;
        // The name is looked up on the search path when it holds no slash, as with setarch, sh and
        // unshare. The call returns the error number itself, so errno is not consulted.
        const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(error, 0) << std::strerror(error);
        if (error != 0) {
            return outcome;
        }
        int status = 0;
        EXPECT_TRUE(LauncherTest::WaitForChild(child, status, 120)) << "bootwell did not end";
        EXPECT_TRUE(WIFEXITED(status));
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.output = Normalized(ReadFileText(outputFile), dataHome);
        outcome.log = Normalized(ReadFileText(m_log), dataHome);
        return outcome;
    }

    // Lists whatever lies directly in the temporary folder, so an empty list shows that the
    // program left nothing at all there.
    std::vector<std::string> PerRunFolders() const {
        std::vector<std::string> folders;
        for (const auto& entry : std::filesystem::directory_iterator(m_temporary)) {
            folders.push_back(entry.path().string());
        }
        return folders;
    }

    // Has to stay ahead of the three paths: members are initialised in the order of their
    // declaration, and the paths are built from this one.
    TestSupport::TemporaryFolder m_root;
    const std::string m_temporary = m_root.Path() + "/tmp";
    const std::string m_bin = m_root.Path() + "/bin";
    const std::string m_log = m_root.Path() + "/log";

private:
    // Takes the strings by reference because the pointers lead into them; pointers into a copy
    // would dangle on return. The closing null marks the end of the list for posix_spawnp.
    static std::vector<char*> Pointers(std::vector<std::string>& texts) {
        std::vector<char*> pointers;
        for (std::string& text : texts) {
            pointers.push_back(text.data());
        }
        pointers.push_back(nullptr);
        return pointers;
    }

    std::string Normalized(std::string text, const std::string& dataHome) const {
        const std::string temporary = m_temporary + "/";
        for (std::string::size_type at = text.find(temporary); at != std::string::npos;
             at = text.find(temporary, at + 1)) {
            const std::string_view rest = std::string_view(text).substr(at + temporary.size());
            // The size is tested first because rest[36] is read afterwards; the slash itself stays
            // in the text.
            if (rest.size() > 36 && IsUuidText(rest.substr(0, 36)) && rest[36] == '/') {
                text.replace(at, temporary.size() + 36, "{run}");
            }
        }
        return ReplaceAll(ReplaceAll(text, PackagePath(dataHome), "{package}"), m_bin + "/", "{bin}/");
    }
};

// Each row is one complete run in a data folder of its own. The expected log also fixes the order:
// the 32-bit redistributable, then the 64-bit one, then the package.
TEST_F(BootwellProgramTest, InstallsAsTheOptionsAndTheMachineSay) {
    const std::string all = BOOTWELL_TEST_PROGRAM;
    const std::string noMsi64 = BOOTWELL_TEST_PROGRAM_NO_MSI64;
    const std::string data = LAUNCHER_TEST_DATA;
    const std::string passive = "{run}/vcredist_x86.exe|/passive|/norestart\n"
                                "{run}/vcredist_x64.exe|/passive|/norestart\n";
    const std::string quiet = "{run}/vcredist_x86.exe|/q|/norestart\n"
                              "{run}/vcredist_x64.exe|/q|/norestart\n";
    const std::string opened = "{bin}/xdg-open|{package}\n";
    const std::string installerQuiet = "{bin}/msiexec|/i|{package}|/quiet\n";
    const std::string package64 = data + "/Package64.msi";
    const std::string package32 = data + "/Package32.msi";
    const std::string quiet32 = "{run}/vcredist_x86.exe|/q|/norestart\n" + installerQuiet;
    const struct {
        const char* what;
        std::string program;
        std::vector<std::string> arguments;
        bool thirtyTwoBit;
        const char* redistributableExitCode;
        std::string log;
        std::string output;
        int exitCode;
        std::string package; // the file whose bytes the package holds; empty when none is written
        // True only where a redistributable ran and returned a failure; its folder is then left in
        // place.
        bool perRunFolderKept;
    } cases[] = {
        // clang-format off
        {"no options", all, {}, false, nullptr, passive + opened, "", 0, package64, false},
        {"quiet", all, {"-quiet"}, false, nullptr, quiet + installerQuiet, "", 0, package64, false},
        {"quiet in capitals", all, {"/QUIET"}, false, nullptr, quiet + installerQuiet, "", 0, package64, false},
        {"msiargs in quotes", all, {"-msiargs", "/i $MSIPATH /qn"}, false, nullptr,
         passive + "{bin}/msiexec|/i|{package}|/qn\n", "", 0, package64, false},
        {"msiargs between '#'", all, {"-msiargs", "#/x", "$MSIPATH", "/l*v", "install.log#"}, false, nullptr,
         passive + "{bin}/msiexec|/x|{package}|/l*v|install.log\n", "", 0, package64, false},
        {"msiargs unterminated", all, {"-msiargs", "#/x", "$MSIPATH"}, false, nullptr, passive + opened, "", 0,
         package64, false},
        // The package path is one argument whatever its folder holds: no quote splits it, no option gets in.
        {"quiet, data folder with \" /x \"", all, {"-quiet"}, false, nullptr, quiet + installerQuiet, "", 0,
         package64, false},
        {"msiargs, data folder with \" and \\\"", all, {"-msiargs", "/i \"$MSIPATH\" /l*v $MSIPATH.log"}, false,
         nullptr, passive + "{bin}/msiexec|/i|{package}|/l*v|{package}.log\n", "", 0, package64, false},
        {"32-bit machine", all, {}, true, nullptr, "{run}/vcredist_x86.exe|/passive|/norestart\n" + opened, "", 0,
         package32, false},
        {"32-bit machine, quiet", all, {"-quiet"}, true, nullptr, quiet32, "", 0, package32, false},
        {"redistributable fails", all, {"-quiet"}, false, "1", "{run}/vcredist_x86.exe|/q|/norestart\n",
         "\"{run}/vcredist_x86.exe\" exited with code 1\n", 1, "", true},
        {"no MSI64", noMsi64, {"-quiet"}, false, nullptr, quiet, "LocateResource failed (1814)\n", 255, "", false},
        {"no MSI64 on a 32-bit machine", noMsi64, {"-quiet"}, true, nullptr, quiet32, "", 0, package32, false},
        {"nothing embedded", BOOTWELL_TEST_PROGRAM_NONE, {"-quiet"}, false, nullptr, "",
         "LocateResource failed (1813)\n", 255, "", false},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's name is part of the path, so no package of an earlier case can be mistaken
        // for this one's, and the quotes and blanks in some names end up in the package path that
        // the program has to pass on.
        const std::string dataHome = m_root.Path() + "/data " + c.what;
        const Outcome outcome =
            Run(c.program, c.arguments, c.thirtyTwoBit, dataHome, c.redistributableExitCode);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(outcome.log, c.log);

        const std::string package = PackagePath(dataHome);
        if (c.package.empty()) {
            EXPECT_FALSE(std::filesystem::exists(package));
        } else {
            // Compared inside EXPECT_TRUE so that a difference prints the name of the expected
            // package instead of the bytes of both.
            EXPECT_TRUE(ReadFileText(package) == ReadFileText(c.package))
                << "the package differs from " << c.package;
        }

        const std::vector<std::string> folders = PerRunFolders();
        if (c.perRunFolderKept) {
            ASSERT_EQ(folders.size(), 1u);
            struct stat status {};
            ASSERT_EQ(stat(folders[0].c_str(), &status), 0);
            // The mask takes in the set-id and sticky bits too: the folder has to be open to its
            // owner and have nothing else set.
            EXPECT_EQ(status.st_mode & 07777, 0700u);
            EXPECT_TRUE(std::filesystem::exists(folders[0] + "/vcredist_x86.exe"));
        } else {
            EXPECT_TRUE(folders.empty());
        }
        // A folder kept by this case would be counted in the next one, and the log would grow from
        // case to case. Removing a log that was never written is no error for
        // std::filesystem::remove.
        std::filesystem::remove_all(m_temporary);
        std::filesystem::create_directories(m_temporary);
        std::filesystem::remove(m_log);
    }
}

// A temporary folder mounted noexec: the extracted redistributable cannot run, and the run says so and stops.
TEST_F(BootwellProgramTest, RedistributableThatCannotBeExecutedStopsTheRun) {
    const std::string dataHome = m_root.Path() + "/data";
    // A trial run that does nothing inside a new mount namespace; where the user may not create
    // one, there is nothing to test.
    if (Run("unshare", {"-m", "true"}, false, dataHome, nullptr).exitCode != 0) {
        GTEST_SKIP() << "no mount namespace for this user";
    }
    // The program's path is handed to sh as $0, so it needs no quoting in the script, and exec
    // makes the exit code seen here the program's own. The mount belongs to the child's namespace
    // and goes away with it. Code 99 tells a refused mount from a result of the program.
    const Outcome outcome =
        Run("unshare",
            {"-m", "sh", "-c", "mount -t tmpfs -o noexec tmpfs \"$TMPDIR\" || exit 99; exec \"$0\" -quiet",
             BOOTWELL_TEST_PROGRAM},
            false, dataHome, nullptr);
    if (outcome.exitCode == 99) {
        GTEST_SKIP() << "no noexec mount for this user";
    }
    // The number in the printed text is also the exit code.
    EXPECT_EQ(outcome.exitCode, 5);
    EXPECT_EQ(outcome.output, "ShellExecuteEx failed (5)\n");
    // Neither the second redistributable nor the installer was started, and the package was not
    // written.
    EXPECT_EQ(outcome.log, "");
    EXPECT_FALSE(std::filesystem::exists(PackagePath(dataHome)));
}

// The README's examples, typed into a shell as they stand there.
TEST_F(BootwellProgramTest, ReadmeExamplesHoldInAShell) {
    const std::string readme = ReadFileText(FLASHWELL_README);
    // Run puts this folder first on the search path, so the shell finds the program under the name
    // that the README uses.
    std::filesystem::create_symlink(BOOTWELL_TEST_PROGRAM, m_bin + "/bootwell");
    const std::string passive = "{run}/vcredist_x86.exe|/passive|/norestart\n"
                                "{run}/vcredist_x64.exe|/passive|/norestart\n";
    const struct {
        const char* line;
        std::string log;
    } cases[] = {
        {"bootwell", passive + "{bin}/xdg-open|{package}\n"},
        {"bootwell -quiet", "{run}/vcredist_x86.exe|/q|/norestart\n{run}/vcredist_x64.exe|/q|/norestart\n"
                            "{bin}/msiexec|/i|{package}|/quiet\n"},
        {"bootwell -msiargs '/i $MSIPATH /qn'", passive + "{bin}/msiexec|/i|{package}|/qn\n"},
        {"bootwell -msiargs '#/x $MSIPATH /qn#'", passive + "{bin}/msiexec|/x|{package}|/qn\n"},
        {"bootwell -msiargs '#/x $MSIPATH /qn'", passive + "{bin}/xdg-open|{package}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The README has to show the command at the start of a line, indented by four blanks and
        // followed by another one.
        EXPECT_NE(readme.find(std::string("\n    ") + c.line + " "), std::string::npos)
            << "not in the README";
        // All cases share this folder, so from the second one on the program finds the package's
        // folder and an earlier package already there.
        const std::string dataHome = m_root.Path() + "/data";
        // The shell takes the single quotes away and leaves $MSIPATH alone inside them, so the
        // program gets the literal text as one argument and has to fill in the path itself.
        const Outcome outcome = Run("sh", {"-c", c.line}, false, dataHome, nullptr);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(outcome.log, c.log);
        EXPECT_TRUE(PerRunFolders().empty());
        std::filesystem::remove(m_log);
    }
}

} // namespace
