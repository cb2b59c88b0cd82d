/*
 * Exercises the POSIX platform against the real system: files and modes, environment variables,
 * child processes and the process list. The fixture supplies a temporary folder and a platform
 * without resources, and Extract chains the create, write and close calls as one step. Results are
 * compared with Windows error codes, since the platform translates errno values into them. Two
 * groups without the fixture check that translation and the resource lookup, including the table
 * linked into this program. The last test goes through CBootwell to end a real helper process.
 */
#include "LauncherTestSupport.h"
#include "tests/Support/TemporaryFolder.h"

#include "Launcher/Common/CBootwell.h"
#include "Launcher/Common/RegistryKey.h"
#include "Launcher/Platform/PosixLauncherPlatform.h"
#include "Launcher/Platform/ResourceLookup.h"
#include "Launcher/Platform/WindowsErrors.h"
#include "tests/Support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. It is needed to pass the environment on to
// posix_spawn.
extern char** environ;

namespace {

using TestSupport::ReadFileText;
using TestSupport::ScopedEnvironment;
using TestSupport::TemporaryFolder;
using TestSupport::WriteFileText;
using TestSupport::WriteProgramFile;
namespace WindowsErrors = Launcher::WindowsErrors;

// The mask can only be read by setting it, so it is put back at once. For that moment it is 0 for
// the whole process, and a file created by another thread would get too wide a mode.
mode_t CurrentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    // lstat reports a symbolic link as a link, where stat would describe its target. The link test
    // depends on this to see that a regular file took the link's place. After a failure the zeroed
    // status gives mode 0.
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode;
}

// A view, not a copy: the text must outlive it. A temporary made in the call's own argument lives
// until that call returns.
std::span<const unsigned char> Bytes(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// GoogleTest builds a new fixture for each test, so files left by one test are not seen by
// another.
class PosixLauncherPlatformTest : public testing::Test {
protected:
    // Writes a whole file through the platform, as the launcher extracts a resource.
    int Extract(const std::string& path, bool executable, const std::string& content) {
        Launcher::FileHandle file = -1;
        const int error = platform.CreateNewFile(path, executable, file);
        if (error != 0) {
            return error;
        }
        // A failed write is noted without leaving the function, so the file is still closed.
        EXPECT_EQ(platform.WriteFile(file, Bytes(content)), 0);
        return platform.CloseFile(file);
    }

    TemporaryFolder folder;
    Launcher::PosixLauncherPlatform platform{{}};
};

TEST(WindowsErrorsTest, ErrnoValuesBecomeWindowsErrors) {
    // The expected codes are written as numbers, which ties them to the real Windows values and
    // not to the project's own constants. Several errno values share a code: EACCES and EPERM both
    // give 5, ENOSPC and EDQUOT both give 112, and EISDIR, EROFS and ELOOP give the general
    // failure, 31.
    const struct {
        int error;
        int windowsError;
    } cases[] = {
        {0, 0},        {ENOENT, 2}, {ENOTDIR, 3}, {EACCES, 5},  {EPERM, 5},  {EEXIST, 183}, {ENOSPC, 112},
        {EDQUOT, 112}, {EMFILE, 4}, {ENOMEM, 8},  {EISDIR, 31}, {EROFS, 31}, {ELOOP, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WindowsErrors::FromErrno(c.error), c.windowsError) << c.error;
    }
}

TEST(ResourceLookupTest, FindsByTypeAndName) {
    static const unsigned char bytes[] = {1, 0, 0x80};
    const EmbeddedResource table[] = {
        {"EXE", "A", bytes, sizeof bytes},
        {"MSI", "EMPTY", bytes, 0},
        {"MSI", "B", bytes + 1, 2},
    };
    // An unknown type gives 1813, and a known type without that name gives 1814: A exists under
    // EXE but not under MSI. Types are compared with their case, so exe is unknown. EMPTY is found
    // with size 0, so only the error code tells an empty resource from a missing one.
    const struct {
        const char* type;
        const char* name;
        int error;
        std::size_t size;
    } cases[] = {
        {"EXE", "A", 0, 3},     {"MSI", "B", 0, 2},    {"MSI", "A", 1814, 0},
        {"MSI", "EMPTY", 0, 0}, {"PNG", "A", 1813, 0}, {"exe", "A", 1813, 0},
    };
    for (const auto& c : cases) {
        std::span<const unsigned char> found;
        EXPECT_EQ(Launcher::FindResourceIn(table, c.type, c.name, found), c.error) << c.type << " " << c.name;
        EXPECT_EQ(found.size(), c.size) << c.type << " " << c.name;
    }
}

TEST(ResourceLookupTest, LinkedTableHoldsTheFilesInTheOrderOfTheBuild) {
    const std::span<const EmbeddedResource> table = EmbeddedResources();
    const std::string data = LAUNCHER_TEST_DATA;
    const struct {
        const char* type;
        const char* name;
        std::string file;
    } expected[] = {
        {"EXE", "VC2005_REDIST_32", data + "/FakeRedistributable.sh"},
        {"EXE", "VC2005_REDIST_64", data + "/FakeRedistributable.sh"},
        {"MSI", "MSI32", data + "/Package32.msi"},
        {"MSI", "MSI64", data + "/Package64.msi"},
    };
    // The loop indexes both tables by the same number, so a different length has to end the test
    // here.
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_STREQ(table[i].type, expected[i].type);
        EXPECT_STREQ(table[i].name, expected[i].name);
        const std::string content = ReadFileText(expected[i].file);
        // Two empty contents would compare equal and prove nothing.
        ASSERT_FALSE(content.empty());
        // Built from pointer and size because a resource may contain zero bytes.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(table[i].bytes), table[i].size), content);
    }
    Launcher::PosixLauncherPlatform linked(table);
    std::span<const unsigned char> bytes;
    EXPECT_EQ(linked.FindResource("MSI", "MSI64", bytes), 0);
    // Comparing addresses shows that the lookup hands out the linked bytes themselves and not a
    // copy.
    EXPECT_EQ(bytes.data(), table[3].bytes);
}

