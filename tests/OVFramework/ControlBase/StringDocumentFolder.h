#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace OV {

// A temporary folder of documents written by a test, removed with it.
class StringDocumentFolder {
public:
    StringDocumentFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ov-documents-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        m_path = pattern;
    }
    StringDocumentFolder(const StringDocumentFolder&) = delete;
    StringDocumentFolder& operator=(const StringDocumentFolder&) = delete;
    ~StringDocumentFolder() { std::filesystem::remove_all(m_path); }

    // The source of a new document holding bytes.
    WString Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(m_path / name, std::ios::binary) << bytes;
        return Source(name);
    }
    WString Source(const std::string& name) const { return WString((m_path / name).c_str()); }

private:
    std::filesystem::path m_path;
};

} // namespace OV
