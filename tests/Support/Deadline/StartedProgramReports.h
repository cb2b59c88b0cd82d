#pragma once

#include <string>

namespace TestSupport {

// A program that a test starts (`flashwell`, `bootwell`, the settings helper, the test program itself again)
// ends with 1 at a sanitizer's finding, which is also a normal exit code of `flashwell`, and its report goes
// to whatever standard error the test gave it, or none. The sanitizers' options in the environment send the
// reports of every started program to files of a folder of this test program instead, which it reads after
// each case, and give the program an exit code of their own, which no test expects.
// UndefinedBehaviorSanitizer beside AddressSanitizer keeps its reports on standard error whatever the options
// say: its finding is seen by the exit code, or where the test reads the program's standard error
// (SanitizerReports.h).

// The exit code of a started program that a sanitizer ends, or whose leaks or races it found; no program of
// the project ends with it.
inline constexpr int kStartedProgramFindingExitCode = 86;

// Whether a test started this program, which then keeps the folder that the test named: its own reports go
// there, where the test reads them, and so do those of the programs that it starts. The main asks first.
bool ReportsToTheStartingTest();

// Makes the folder and names it in the sanitizers' options of the environment that started programs inherit.
// The main calls it before any test runs.
void CollectStartedProgramReports();

// The reports that started programs wrote since the last call, whole, taken out of the folder; empty when
// none.
std::string TakeStartedProgramReports();

// Removes the folder that this program made. The main calls it at its end, and so does an end before it.
void EndStartedProgramReports();

} // namespace TestSupport