TEST_F(PosixLauncherPlatformTest, TemporaryFolderComesFromTmpdir) {
    // Only an absolute path is accepted: tmp and ./x give /tmp/, the same as an empty or missing
    // variable. A closing slash is added only where it is lacking, so /var/x and /var/x/ give the
    // same folder.
    const struct {
        std::optional<std::string> tmpdir;
        const char* folder;
    } cases[] = {
        {std::nullopt, "/tmp/"}, {"", "/tmp/"},    {"/var/x", "/var/x/"}, {"/var/x/", "/var/x/"},
        {"/a b", "/a b/"},       {"tmp", "/tmp/"}, {"./x", "/tmp/"},

    };
    for (const auto& c : cases) {
        ScopedEnvironment tmpdir("TMPDIR", c.tmpdir);
        std::string found;
        EXPECT_EQ(platform.TemporaryFolder(found), 0);
        EXPECT_EQ(found, c.folder);
    }
}

TEST_F(PosixLauncherPlatformTest, CommonDataFolderTakesOnlyAnAbsoluteBase) {
    const std::optional<std::string> unset;
    const passwd* user = getpwuid(getuid());
    ASSERT_TRUE(user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/')
        << "this test needs a home folder in the password database";
    // Copied into a string before the loop, because getpwuid may return static storage that a
    // later lookup overwrites.
    const std::string recorded = (std::filesystem::path(user->pw_dir) / ".local/share/").string();
    // The sources are tried in order: XDG_DATA_HOME as it is, then HOME with .local/share added,
    // then the recorded home folder. A relative value is passed over like an empty one, so
    // "relative" with HOME=/h gives /h/.local/share/.
    const struct {
        std::optional<std::string> dataHome;
        std::optional<std::string> home;
        std::string folder;
    } cases[] = {
        {"/d", "/h", "/d/"},
        {"/d/", unset, "/d/"},
        {unset, "/h", "/h/.local/share/"},
        {"", "/h/", "/h/.local/share/"},
        {"relative", "/h", "/h/.local/share/"},
        // Without an absolute base in the environment, the home folder the password database records.
        {unset, unset, recorded},
        {"", "", recorded},
        {"relative", "home", recorded},
        {unset, "./home", recorded},
    };
    for (const auto& c : cases) {
        ScopedEnvironment dataHome("XDG_DATA_HOME", c.dataHome);
        ScopedEnvironment home("HOME", c.home);
        std::string found;
        EXPECT_EQ(platform.CommonDataFolder(found), 0) << c.folder;
        EXPECT_EQ(found, c.folder);
    }
}

TEST_F(PosixLauncherPlatformTest, FoldersAreCreatedWithTheirModes) {
    const std::string perRun = folder.Path() + "/run";
    EXPECT_EQ(platform.CreateFolder(perRun), 0);
    // The mask 07777 drops the file type and keeps the permission and special bits. Access for
    // group or others would fail the comparison.
    EXPECT_EQ(ModeOf(perRun) & 07777, 0700u);
    EXPECT_EQ(platform.CreateFolder(perRun), WindowsErrors::AlreadyExists);
    // CreateFolder makes one level only, so a missing parent is an error. CreateFolderChain makes
    // the missing parents and also accepts a folder that exists.
    EXPECT_EQ(platform.CreateFolder(folder.Path() + "/missing/run"), WindowsErrors::FileNotFound);

    const std::string chain = folder.Path() + "/data/Tandrel/Installers/Rondel7";
    EXPECT_EQ(platform.CreateFolderChain(chain), 0);
    EXPECT_TRUE(S_ISDIR(ModeOf(chain)));
    EXPECT_EQ(platform.CreateFolderChain(chain), 0);
    WriteFileText(folder.Path() + "/file", "x");
    // A regular file stands where a folder is needed. Only the failure matters here, not its code.
    EXPECT_NE(platform.CreateFolderChain(folder.Path() + "/file/sub"), 0);
}

TEST_F(PosixLauncherPlatformTest, FilesAreWrittenWholeWithTheirModes) {
    // 3 MiB, so that a write or read which stops early has room to show. Since 7 is odd, i * 7
    // passes through all 256 byte values, zero included, before it repeats.
    std::string large(3 << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) {
        large[i] = static_cast<char>(i * 7);
    }
    const struct {
        const char* name;
        bool executable;
        mode_t mode;
        std::string content;
    } cases[] = {
        {"vcredist_x86.exe", true, 0755, "#!/bin/sh\n"},
        {"TandrelInstaller.msi", false, 0644, std::string("a\0\x80\xff", 4)},
        {"large.msi", false, 0644, large},
    };
    // The expected modes are those requested less the umask: with 022, 0755 stays 0755 and 0644
    // stays 0644, but with 077 they become 0700 and 0600.
    const mode_t mask = CurrentUmask();
    for (const auto& c : cases) {
        const std::string path = folder.Path() + "/" + c.name;
        EXPECT_EQ(Extract(path, c.executable, c.content), 0) << c.name;
        EXPECT_TRUE(S_ISREG(ModeOf(path)));
        EXPECT_EQ(ModeOf(path) & 07777, c.mode & ~mask) << c.name;
        // EXPECT_TRUE keeps a mismatch from printing the contents, which are 3 MiB in the last
        // row.
        EXPECT_TRUE(ReadFileText(path) == c.content) << c.name;
    }
}

TEST_F(PosixLauncherPlatformTest, AFullDiskIsReportedAsSuch) {
    // On Linux each write to this device fails with ENOSPC, so the error can be tested without
    // filling a disk. The descriptor serves directly as the platform's file handle.
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_EQ(platform.WriteFile(full, Bytes("package")), WindowsErrors::DiskFull);
    EXPECT_EQ(platform.CloseFile(full), 0);
}

TEST_F(PosixLauncherPlatformTest, FileIsAlwaysCreatedAnewAndALinkIsNeverFollowed) {
    const std::string target = folder.Path() + "/target";
    WriteFileText(target, "keep me");
    const std::string path = folder.Path() + "/TandrelInstaller.msi";
    const std::string dangling = folder.Path() + "/dangling.msi";
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    ASSERT_EQ(symlink((folder.Path() + "/nowhere").c_str(), dangling.c_str()), 0);

    // The two links fail in different ways if followed: the first would overwrite the target, the
    // second would create the missing file. The checks after the loop look for both effects.
    for (const std::string& planted : {path, dangling}) {
        EXPECT_EQ(Extract(planted, false, "package"), 0);
        EXPECT_TRUE(S_ISREG(ModeOf(planted))) << planted;
        EXPECT_EQ(ReadFileText(planted), "package");
    }
    EXPECT_EQ(ReadFileText(target), "keep me");
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/nowhere"));

    // An older file of the same name is replaced, not appended to.
    EXPECT_EQ(Extract(path, false, "new"), 0);
    EXPECT_EQ(ReadFileText(path), "new");
}

TEST_F(PosixLauncherPlatformTest, FileCreationFailuresAreWindowsErrors) {
    WriteFileText(folder.Path() + "/file", "x");
    // The paths differ in what blocks them: a missing parent gives ENOENT and so FileNotFound,
    // while a regular file used as a folder gives ENOTDIR and so PathNotFound.
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {folder.Path() + "/missing/a.msi", WindowsErrors::FileNotFound},
        {folder.Path() + "/file/a.msi", WindowsErrors::PathNotFound},
    };
    for (const auto& c : cases) {
        Launcher::FileHandle file = -1;
        EXPECT_EQ(platform.CreateNewFile(c.path, false, file), c.error) << c.path;
    }
}

