#pragma once

#include <gtest/gtest.h>

namespace TestSupport {

// The exit code of a test program whose run returned `result`: that of a failed run as it is, 77 when every
// case of its filter skipped or is disabled and none failed. Adds the skipped cases to a file of the process
// in the folder that the environment variable OV_SKIPPED_CASES names, where the test command lists them at
// its end; a program that cannot note them fails.
int EndOfRun(int result, const testing::UnitTest& run);

} // namespace TestSupport
