#include "fuzz/SkinDocumentFuzz.h"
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
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // The fuzzer feeds every input to both modes of the reader.
    EXPECT_EQ(FuzzStringTableDocument(data, bytes.size()), 0);
    EXPECT_EQ(FuzzSkinDocument(data, bytes.size()), 0);
}

// The inputs that once failed, and hand-made hard cases.
TEST(CorpusReplayTest, RegressionInputs) {
    for (const char* folder : {OV_FUZZ_CORPUS "/string-tables", OV_FUZZ_CORPUS "/skins"}) {
        const std::vector<std::filesystem::path> files = FilesOf(folder);
        EXPECT_FALSE(files.empty()) << folder;
        for (const auto& file : files)
            Replay(file);
    }
}

// The fuzzer's seeds: the program's documents in every form it reads (the skin, and the string tables in both
// encodings).
TEST(CorpusReplayTest, Seeds) {
    const struct {
        const char* folder;
        size_t documents;
    } folders[] = {{OV_PANEL_SOURCE_FOLDER, 3}, {OV_PANEL_DOCUMENT_FOLDER, 2}};
    for (const auto& f : folders) {
        const std::vector<std::filesystem::path> files = FilesOf(f.folder, ".xml");
        EXPECT_EQ(files.size(), f.documents) << f.folder;
        for (const auto& file : files)
            Replay(file);
    }
}

} // namespace
} // namespace OV
