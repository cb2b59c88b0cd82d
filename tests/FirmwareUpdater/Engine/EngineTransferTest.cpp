#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "OVFramework/Threads/TrafficLight.h"
#include "tests/FirmwareUpdater/Engine/KeyboardEngineFixture.h"
#include "tests/Support/CapturedMessages.h"

#include "FirmwareUpdater/Engine/FirmwareImage.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <thread>

namespace OV::Testing {
namespace {

using namespace std::chrono_literals;
using Bytes = Simulator::SimulatedKeyboard::Bytes;
using Messages = std::vector<Bytes>;

constexpr uint32_t kTransferDeadline = 30000;

// Two blocks, payloads 00..13 and A0..B4: chunks of 11, 11, then 11, 11 and 1 bytes.
const std::string kTwoBlocks =
    "0014000102030405060708090A0B0C0D0E0F101112130015A0A1A2A3A4A5A6A7A8A9AAABACADAEAFB0B1B2B3B4";

// F0, the text, F7.
Bytes Chunk(const std::string& text) {
    Bytes message(text.size() + 2);
    message.front() = 0xF0;
    std::copy(text.begin(), text.end(), message.begin() + 1);
    message.back() = 0xF7;
    return message;
}

// The bytes of an image text.
Bytes Decoded(const std::string& text) {
    Bytes bytes;
    for (std::size_t index = 0; index + 1 < text.size(); index += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(index, 2), nullptr, 16)));
    return bytes;
}

// An image of `blocks` blocks of 20 bytes each.
std::string ManyBlocks(int blocks) {
    std::string text;
    for (int block = 0; block < blocks; ++block) {
        text += "0014";
        for (int index = 0; index < 20; ++index)
            text += "5A";
    }
    return text;
}

class EngineTransferTest : public KeyboardEngineTest {
protected:
    // Counts the keyboard's replies of one kind through a client of each MIDI service the engine makes.
    // Registered before the engine, the client is handed each message after the engine's handler, so a
    // reply counted here has been seen by the engine.
    void CountReplies(uint8_t code) {
        onNewService = [this, code](const RCPtr<LMidiComm>& service) {
            m_clients.push_back(
                LCapturedMessages::Create(service, [this, code](LCapturedMessages& self, const auto&) {
                    const auto message = self.NextBytes();
                    if (message && *message == Bytes{0xF0, code, 0xF7}) {
                        std::lock_guard lock(m_mutex);
                        ++m_replies;
                        m_counted.notify_all();
                    }
                }));
        };
    }

    // Holds the Done of that long message (counted from 0 when the update starts) until the engine has
    // seen that many replies of the counted kind.
    void HoldDoneUntilReplies(unsigned done, int replies) {
        gated.SetGate([this, done, replies](unsigned number) {
            std::unique_lock lock(m_mutex);
            if (number == done) {
                EXPECT_TRUE(m_counted.wait_for(lock, 10s, [&] { return m_replies >= replies; }));
            }
        });
    }

    // Only the waits from that image chunk's send on are short (every wait with kEveryWait, none with
    // kNoWait): a wait meant to run out may be short, but a busy machine would also run out a short wait that
    // a good reply ends.
    static constexpr int kEveryWait = -1;
    static constexpr int kNoWait = 1000;
    void ShortWaitsFrom(int chunk) {
        if (chunk == kEveryWait)
            engine->SetTimings(ShortWaits());
        else if (chunk != kNoWait)
            engine->SetTimingsFromChunk(static_cast<unsigned>(chunk), ShortWaits());
    }

    // The keyboard in update mode found, the image set: state 7.
    void ReadyToUpdate(const ImageFile& image, Simulator::KeyboardSettings settings = {}) {
        settings.mode = Mode::Update;
        if (settings.expectedImage.empty())
            settings.expectedImage = Decoded(image.Text());
        StartKeyboard(std::move(settings));
        MakeEngine();
        ScanWithImage(image);
        ASSERT_EQ(engine->GetDeviceState(), Engine::ReadyToUpdate);
    }

    // The keyboard received the image equal and whole, nothing of the protocol was broken, and once it has
    // restarted it runs the new firmware.
    void ExpectInstalled(const Bytes& image) {
        ASSERT_TRUE(keyboard->WaitForMode(Mode::Normal, 10s));
        const Simulator::KeyboardRecord record = keyboard->Record();
        EXPECT_TRUE(record.installed) << record.Line();
        EXPECT_EQ(record.image, image);
        EXPECT_EQ(record.violations, std::vector<std::string>{});
    }

