#pragma once

#include <string>

namespace TestSupport {

// A file of the given text in the temporary folder, named for this process so that tests running at once
// do not share it; gone with the object.
class TemporaryFile {
public:
    TemporaryFile(const std::string& name, const std::string& text);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace TestSupport