TEST_F(PosixLauncherPlatformTest, FolderIsListedEmptiedAndRemoved) {
    // The closing slash lets the names from ListFolder be appended directly.
    const std::string run = folder.Path() + "/run/";
    ASSERT_EQ(platform.CreateFolder(run), 0);
    WriteFileText(run + "a", "1");
    WriteFileText(run + "b", "2");
    std::vector<std::string> names;
    EXPECT_EQ(platform.ListFolder(run, names), 0);
    // The system returns folder entries in no fixed order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    // A folder with files in it is not removed, so the deletions have to come before the second
    // attempt.
    EXPECT_NE(platform.RemoveFolder(run), 0);
    for (const std::string& name : names) {
        EXPECT_EQ(platform.DeleteFile(run + name), 0);
    }
    EXPECT_EQ(platform.DeleteFile(run + "a"), WindowsErrors::FileNotFound);
    EXPECT_EQ(platform.RemoveFolder(run), 0);
    EXPECT_EQ(platform.ListFolder(run, names), WindowsErrors::FileNotFound);
}

TEST_F(PosixLauncherPlatformTest, RunAndWaitGivesTheExitCode) {
    // A search path with a folder this user may not enter reports "access denied" for a missing program.
    const ScopedEnvironment path("PATH", std::string("/usr/local/bin:/usr/bin:/bin"));
    // The blank in the name would break a start that passed the path through a shell unquoted.
    const std::string script = folder.Path() + "/exits three";
    WriteProgramFile(script, "#!/bin/sh\nexit 3\n");
    using Arguments = std::vector<std::string>;
    // With sh -c the first argument after the script becomes $0 and the next $1. The second row
    // thus compares a b|"c" d and exits with 9 only if neither was split or altered. A program
    // killed by a signal gives 128 plus its number, 137 for SIGKILL, and one that did not start
    // gives -1.
    const struct {
        std::string file;
        Arguments arguments;
        int error;
        int exitCode;
    } cases[] = {
        {"sh", {"-c", "exit 7"}, 0, 7},
        // Each argument arrives as it is, blanks and quotes included.
        {"sh", {"-c", R"(test "$0|$1" = 'a b|"c" d' && exit 9)", "a b", "\"c\" d"}, 0, 9},
        {"sh", {"-c", "kill -KILL $$"}, 0, 128 + SIGKILL},
        {"true", {}, 0, 0},
        {script, {}, 0, 3},
        {"no-such-program-of-the-launcher", {}, WindowsErrors::FileNotFound, -1},
        {folder.Path() + "/no-such-file", {}, WindowsErrors::FileNotFound, -1},
    };
    for (const auto& c : cases) {
        // Starts at 0 so that an expected -1 must have been written by the call.
        int exitCode = 0;
        EXPECT_EQ(platform.RunAndWait(c.file, c.arguments, exitCode), c.error) << c.file;
        EXPECT_EQ(exitCode, c.exitCode) << c.file;
    }
}

