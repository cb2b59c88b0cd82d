// A 64 KiB image sent by the update engine to the simulated KD25 answering at once, timed against the pacing
// floor: every chunk waits at least 2 ms after the one before, so nothing can be faster than chunks x 2 ms. A
// bare pacing loop of as many gaps, run before and after the transfer, is what the same machine makes of the
// floor at the time: the program's cost is its ratio to that loop.
#include "FirmwareUpdater/Engine/ChunkPacer.h"
#include "FirmwareUpdater/Engine/UpdateEngine.h"
#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "OVFramework/Midi/MidiComm.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "Platform/Midi/SimulatedDriver.h"
#include "Simulator/SimulatedKeyboard.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr std::size_t kImageBytes = 64 * 1024;
constexpr std::size_t kPayloadBytes = 256;

// Blocks of 256 payload bytes and a shorter last one, kImageBytes in all; answers the number of chunks.
std::size_t WriteImage(const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    std::size_t chunks = 0;
    char digits[3];
    for (std::size_t written = 0; written < kImageBytes;) {
        const std::size_t payload = std::min(kPayloadBytes, kImageBytes - written - 2);
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(payload >> 8));
        file << digits;
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>(payload & 0xFF));
        file << digits;
        for (std::size_t index = 0; index < payload; ++index) {
            std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned>((written + index) & 0xFF));
            file << digits;
        }
        written += payload + 2;
        chunks += (payload + 2 + KeyboardMessages::kChunkBytes - 1) / KeyboardMessages::kChunkBytes;
    }
    return chunks;
}

// The times threads of this process gave up the processor to wait: each hand-off from one thread to another,
// and each sleep of the pacer, is one.
long VoluntarySwitches() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// Seconds that the engine's pacer takes for the gaps alone.
double BarePacingLoop(std::size_t chunks) {
    ChunkPacer pacer{KeyboardMessages::kChunkGap};
    const auto start = std::chrono::steady_clock::now();
    pacer.StartGap();
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        pacer.WaitForGap();
        pacer.StartGap();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TransferImage(benchmark::State& state) {
    const std::string path = "/tmp/flashwell-bench-" + std::to_string(::getpid()) + ".led";
    const std::size_t chunks = WriteImage(path);
    Platform::Midi::SimulatedDriver driver;
    double seconds = 0;
    double loopSeconds = 0;
    long switches = 0;
    for (auto _ : state) {
        const double loopBefore = BarePacingLoop(chunks);
        Simulator::KeyboardSettings settings;
        settings.mode = Simulator::KeyboardMode::Update;
        settings.timings.replyDelay = std::chrono::milliseconds(0);
        settings.expectedBytes = kImageBytes;
        Simulator::SimulatedKeyboard keyboard(driver, settings);
        OV::RCPtr<LUpdateEngine> engine = LUpdateEngine::Create(
            [&driver] { return OV::RCPtr<OV::LMidiCommInterface>(OV::LMidiComm::Create(driver)); },
            LUpdateEngine::Timings{});
        engine->Initialize(OV::WString(u"flashwell"));
        OV::Array<LUpdateEngineInterface::DeviceDefinition> definitions;
        definitions.Add({u"KD25", u"KDSeries Updater", u"KD25", u"KDSeries Updater"});
        engine->SetDeviceDefinitions(definitions);
        engine->SetFirmwareFileFixedVersion(OV::WString(path.c_str()));
        engine->ScanForDevices();

        const long switchesBefore = VoluntarySwitches();
        const auto start = std::chrono::steady_clock::now();
        engine->StartUpdate();
        engine->WaitForUpdateEnd(600000);
        const double taken = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        switches += VoluntarySwitches() - switchesBefore;
        state.SetIterationTime(taken);
        seconds += taken;
        if (engine->GetUpdateResult(false) != LUpdateEngineInterface::UpdateSent ||
            keyboard.Image().size() != kImageBytes)
            state.SkipWithError("the image did not go out whole");
        if (!keyboard.Violations().empty())
            state.SkipWithError(("the keyboard saw a violation: " + keyboard.Violations().front()).c_str());
        engine = nullptr;
        loopSeconds += (loopBefore + BarePacingLoop(chunks)) / 2;
    }
    std::remove(path.c_str());
    const double floor =
        static_cast<double>(chunks) * std::chrono::duration<double>(KeyboardMessages::kChunkGap).count();
    state.counters["chunks"] = static_cast<double>(chunks);
    state.counters["floor_s"] = floor;
    const double ratio = seconds / static_cast<double>(state.iterations()) / floor;
    state.counters["ratio_to_floor"] = ratio;
    state.counters["over_floor_%"] = (ratio - 1) * 100;
    const double loop = loopSeconds / static_cast<double>(state.iterations());
    state.counters["loop_s"] = loop;
    // The bare loop's pacer sleeps once a chunk.
    state.counters["waits_per_chunk"] =
        static_cast<double>(switches) / static_cast<double>(state.iterations()) / static_cast<double>(chunks);
    // The goal: the program within 2 % of the bare loop, a ratio of 1.02 or less.
    state.counters["ratio_to_loop"] = seconds / static_cast<double>(state.iterations()) / loop;
}

} // namespace

BENCHMARK(TransferImage)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
