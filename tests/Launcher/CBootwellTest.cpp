/*
 * Drives the launcher's classes inside the test process against a fake platform that records
 * started programs and holds files, folders, resources, registry keys and processes in memory.
 * RunLauncher carries out a whole run and returns exit code and printed text; the tests then
 * compare these and the fake's records with the expected ones. Failures and exit codes have to be
 * set on the fake before the step that should meet them, and the table cases each get a new fake
 * so that no record carries over. The last tests call single steps directly: uninstalling, ending
 * processes and opening registry keys.
 */
#include "FakeLauncherPlatform.h"

#include "Launcher/Common/CBootwell.h"
#include "Launcher/Common/RegistryKey.h"
#include "Launcher/Platform/WindowsErrors.h"

#include <gtest/gtest.h>

namespace {

using LauncherTest::FakeLauncherPlatform;
using LauncherTest::Step;
using Started = FakeLauncherPlatform::Run;
namespace WindowsErrors = Launcher::WindowsErrors;

constexpr const char* Package = FakeLauncherPlatform::PackagePath;
// The last start of a run without options: the package itself with no arguments, where -quiet
// hands it to msiexec instead.
const Started Opened{Package, {}, true};
const Started InstallerQuiet{"msiexec", {"/i", Package, "/quiet"}};

struct Outcome {
    int exitCode;
    std::string output;
};

// InitInstance does the whole work and answers false after success as well as failure, so the
// result has to be taken from ExitCode. Standard output is captured only around that call, and
// each capture has to be ended before another one begins.
Outcome RunLauncher(FakeLauncherPlatform& platform, const std::string& commandLine,
                    std::vector<std::string> processesToTerminate = {},
                    std::vector<std::string> productCodesToUninstall = {}) {
    Launcher::CBootwell bootwell(platform, commandLine, std::move(processesToTerminate),
                                 std::move(productCodesToUninstall));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bootwell.InitInstance());
    const std::string output = testing::internal::GetCapturedStdout();
    return {bootwell.ExitCode(), output};
}

// Builds the start expected for a redistributable. The fake numbers its uuids, so folder 2 stands
// for a launcher that got its per-run folder with the second uuid.
Started Redistributable(const std::string& file, const char* firstArgument, int folder = 1) {
    return {"/t/uuid" + std::to_string(folder) + "/" + file, {firstArgument, "/norestart"}};
}

// Counts both ways of starting the package, through msiexec or by opening it. An uninstall also
// runs msiexec, so the answer only means an install when no product codes were given.
bool StartedAnInstaller(const FakeLauncherPlatform& platform) {
    for (const Started& run : platform.runs) {
        if (run.file == "msiexec" || run.file == Package) {
            return true;
        }
    }
    return false;
}

