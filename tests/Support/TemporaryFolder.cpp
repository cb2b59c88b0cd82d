/*
 * Makes a uniquely named folder that is deleted with its owner, and reads and writes whole files
 * for tests.
 */
#include "tests/Support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>

namespace TestSupport {

TemporaryFolder::TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "flashwell-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so `pattern` holds the real path only after this
    // call.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // A test may have taken the folder's own permissions away, and without them its entries could
    // not be listed or deleted.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string ReadFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Small texts stay in the stream's buffer until here; the destructor's flush would hide a
    // failed write.
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

void WriteProgramFile(const std::string& path, const std::string& text) {
    WriteFileText(path, text);
    std::filesystem::permissions(
        path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                  std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                  std::filesystem::perms::others_exec);
}

} // namespace TestSupport
