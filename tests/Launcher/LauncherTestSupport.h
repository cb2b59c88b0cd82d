#pragma once

#include <optional>
#include <string>

#include <sys/types.h>

namespace LauncherTest {

// A folder of the test's own under the test temporary folder, removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& content, mode_t mode = 0644);

// Waits for a child for at most the given seconds; false (the child is killed and reaped) when it did not
// end.
bool WaitForChild(pid_t child, int& status, int seconds);

} // namespace LauncherTest
