#pragma once

// The numbers that the launcher prints and returns are the Windows system's, whatever the platform
// underneath.

namespace Launcher::WindowsErrors {

constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int NotEnoughMemory = 8;
constexpr int GenFailure = 31;
constexpr int DiskFull = 112;
constexpr int AlreadyExists = 183;
constexpr int ResourceTypeNotFound = 1813;
constexpr int ResourceNameNotFound = 1814;
constexpr int SuccessRebootInitiated = 1641;
constexpr int SuccessRebootRequired = 3010;

// Results of the registry and folder queries, which answer HRESULTs.
constexpr int ResultOk = 0;
constexpr int ResultFalse = 1;
constexpr int ResultFail = static_cast<int>(0x80004005u);

// The Windows error that stands for a POSIX errno value.
int FromErrno(int error);

} // namespace Launcher::WindowsErrors