    // Starts the update and answers everything posted up to its completion.
    Entries RunUpdate(const char* completion) {
        EXPECT_EQ(engine->StartUpdate(), S_OK);
        EXPECT_EQ(engine->WaitForUpdateEnd(kTransferDeadline), S_OK);
        return log->TakeUntil(completion);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_counted;
    int m_replies = 0;
    std::vector<RCPtr<LCapturedMessages>> m_clients;
};

TEST_F(EngineTransferTest, ABlockOfOneByteGoesOutAsOneChunk) {
    const ImageFile image("000141");
    ReadyToUpdate(image);

    EXPECT_EQ(RunUpdate("DONE true"), (Entries{"DEV 8<-7", "PROGRESS 0 1 -1 true false", "DONE true"}));
    EXPECT_EQ(engine->GetDeviceState(), Engine::Updating);
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::UpdateSent);
    EXPECT_EQ(keyboard->Received(),
              (Messages{kEnterUpdateMode, {0xF0, 0x30, 0x30, 0x30, 0x31, 0x34, 0x31, 0xF7}}));
    ExpectInstalled(Bytes{0x00, 0x01, 0x41});
}

TEST_F(EngineTransferTest, BlocksGoOutInChunksOfElevenBytesAsUpperCaseText) {
    const ImageFile image(kTwoBlocks);
    ReadyToUpdate(image);

    EXPECT_EQ(RunUpdate("DONE true"), (Entries{"DEV 8<-7", "PROGRESS 0 0.488889 -1 true false",
                                               "PROGRESS 0 1 -1 true false", "DONE true"}));
    EXPECT_EQ(keyboard->Received(),
              (Messages{kEnterUpdateMode, Chunk("0014000102030405060708"), Chunk("090A0B0C0D0E0F10111213"),
                        Chunk("0015A0A1A2A3A4A5A6A7A8"), Chunk("A9AAABACADAEAFB0B1B2B3"), Chunk("B4")}));
    ExpectInstalled(Decoded(kTwoBlocks));
}

TEST_F(EngineTransferTest, EveryWayAnUpdateFailsEndsInItsStateWithOneCompletion) {
    using Settings = Simulator::KeyboardSettings;
    const auto with = [](auto change) {
        Settings settings;
        change(settings);
        return settings;
    };
    const Messages firstBlock{kEnterUpdateMode, Chunk("0014000102030405060708"),
                              Chunk("090A0B0C0D0E0F10111213")};
    enum Before { Nothing, Unplug, RemoveFile };
    const struct Row {
        const char* what;
        std::string image;
        Settings settings;
        Before before;
        Engine::DeviceState state;
        Engine::UpdateResult result;
        int32_t reason; // in state 4
        std::optional<Messages> received;
        int shortFrom = kEveryWait; // the chunk from whose send on the waits are short
    } rows[] = {
        {"ports gone", kTwoBlocks, {}, Unplug, Engine::CannotUpdate, Engine::UpdateFailed, 0, std::nullopt},
        {"file gone", kTwoBlocks, {}, RemoveFile, Engine::CannotUpdate, Engine::UpdateFailed, 0, Messages{}},
        {"odd length", "00014", {}, Nothing, Engine::CannotUpdate, Engine::UpdateFailed, 0, Messages{}},
        {"no digit", "0G0141", {}, Nothing, Engine::CannotUpdate, Engine::UpdateFailed, 0, Messages{}},
        {"block past the end",
         "0005AABB",
         {},
         Nothing,
         Engine::CannotUpdate,
         Engine::UpdateFailed,
         0,
         Messages{}},
        {"stray byte", "000141FF", {}, Nothing, Engine::CannotUpdate, Engine::UpdateFailed, 0, Messages{}},
        {"empty image", "", {}, Nothing, Engine::CannotUpdate, Engine::UpdateFailed, 0, Messages{}},
        {"announce not acknowledged", kTwoBlocks, with([](Settings& s) { s.faults.noAnnounceAck = true; }),
         Nothing, Engine::CannotUpdate, Engine::UpdateFailed, 0, Messages{kEnterUpdateMode}},
        {"block not acknowledged", kTwoBlocks, with([](Settings& s) { s.faults.noAckAfterBlock = 0; }),
         Nothing, Engine::CannotUpdate, Engine::UpdateFailed, 4, firstBlock, 0},
        {"malformed acknowledgement", kTwoBlocks, with([](Settings& s) { s.faults.malformedAck = true; }),
         Nothing, Engine::CannotUpdate, Engine::UpdateFailed, 0, Messages{kEnterUpdateMode}},
        {"gone after a middle block", kTwoBlocks, with([](Settings& s) { s.faults.vanishAfterBlock = 0; }),
         Nothing, Engine::CannotUpdate, Engine::UpdateFailed, 4, std::nullopt, 0},
        {"gone during the last block", kTwoBlocks, with([](Settings& s) { s.faults.vanishDuringBlock = 1; }),
         Nothing, Engine::CannotUpdate, Engine::UpdateFailed, 4, std::nullopt, 2},
        // The acknowledgement follows the abort: no wait runs out.
        {"abort after a middle block", kTwoBlocks, with([](Settings& s) { s.faults.abortAfterBlock = 0; }),
         Nothing, Engine::CannotUpdate, Engine::UpdateFailed, 4, firstBlock, kNoWait},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ImageFile existing("000141");
        ReadyToUpdate(existing, row.settings);
        ShortWaitsFrom(row.shortFrom);
        {
            std::ofstream(std::string(existing.Path().ToUTF8().GetBuffer()),
                          std::ios::binary | std::ios::trunc)
                << row.image;
        }
        if (row.before == Unplug)
            keyboard.reset();
        if (row.before == RemoveFile)
            existing.Remove();

        const Entries posted = RunUpdate("DONE false");
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back(), "DONE false");
        EXPECT_EQ(std::count(posted.begin(), posted.end(), "DONE false"), 1);
        EXPECT_EQ(engine->GetDeviceState(), row.state);
        EXPECT_EQ(engine->GetUpdateResult(true), row.result);
        if (row.state == Engine::CannotUpdate) {
            EXPECT_EQ(Reason(), row.reason);
        }
        if (row.received) {
            EXPECT_EQ(keyboard->Received(), *row.received);
        }
        if (keyboard) {
            EXPECT_FALSE(keyboard->Record().installed) << keyboard->Record().Line();
        }
    }
}