TEST_F(PosixLauncherPlatformTest, ProgramThatCannotBeExecutedFailsToStartAndIsNeverOpened) {
    // A handler on the search path that would take the file if it were handed over.
    const std::string bin = folder.Path() + "/bin";
    // The fake handler appends its arguments here, so the file exists only once the handler has
    // run.
    const std::string log = folder.Path() + "/log";
    ASSERT_TRUE(std::filesystem::create_directory(bin));
    WriteProgramFile(bin + "/xdg-open", "#!/bin/sh\necho \"$@\" >>\"$FAKE_LOG\"\n");
    // The fake comes first so that it is found before an installed xdg-open. Both variables have
    // to be set before the platform starts anything.
    const ScopedEnvironment path("PATH", bin + ":/usr/bin:/bin");
    const ScopedEnvironment fakeLog("FAKE_LOG", log);

    // As an extracted program in a folder mounted noexec: there, but not to be executed.
    const std::string program = folder.Path() + "/vcredist_x86.exe";
    // Written without execute permission, which makes the start fail although the file exists.
    WriteFileText(program, "#!/bin/sh\nexit 0\n");
    int exitCode = 0;
    EXPECT_EQ(platform.RunAndWait(program, {"/q", "/norestart"}, exitCode), WindowsErrors::AccessDenied);
    EXPECT_EQ(exitCode, -1);
    EXPECT_FALSE(std::filesystem::exists(log));

    // A data file goes to the handler, only when it is asked for.
    const std::string package = folder.Path() + "/TandrelInstaller.msi";
    WriteFileText(package, "package");
    EXPECT_EQ(platform.OpenAndWait(package, exitCode), 0);
    EXPECT_EQ(exitCode, 0);
    // The exact text shows that the handler ran once, with the package path as its only argument.
    // The refused program left no line.
    EXPECT_EQ(ReadFileText(log), package + "\n");
    EXPECT_EQ(platform.OpenAndWait(folder.Path() + "/missing.msi", exitCode), WindowsErrors::FileNotFound);
    EXPECT_EQ(exitCode, -1);
}

