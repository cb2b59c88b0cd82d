#include "OVFramework/Renderer/FontRenderer/FontNameTable.h"
#include "fuzz/FontNameSeeds.h"
#include "fuzz/FontNameTableFuzz.h"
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

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

void Replay(const std::filesystem::path& file) {
    SCOPED_TRACE(file.string());
    const std::string bytes = Bytes(file);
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

// The name-table fuzzer's seeds name their faces; its regression inputs, cut or lying files, are read safely.
TEST(CorpusReplayTest, FontNameTables) {
    for (const auto& [name, bytes] : FontNameSeeds()) {
        SCOPED_TRACE(name);
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        EXPECT_FALSE(ReadFontNames(std::span<const uint8_t>(data, bytes.size())).empty());
        EXPECT_EQ(FuzzFontNameTable(data, bytes.size()), 0);
    }
    const std::vector<std::filesystem::path> files = FilesOf(OV_FUZZ_CORPUS "/font-names");
    EXPECT_FALSE(files.empty());
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        const std::string bytes = Bytes(file);
        EXPECT_EQ(FuzzFontNameTable(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    }
}

} // namespace
} // namespace OV