TEST_F(EngineTransferTest, AnAbortDuringTheLastBlockLeavesTheKeyboardReadyWithOneCompletion) {
    const ImageFile image(kTwoBlocks);
    Simulator::KeyboardSettings settings;
    settings.faults.abortDuringBlock = 1;
    CountReplies(KeyboardMessages::kDeviceAbort);
    ReadyToUpdate(image, settings);
    // The last chunk's send (after the announce and four chunks) ends once the engine has seen the abort.
    HoldDoneUntilReplies(5, 1);

    const Entries posted = RunUpdate("DONE false");
    EXPECT_EQ(posted, (Entries{"DEV 8<-7", "PROGRESS 0 0.488889 -1 true false", "PROGRESS 0 1 -1 true false",
                               "DEV 7<-8", "DONE false"}));
    EXPECT_EQ(engine->GetDeviceState(), Engine::ReadyToUpdate);
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::UpdateAborted);
    EXPECT_EQ(keyboard->Received().size(), 6u);
}

// Whoever sees the state an update ended in sees its result too.
TEST_F(EngineTransferTest, TheResultIsStoredBeforeTheStateItEndsIn) {
    using Settings = Simulator::KeyboardSettings;
    const struct Row {
        const char* what;
        void (*set)(Settings&);
        Engine::DeviceState state;
        Engine::UpdateResult result;
        int shortFrom; // the chunk from whose send on the waits are short
        // The last chunk's send ends once the engine has seen the keyboard's abort, which the engine does not
        // wait for after the last block: on a loaded machine it could come only after the check.
        bool abortInLastBlock;
    } rows[] = {
        {"block not acknowledged", [](Settings& s) { s.faults.noAckAfterBlock = 0; }, Engine::CannotUpdate,
         Engine::UpdateFailed, 0, false},
        {"abort during the last block", [](Settings& s) { s.faults.abortDuringBlock = 1; },
         Engine::ReadyToUpdate, Engine::UpdateAborted, kNoWait, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ImageFile image(kTwoBlocks);
        Settings settings;
        row.set(settings);
        if (row.abortInLastBlock)
            CountReplies(KeyboardMessages::kDeviceAbort);
        ReadyToUpdate(image, settings);
        ShortWaitsFrom(row.shortFrom);
        if (row.abortInLastBlock)
            HoldDoneUntilReplies(5, 1);
        std::atomic<int> resultAtState{-1};
        engine->onStateSet = [&](Engine::DeviceState state) {
            if (state == row.state)
                resultAtState = engine->GetUpdateResult(false);
        };
        RunUpdate("DONE false");
        engine->onStateSet = nullptr;
        EXPECT_EQ(engine->GetDeviceState(), row.state);
        EXPECT_EQ(resultAtState.load(), row.result);
    }
}

// A keyboard in normal mode goes into its update mode only for an image it can take: anything else leaves it
// running its firmware, and says why.
TEST_F(EngineTransferTest, AnImageThatCannotBeSentLeavesTheKeyboardInNormalMode) {
    const std::string sparse = "/tmp/flashwell-engine-" + std::to_string(::getpid()) + "-sparse.led";
    const std::string fifo = "/tmp/flashwell-engine-" + std::to_string(::getpid()) + "-fifo.led";
    const struct Row {
        const char* what;
        std::function<std::string(const ImageFile&)> path; // the image's path, made for the row
    } rows[] = {
        {"one bad character",
         [](const ImageFile& f) {
             return std::string(f.Path().ToUTF8().GetBuffer());
         }},
        {"a FIFO",
         [&](const ImageFile&) {
             ::mkfifo(fifo.c_str(), 0600);
             return fifo;
         }},
        {"4 GiB and a whole image at its start",
         [&](const ImageFile&) {
             std::ofstream(sparse, std::ios::binary) << "000141";
             std::filesystem::resize_file(sparse, (uint64_t{4} << 30) + 4);
             return sparse;
         }},
        {"longer than any image",
         [&](const ImageFile&) {
             std::ofstream(sparse, std::ios::binary | std::ios::trunc) << "000141";
             std::filesystem::resize_file(sparse, FirmwareImage::kMaxTextBytes + 2);
             return sparse;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ImageFile bad("0001G1");
        StartKeyboard();
        MakeEngine();
        const std::string path = row.path(bad);
        // Refused as the image already, and again before anything reaches the keyboard.
        ASSERT_EQ(engine->SetFirmwareFileFixedVersion(WString(path.c_str())), E_FAIL);
        ASSERT_EQ(engine->GetFirmwareFileState(), Engine::FileInvalid);
        engine->ScanForDevices();
        ASSERT_EQ(engine->GetDeviceState(), Engine::NormalMode);
        log->Take();

        EXPECT_EQ(engine->EnterUpdateMode(), E_FAIL);
        EXPECT_EQ(log->Take(), Entries{"DEV 4<-5"});
        EXPECT_EQ(Reason(), Engine::FileAccessFailure);
        EXPECT_EQ(keyboard->Mode(), Mode::Normal);
        const Messages received = keyboard->Received();
        EXPECT_EQ(std::count(received.begin(), received.end(), kEnterUpdateMode), 0);
        std::remove(path.c_str());
    }
}

TEST_F(EngineTransferTest, AnAcknowledgementBeforeTheBlocksLastChunkDoesNotCount) {
    const ImageFile image(kTwoBlocks);
    Simulator::KeyboardSettings settings;
    settings.faults.earlyAckInBlock = 0;
    CountReplies(KeyboardMessages::kBlockAcknowledged);
    ReadyToUpdate(image, settings);
    ShortWaitsFrom(0);
    // The first chunk's send ends only once the engine has seen the acknowledgement that followed it (the
    // announce's is the first).
    HoldDoneUntilReplies(1, 2);
    const Entries posted = RunUpdate("DONE false");
    gated.SetGate(nullptr);
    EXPECT_EQ(posted.back(), "DONE false");
    EXPECT_EQ(engine->GetDeviceState(), Engine::CannotUpdate);
    EXPECT_EQ(keyboard->Received(),
              (Messages{kEnterUpdateMode, Chunk("0014000102030405060708"), Chunk("090A0B0C0D0E0F10111213")}));
}

TEST_F(EngineTransferTest, AKeyboardGoneDuringTheLastBlockFailsTheUpdate) {
    const ImageFile image(kTwoBlocks);
    ReadyToUpdate(image);
    // The keyboard is unplugged while the send of the last block's first chunk ends.
    gated.SetGate([this](unsigned done) {
        if (done == 3)
            keyboard.reset();
    });

    const Entries posted = RunUpdate("DONE false");
    gated.SetGate(nullptr);
    EXPECT_EQ(posted, (Entries{"DEV 8<-7", "PROGRESS 0 0.488889 -1 true false", "DEV 4<-8", "DONE false"}));
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::UpdateFailed);
    EXPECT_EQ(Reason(), Engine::DeviceAccessFailure);
}

TEST_F(EngineTransferTest, AnEngineReleasedDuringATransferGoesWhenTheImageIsSent) {
    const std::string text = ManyBlocks(4);
    const ImageFile image(text);
    ReadyToUpdate(image);
    TrafficLight held;
    TrafficLight release;
    TrafficLight destroyed;
    std::thread::id destroyedOn;
    gated.SetGate([&](unsigned done) {
        if (done == 3) {
            held.Set();
            release.Wait(kTransferDeadline);
        }
    });
    engine->onDestroyed = [&] {
        destroyedOn = std::this_thread::get_id();
        destroyed.Set();
    };
    ASSERT_EQ(engine->StartUpdate(), S_OK);
    ASSERT_EQ(held.Wait(kTransferDeadline), WaitSignalled);
    engine = nullptr; // the worker's task is the last holder now
    EXPECT_EQ(destroyed.Wait(0), WaitTimedOut);

    release.Set();
    ASSERT_EQ(destroyed.Wait(kTransferDeadline), WaitSignalled);
    EXPECT_NE(destroyedOn, std::this_thread::get_id());
    const Entries posted = log->TakeUntil("DONE true");
    EXPECT_EQ(posted.back(), "DONE true");
    ExpectInstalled(Decoded(text));
}

TEST_F(EngineTransferTest, AKeyboardInNormalModeIsUpdatedAndFoundAgainWithTheNewVersion) {
    const ImageFile image(kTwoBlocks);
    Simulator::KeyboardSettings settings;
    settings.expectedImage = Decoded(kTwoBlocks);
    StartKeyboard(settings);
    MakeEngine();
    ScanWithImage(image);
    ASSERT_EQ(engine->GetDeviceState(), Engine::NormalMode);
    ASSERT_TRUE(engine->IsUpdateNeeded());

    ASSERT_EQ(engine->EnterUpdateMode(), 9);
    ASSERT_TRUE(keyboard->WaitForMode(Mode::Update, 10s));
    ASSERT_EQ(engine->RefreshSelectedDevice(), S_OK);
    EXPECT_EQ(log->Take(), (Entries{"DEV 6<-5", "DEV 7<-6"}));

    // While the image goes out, the keyboard is not looked at again.
    OVRESULT refreshDuringTransfer = S_OK;
    gated.SetGate([&](unsigned done) {
        if (done == 1)
            refreshDuringTransfer = engine->RefreshSelectedDevice();
    });
    EXPECT_EQ(RunUpdate("DONE true"), (Entries{"DEV 8<-7", "PROGRESS 0 0.488889 -1 true false",
                                               "PROGRESS 0 1 -1 true false", "DONE true"}));
    gated.SetGate(nullptr);
    EXPECT_EQ(refreshDuringTransfer, E_FAIL);
    EXPECT_EQ(engine->GetDeviceState(), Engine::Updating);

    // The window's rhythm: look again until the keyboard is back in normal mode.
    for (auto end = std::chrono::steady_clock::now() + 20s;
         engine->GetDeviceState() != Engine::NormalMode && std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(100ms))
        ASSERT_EQ(engine->RefreshSelectedDevice(), S_OK);
    EXPECT_EQ(engine->GetDeviceState(), Engine::NormalMode);
    // Whether a look came while the keyboard was away (state 4) is the machine's pace.
    const Entries found = log->Take();
    ASSERT_FALSE(found.empty());
    EXPECT_THAT(found.back(), testing::AnyOf("DEV 5<-4", "DEV 5<-8"));
    EXPECT_EQ(VersionText(), WString(u"1.0.0.6"));
    EXPECT_FALSE(engine->IsUpdateNeeded());
    const Simulator::KeyboardRecord record = keyboard->Record();
    EXPECT_TRUE(record.installed) << record.Line();
    EXPECT_EQ(record.image, Decoded(kTwoBlocks));
    EXPECT_EQ(record.violations, std::vector<std::string>{});
}

} // namespace
} // namespace OV::Testing
