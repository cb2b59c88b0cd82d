// Opening a settings file of n array items and counting them, and making an array of n items: each linear in
// n.
#include "IniFileManager/IniFileManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// A folder of its own under the temporary folder, removed at the end.
class Folder {
public:
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "settings-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    std::string Settings() const { return m_path + "/Settings.ini"; }

private:
    std::string m_path;
};

// From 5,000 to 40,000 items, with the fit to a line reported.
void ItemCounts(benchmark::internal::Benchmark* benchmark) {
    benchmark->RangeMultiplier(2)
        ->Range(5000, 40000)
        ->Unit(benchmark::kMillisecond)
        ->Complexity(benchmark::oN);
}

void OpenAndCountArray(benchmark::State& state) {
    const auto items = static_cast<int32_t>(state.range(0));
    Folder folder;
    const std::string path = folder.Settings();
    int32_t handle = 0;
    if (OpenIniFile(path.c_str(), "1_0_0", "Flashwell", &handle) != IniFileManagerResult::kDone ||
        SetArrayCount(handle, "Device/Items", items) != IniFileManagerResult::kDone) {
        state.SkipWithError("the settings file cannot be made");
        return;
    }
    CloseIniFile(handle, 0);
    for (auto _ : state) {
        int32_t count = 0;
        OpenIniFile(path.c_str(), "1_0_0", "Flashwell", &handle);
        GetArrayCount(handle, "Device/Items", &count);
        CloseIniFile(handle, 0);
        if (count != items) {
            state.SkipWithError("the items were not all read");
            return;
        }
    }
    state.SetComplexityN(items);
}
BENCHMARK(OpenAndCountArray)->Apply(ItemCounts);

// Written through to the file, as every change is.
void SetArrayCountOfNewArray(benchmark::State& state) {
    const auto items = static_cast<int32_t>(state.range(0));
    Folder folder;
    const std::string path = folder.Settings();
    for (auto _ : state) {
        int32_t handle = 0;
        OpenIniFile(path.c_str(), "1_0_0", "Flashwell", &handle);
        const int32_t result = SetArrayCount(handle, "Device/Items", items);
        CloseIniFile(handle, 0);
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
        if (result != IniFileManagerResult::kDone) {
            state.SkipWithError("the array was not made");
            return;
        }
    }
    state.SetComplexityN(items);
}
BENCHMARK(SetArrayCountOfNewArray)->Apply(ItemCounts);

} // namespace