// wow64 decides two things: whether the 64-bit redistributable follows the 32-bit one, and which
// of the two packages is written.
TEST(CBootwellTest, InstallsWhatFitsTheMachineWithTheChosenArguments) {
    const char* passive = "/passive";
    const char* quiet = "/q";
    const struct {
        bool wow64;
        const char* commandLine;
        std::vector<Started> runs;
    } cases[] = {
        {true,
         "",
         {Redistributable("vcredist_x86.exe", passive), Redistributable("vcredist_x64.exe", passive),
          Opened}},
        {false, "", {Redistributable("vcredist_x86.exe", passive), Opened}},
        {true,
         "-quiet",
         {Redistributable("vcredist_x86.exe", quiet), Redistributable("vcredist_x64.exe", quiet),
          InstallerQuiet}},
        {false, "/QUIET", {Redistributable("vcredist_x86.exe", quiet), InstallerQuiet}},
        {true,
         "-msiargs #/x $MSIPATH /l*v $MSIPATH.log#",
         {Redistributable("vcredist_x86.exe", passive),
          Redistributable("vcredist_x64.exe", passive),
          {"msiexec", {"/x", Package, "/l*v", std::string(Package) + ".log"}}}},
        // Quiet redistributables follow "/quiet" in the installer's arguments, whoever wrote it.
        {false,
         "-msiargs \"/qn /quiet\"",
         {Redistributable("vcredist_x86.exe", quiet), {"msiexec", {"/qn", "/quiet"}}}},
        {false, "-msiargs \"/qn\"", {Redistributable("vcredist_x86.exe", passive), {"msiexec", {"/qn"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.commandLine) + (c.wow64 ? " on 64 bits" : " on 32 bits"));
        FakeLauncherPlatform platform;
        platform.wow64 = c.wow64;
        const Outcome outcome = RunLauncher(platform, c.commandLine);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(platform.runs, c.runs);
        // The per-run folder is gone; the package stays, as the resource's bytes, not executable.
        EXPECT_EQ(platform.folders.count("/t/uuid1/"), 0u);
        // One file is left in all, which shows that the extracted redistributables were removed as
        // well.
        ASSERT_EQ(platform.files.size(), 1u);
        // The length is given because the bytes contain a zero: ten characters of text, the zero
        // and one more byte make 12, while a plain C string would end after ten.
        EXPECT_EQ(platform.files[Package],
                  std::string(c.wow64 ? "package 64\0\xff" : "package 32\0\x80", 12));
        EXPECT_EQ(platform.executableFiles.count(Package), 0u);
    }
}

TEST(CBootwellTest, RedistributableResultsDecideWhetherTheInstallGoesOn) {
    const struct {
        const char* file;
        int exitCode;
        int launcherExitCode;
        // 3 means both redistributables and the installer; 1 and 2 mean that the run ended at the
        // 32-bit or the 64-bit redistributable.
        std::size_t runs;
    } cases[] = {
        // Success that asks for a restart goes on.
        {"vcredist_x86.exe", WindowsErrors::SuccessRebootRequired, 0, 3},
        {"vcredist_x86.exe", WindowsErrors::SuccessRebootInitiated, 0, 3},
        {"vcredist_x64.exe", WindowsErrors::SuccessRebootRequired, 0, 3},
        {"vcredist_x86.exe", 1, 1, 1},
        {"vcredist_x86.exe", 1603, 255, 1},
        {"vcredist_x64.exe", 1, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.exitCode));
        FakeLauncherPlatform platform;
        // Only the path is used here; the fake looks up exit codes by the full path of the started
        // file.
        const std::string file = Redistributable(c.file, "/passive").file;
        platform.exitCodes[file] = c.exitCode;
        const Outcome outcome = RunLauncher(platform, "");
        EXPECT_EQ(outcome.exitCode, c.launcherExitCode);
        // The line appears for every code in the table, so also for the two that ask for a
        // restart, after which the launcher still goes on and ends with 0.
        EXPECT_EQ(outcome.output, "\"" + file + "\" exited with code " + std::to_string(c.exitCode) + "\n");
        EXPECT_EQ(platform.runs.size(), c.runs);
        if (c.launcherExitCode != 0) {
            // Nothing installed; the per-run folder stays with the program that failed.
            EXPECT_FALSE(StartedAnInstaller(platform));
            EXPECT_EQ(platform.folders.count("/t/uuid1/"), 1u);
            EXPECT_EQ(platform.executableFiles.count(file), 1u);
            EXPECT_EQ(platform.files.count(Package), 0u);
        }
    }
}

// The error number is normally the exit code as well; the negative ResultFail becomes 1. A failing
// uuid is reported with the text for the folder that could not be made, and a failing IsWow64 ends
// the run without any text.
TEST(CBootwellTest, AFailingStepPrintsItsTextAndInstallsNothing) {
    const struct {
        Step step;
        int error;
        const char* output;
        int exitCode;
        // Zero in the RunAndWait row too: the fake does not record a program that could not be
        // started.
        std::size_t runs;
        // Only the RunAndWait row leaves a file, the redistributable that was extracted but could
        // not be started.
        std::size_t filesLeft;
    } cases[] = {
        {Step::IsWow64, 5, "", 5, 0, 0},
        {Step::TemporaryFolder, 3, "GetTempPath failed (3)\n", 3, 0, 0},
        {Step::NewUuidText, 31, "CreateDirectory failed (31)\n", 31, 0, 0},
        {Step::CreateFolder, 5, "CreateDirectory failed (5)\n", 5, 0, 0},
        {Step::CreateNewFile, 183, "CreateFile failed (183)\n", 183, 0, 0},
        // A file cut short is removed.
        {Step::WriteFile, 31, "WriteFile failed (31)\n", 31, 0, 0},
        {Step::CloseFile, 5, "CloseHandle failed (5)\n", 5, 0, 0},
        {Step::RunAndWait, 2, "ShellExecuteEx failed (2)\n", 2, 0, 1},
        // The package's folder is looked at before anything runs.
        {Step::CommonDataFolder, WindowsErrors::ResultFail, "SHGetFolderPath failed (-2147467259)\n", 1, 0,
         0},
        {Step::CreateFolderChain, 5, "SHCreateDirectoryEx failed (5)\n", 5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        FakeLauncherPlatform platform;
        // Given without a count, the failure repeats: the CreateFolder row depends on it, since
        // the launcher would otherwise succeed with a new uuid.
        platform.failures[c.step] = {c.error};
        const Outcome outcome = RunLauncher(platform, "-quiet");
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(platform.runs.size(), c.runs);
        EXPECT_FALSE(StartedAnInstaller(platform));
        EXPECT_EQ(platform.files.size(), c.filesLeft);
    }
}

// CreateFolderChain reports an existing folder as an error, but the launcher has to accept this
// one, or a second install on the same machine would stop here. Error 5 from the same step ends
// the run in the table above.
TEST(CBootwellTest, PackageFolderThatExistsAlreadyIsUsed) {
    FakeLauncherPlatform platform;
    platform.failures[Step::CreateFolderChain] = {WindowsErrors::AlreadyExists};
    const Outcome outcome = RunLauncher(platform, "-quiet");
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output, "");
    EXPECT_TRUE(StartedAnInstaller(platform));
}

// A redistributable that is missing is skipped, while one that is present but empty ends the run.
// A missing or empty package always ends it, but only after the redistributables have run. The
// printed number tells the cases apart: 1814 when the type still has another resource or the
// resource is empty, 1813 when no resource of the type is left.
TEST(CBootwellTest, ResourcesThatAreMissingOrEmpty) {
    const std::vector<Started> redistributables = {Redistributable("vcredist_x86.exe", "/q"),
                                                   Redistributable("vcredist_x64.exe", "/q")};
    const struct {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*change)(FakeLauncherPlatform&);
        const char* output;
        int exitCode;
        std::vector<Started> runs;
    } cases[] = {
        {"no MSI64", [](FakeLauncherPlatform& p) { p.RemoveResource("MSI", "MSI64"); },
         "LocateResource failed (1814)\n", 255, redistributables},
        {"empty MSI64", [](FakeLauncherPlatform& p) { p.SetResource("MSI", "MSI64", ""); },
         "LocateResource failed (1814)\n", 255, redistributables},
        // An empty redistributable is there, so it must run, and it cannot.
        {"empty 32-bit redistributable",
         [](FakeLauncherPlatform& p) { p.SetResource("EXE", "VC2005_REDIST_32", ""); },
         "LocateResource failed (1814)\n",
         255,
         {}},
        {"empty 64-bit redistributable",
         [](FakeLauncherPlatform& p) { p.SetResource("EXE", "VC2005_REDIST_64", ""); },
         "LocateResource failed (1814)\n",
         255,
         {redistributables[0]}},
        {"no packages",
         [](FakeLauncherPlatform& p) {
             // With both packages gone the type MSI itself is missing, which gives 1813 instead of
             // 1814.
             p.RemoveResource("MSI", "MSI32");
             p.RemoveResource("MSI", "MSI64");
         },
         "LocateResource failed (1813)\n", 255, redistributables},
        {"no redistributables",
         [](FakeLauncherPlatform& p) {
             p.RemoveResource("EXE", "VC2005_REDIST_32");
             p.RemoveResource("EXE", "VC2005_REDIST_64");
         },
         "",
         0,
         {InstallerQuiet}},
        {"only the 64-bit redistributable",
         [](FakeLauncherPlatform& p) { p.RemoveResource("EXE", "VC2005_REDIST_32"); },
         "",
         0,
         {Redistributable("vcredist_x64.exe", "/q"), InstallerQuiet}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeLauncherPlatform platform;
        c.change(platform);
        const Outcome outcome = RunLauncher(platform, "-quiet");
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(platform.runs, c.runs);
    }
}

// The rows sit on both sides of the limit: after 15 failures the sixteenth try still succeeds,
// after 16 there is no further one, and 1000 shows that the number of tries does not grow with the
// failures.
TEST(CBootwellTest, PerRunFolderTakesANewUuidAfterAFailureAndGivesUpAfterSixteen) {
    const struct {
        int failures;
        int attempts;
        int exitCode;
        const char* output;
    } cases[] = {
        {3, 4, 0, ""},
        {15, 16, 0, ""},
        {16, 16, 5, "CreateDirectory failed (5)\n"},
        {1000, 16, 5, "CreateDirectory failed (5)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failures);
        FakeLauncherPlatform platform;
        // The second value limits the failure to that many calls; later calls of the step succeed.
        platform.failures[Step::CreateFolder] = {5, c.failures};
        const Outcome outcome = RunLauncher(platform, "");
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        EXPECT_EQ(outcome.output, c.output);
        EXPECT_EQ(platform.foldersTried, c.attempts);
        // Equal to the number of folders tried, so each try used a uuid of its own.
        EXPECT_EQ(platform.uuidsMade, c.attempts);
        if (c.exitCode == 0) {
            // The uuids are numbered in the order they are made, so after 3 failures the first
            // program starts from /t/uuid4/.
            EXPECT_EQ(platform.runs.front(), Redistributable("vcredist_x86.exe", "/passive", c.attempts));
        } else {
            EXPECT_TRUE(platform.runs.empty());
        }
    }
}

// A process can report only the low eight bits of its exit code, so 1603 would arrive as 67 and
// 256 as 0, which reads as success. The launcher therefore reports codes above 255 as 255 and
// negative ones as 1; the printed line keeps the real number.
TEST(CBootwellTest, InstallerResultBecomesTheExitCode) {
    const struct {
        int installerExitCode;
        int exitCode;
        const char* output;
    } cases[] = {
        {1, 1, "\"msiexec\" exited with code 1\n"},
        {1603, 255, "\"msiexec\" exited with code 1603\n"},
        {255, 255, "\"msiexec\" exited with code 255\n"},
        {-1, 1, "\"msiexec\" exited with code -1\n"}, // the wait failed
    };
    for (const auto& c : cases) {
        FakeLauncherPlatform platform;
        platform.exitCodes["msiexec"] = c.installerExitCode;
        // With -quiet the package goes through msiexec, the name under which the exit code was set
        // above.
        const Outcome outcome = RunLauncher(platform, "-quiet");
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.installerExitCode;
        EXPECT_EQ(outcome.output, c.output);
        // The package was handed over; the per-run folder goes all the same.
        EXPECT_EQ(platform.folders.count("/t/uuid1/"), 0u);
    }
}

// Three products are listed and two are registered, so {P2} must not lead to a start.
TEST(CBootwellTest, UninstallsListedProductsThatAreRegistered) {
    FakeLauncherPlatform platform;
    const std::string uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    platform.registryKeys = {uninstall + "{P1}", uninstall + "{P3}"};
    const Outcome outcome = RunLauncher(platform, "-quiet", {}, {"{P1}", "{P2}", "{P3}"});
    EXPECT_EQ(outcome.exitCode, 0);
    // Two redistributables, two uninstalls and the installer. The indices below show that the
    // earlier products go after the redistributables and before the new package.
    ASSERT_EQ(platform.runs.size(), 5u);
    EXPECT_EQ(platform.runs[2], (Started{"msiexec", {"/passive", "/X", "{P1}"}}));
    EXPECT_EQ(platform.runs[3], (Started{"msiexec", {"/passive", "/X", "{P3}"}}));
    EXPECT_EQ(platform.registryViews, (std::vector<bool>{true, true}));
    // Each key opened during the lookup has been closed again.
    EXPECT_EQ(platform.registryKeysOpen, 0);
}

// Calls the step directly, because its count of failures is not visible in the outcome of a whole
// run. A product counts as failed both when msiexec returns an error and when it cannot be
// started.
TEST(CBootwellTest, UninstallCountsProductsThatFailed) {
    const struct {
        Step step;
        int exitCode;
        int failures;
    } cases[] = {{Step::IsWow64, 0, 0}, {Step::IsWow64, 1603, 2}, {Step::RunAndWait, 0, 2}};
    for (const auto& c : cases) {
        FakeLauncherPlatform platform;
        platform.registryKeys = {"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{A}",
                                 "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{B}"};
        // With IsWow64 failing, the products are still found and uninstalled: the first row counts
        // no failure, and the second counts two only because of msiexec's code.
        platform.failures[c.step] = {2};
        platform.exitCodes["msiexec"] = c.exitCode;
        Launcher::CBootwell bootwell(platform, "", {}, {"{A}", "{B}"});
        // The text is captured only to keep it out of the test's output.
        testing::internal::CaptureStdout();
        // Both products are counted, so a failure at the first does not keep the second from being
        // tried.
        EXPECT_EQ(bootwell.UninstallEarlierProducts(), c.failures);
        testing::internal::GetCapturedStdout();
    }
}

// The comparison minds capitals: "Helper.exe" is left alone, and the two processes named
// "helper.exe" are ended in the order in which they are listed.
TEST(CBootwellTest, TerminatesProcessesByTheirExactProgramName) {
    FakeLauncherPlatform platform;
    platform.processes = {{11, "helper.exe"}, {12, "other.exe"}, {13, "helper.exe"}, {14, "Helper.exe"}};
    Launcher::CBootwell bootwell(platform, "", {"helper.exe"}, {});
    EXPECT_EQ(bootwell.TerminateListedProcesses(), 2);
    EXPECT_EQ(platform.terminated, (std::vector<Launcher::ProcessId>{11, 13}));

    // The answer counts processes that were ended. A failure to end one, or to list them at all,
    // only lowers that count and is not reported in another way.
    platform.failures[Step::TerminateProcess] = {5};
    EXPECT_EQ(bootwell.TerminateListedProcesses(), 0);
    platform.failures[Step::ListProcesses] = {5};
    EXPECT_EQ(bootwell.TerminateListedProcesses(), 0);
}

TEST(RegistryKeyTest, OpensOnceAndClosesWhenItGoes) {
    FakeLauncherPlatform platform;
    platform.registryKeys = {"Software\\Tandrel"};
    {
        // The inner block ends the key's life before the count is read again; the destructor does
        // the closing.
        Launcher::RegistryKey key(platform, 2, "Software\\Tandrel", true);
        EXPECT_EQ(key.Open(), WindowsErrors::ResultOk);
        // A second Open on an open key answers ResultFalse and opens nothing, so the count below
        // stays at 1 and one close is enough.
        EXPECT_EQ(key.Open(), WindowsErrors::ResultFalse);
        EXPECT_EQ(platform.registryKeysOpen, 1);
    }
    EXPECT_EQ(platform.registryKeysOpen, 0);
    // An unregistered path and, below, the values 4 and -1 as second argument all answer
    // ResultFail. The keys are temporaries that are destroyed at the end of each statement, after
    // Open has failed.
    EXPECT_EQ(Launcher::RegistryKey(platform, 2, "Software\\Other", false).Open(), WindowsErrors::ResultFail);
    EXPECT_EQ(Launcher::RegistryKey(platform, 4, "Software\\Tandrel", false).Open(),
              WindowsErrors::ResultFail);
    EXPECT_EQ(Launcher::RegistryKey(platform, -1, "Software\\Tandrel", false).Open(),
              WindowsErrors::ResultFail);
    // Destroying a key that was never opened must not close anything, or the count would fall
    // below zero.
    EXPECT_EQ(platform.registryKeysOpen, 0);
}

} // namespace
