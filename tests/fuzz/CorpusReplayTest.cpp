#include "fuzz/StringTableDocumentFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace OV {
namespace {

std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& folder,
                                           const std::string& extension = "") {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
            files.push_back(entry.path());
    }
    return files;
}

void Replay(const std::filesystem::path& file) {
    SCOPED_TRACE(file.string());
    std::ifstream stream(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(FuzzStringTableDocument(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
}

// The inputs that once failed, and hand-made hard cases.
TEST(CorpusReplayTest, StringTableRegressionInputs) {
    const std::vector<std::filesystem::path> files = FilesOf(OV_FUZZ_CORPUS "/string-tables");
    EXPECT_FALSE(files.empty());
    for (const auto& file : files)
        Replay(file);
}

// The fuzzer's seeds: the program's documents in both encodings.
TEST(CorpusReplayTest, StringTableSeeds) {
    for (const char* folder : {OV_PANEL_SOURCE_FOLDER, OV_PANEL_DOCUMENT_FOLDER}) {
        const std::vector<std::filesystem::path> files = FilesOf(folder, ".xml");
        EXPECT_EQ(files.size(), 2u) << folder;
        for (const auto& file : files)
            Replay(file);
    }
}

} // namespace
} // namespace OV
