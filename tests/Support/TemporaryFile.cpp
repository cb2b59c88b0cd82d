/*
 * Writes a file whose name starts with the process id, as in "4321-name", and removes it on
 * destruction.
 */
#include "tests/Support/TemporaryFile.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace TestSupport {

TemporaryFile::TemporaryFile(const std::string& name, const std::string& text)
    : m_path(std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name)) {
    std::ofstream(m_path, std::ios::binary) << text;
}

TemporaryFile::~TemporaryFile() {
    // Taking an error code keeps remove from throwing in the destructor.
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

} // namespace TestSupport
