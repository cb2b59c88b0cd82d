#pragma once

#include <sys/types.h>

namespace LauncherTest {

// Waits for a child for at most the given seconds; false (the child is killed and reaped) when it did not
// end.
bool WaitForChild(pid_t child, int& status, int seconds);

} // namespace LauncherTest