TEST_F(PosixLauncherPlatformTest, NoRegistryKeyOpens) {
    // This platform opens no registry key, and RegistryKey reports that as ResultFail, so callers
    // see a failed open and not a crash.
    Launcher::RegistryKey key(platform, 2, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{X}",
                              true);
    EXPECT_EQ(key.Open(), WindowsErrors::ResultFail);
}

TEST_F(PosixLauncherPlatformTest, ProcessListNamesProgramsByTheirFile) {
    std::vector<Launcher::RunningProcess> processes;
    ASSERT_EQ(platform.ListProcesses(processes), 0);
    // The test's own process is the one entry sure to be in the list. The expected name is that of
    // the test program's file, so renaming the program means changing it here.
    const auto self = std::find_if(processes.begin(), processes.end(),
                                   [](const Launcher::RunningProcess& p) { return p.id == getpid(); });
    ASSERT_NE(self, processes.end());
    EXPECT_EQ(self->executableName, "test_launcher");
}

TEST_F(PosixLauncherPlatformTest, TerminateKillsTheListedHelper) {
    // A name longer than the kernel's 15-character process name, so that only the program's file can match.
    const std::string name = "bootwell-test-helper-" + std::to_string(getpid());
    const std::string helper = folder.Path() + "/" + name;
    // Copied under the new name because processes are matched by the name of their program's file.
    std::filesystem::copy_file("/bin/sleep", helper);
    ASSERT_EQ(chmod(helper.c_str(), 0755), 0);
    // posix_spawn takes pointers to non-const characters but does not change them. The 60 seconds
    // outlast the 30 of the wait below, so the helper cannot pass by ending on its own.
    char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>("60"), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, helper.c_str(), nullptr, nullptr, argv, environ), 0);

    Launcher::CBootwell bootwell(platform, "", {name}, {});
    EXPECT_EQ(bootwell.TerminateListedProcesses(), 1);
    int status = 0;
    // WaitForChild itself sends SIGKILL when time runs out. Its result must be checked first, or
    // the signal test below would also accept that kill.
    ASSERT_TRUE(LauncherTest::WaitForChild(child, status, 30)) << "the helper was not terminated";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

} // namespace
