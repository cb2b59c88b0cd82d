/*
 * Drives LUpdateProcessor from its command line to the end of an update, against engines that
 * follow a script instead of a real keyboard. A test first sets the fixture's fields; the
 * processor then calls the factory, which builds an engine from them, and the engine's callbacks
 * report back through the fixture's counters. Since part of the script is copied when the engine
 * is made, those fields have to be set before Initialize or Reinitialize. Transfers run on a
 * worker thread, so a test whose transfer refers to its local variables waits for the transfer's
 * end before they go. A run is judged by three things: the result of Initialize, the state of the
 * engine made last, and the problem the processor reports for a silent run.
 */
#include "FirmwareUpdater/Engine/UpdateProcessor.h"
#include "FirmwareUpdater/Engine/StopSignals.h"
#include "OVFramework/System/ProgramFolder.h"
#include "OVFramework/Threads/Event.h"
#include "tests/FirmwareUpdater/Engine/EngineFixture.h"
#include "tests/FirmwareUpdater/Engine/RefusedImageFiles.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/Deadline/UnprivilegedRun.h"
#include "tests/Support/FailingAllocation/FailingAllocation.h"
#include "tests/Support/SignalThisProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace OV::Testing {
namespace {

using namespace std::chrono_literals;
using Engine = LUpdateEngineInterface;

// The length is passed along, so the copy holds the whole text and does not stop at a zero
// character; the tests compare and print this type instead of WString.
std::u16string Text(const WString& text) {
    return std::u16string(text.GetBuffer(), static_cast<size_t>(text.GetLength()));
}

// A processor whose every Initialize gets a new scripted engine with the keyboard, the version comparison and
// the keyboard's restart that the test describes. The waits for the keyboard are short.
class UpdateProcessorTest : public testing::Test {
protected:
    // The callbacks of the engines point into this fixture, so the processor and the last engine
    // are given up here, while the members they use still exist. The notification centre's
    // instance goes after both.
    ~UpdateProcessorTest() override {
        processor = nullptr;
        last = nullptr;
        LNotificationCenterManager::ReleaseInstance();
    }

    // The keyboards, the need for an update, the result of Initialize and the judge are copied
    // now: a later change of these fields reaches the next engine only. The callbacks read the
    // other fields through `this` when they are called, so a change of those also reaches an
    // engine that already exists.
    RCPtr<ScriptedEngine> NewEngine() {
        RCPtr<ScriptedEngine> engine = ScriptedEngine::Create();
        engine->connected = connected;
        engine->updateNeeded = updateNeeded;
        engine->initializeResult = initializeResult;
        engine->judge = judge;
        // The state changes even when the scripted result is a failure. A processor that went by
        // the state alone would then wait for a keyboard that was not switched.
        engine->enterUpdateMode = [this](ScriptedEngine& self) {
            ++enterUpdateModeCalls;
            self.SetDeviceState(Engine::EnteringUpdateMode);
            return enterUpdateModeResult;
        };
        engine->refresh = [this](ScriptedEngine& self) {
            // The state tells the two kinds of refresh apart: the wait for update mode before a
            // transfer, and the wait for the keyboard's return after it. Only the first kind is
            // counted in refreshCalls, so the tests can expect an exact number there.
            if (self.GetDeviceState() != Engine::EnteringUpdateMode) {
                // After a transfer: the keyboard restarts with what it installed.
                if (versionAfterUpdate) {
                    // The new version has to be in the list before the engine enumerates, or the
                    // scan would find the keyboard as it was. Without a version nothing changes
                    // and the refresh still succeeds: the processor can tell only from the state
                    // that the keyboard is not back.
                    self.connected = {
                        ScriptedEngine::Device(false, Engine::NoReason, S_OK, *versionAfterUpdate)};
                    self.EnumerateDevices();
                    self.SetDeviceState(Engine::NormalMode);
                }
                return S_OK;
            }
            // With the default of 2, the first refresh raises the count to 1 and changes nothing;
            // the second reaches 2 and makes the keyboard ready. The count belongs to the fixture
            // and runs on from one engine to the next unless the test resets it.
            if (++refreshCalls >= refreshesUntilRestarted)
                self.SetDeviceState(Engine::ReadyToUpdate);
            return S_OK;
        };
        // Counted before the script runs, so a transfer that fails or is aborted counts too.
        // Without a script the transfer succeeds at once: the comma sets the result and then
        // yields S_OK.
        engine->transfer = [this](ScriptedEngine& self) {
            ++transfers;
            return transfer ? transfer(self) : (self.SetUpdateResult(Engine::UpdateSent), S_OK);
        };
        ++enginesMade;
        // Kept so that a test can still question the engine after Initialize has returned; the
        // next engine takes its place.
        last = engine;
        return engine;
    }

    // With the existing image file unless the line names another.
    OVRESULT Initialize(const std::u16string& options) {
        const std::u16string file = u"-ABSOLUTE_FIRMWARE_FILE_PATH=" + Text(ExistingFile());
        return processor->Initialize(WString((u"flashwell " + file + u" " + options).c_str()));
    }

    // The transfer sends the whole image once `release` is set.
    void TransferUntil(const std::atomic<bool>& release) {
        // The flag is held by reference and has to outlive the transfer, so a test sets it and
        // waits for the update's end before it returns. The wait has a limit, which lets the
        // worker finish even when a test failed before it set the flag.
        transfer = [&release](ScriptedEngine& engine) {
            TestSupport::WaitUntil([&release] { return release.load(); }, std::chrono::seconds(10));
            engine.SetUpdateResult(Engine::UpdateSent);
            return S_OK;
        };
    }

    // Asks the engine made last, so Initialize must have run before.
    WString FirmwarePath() const {
        WString path;
        last->GetFirmwareFilePath(path);
        return path;
    }

    // Declared before the processor, so the notification centre exists by the time the processor
    // is created.
    RCPtr<LNotificationCenterManager> manager = LNotificationCenterManager::GetInstance();
    // The first argument of Device says whether the keyboard is in update mode: false is one in
    // normal mode, which has to restart before a transfer, true one that can take the image at
    // once.
    std::vector<ScriptedEngine::Device> connected{ScriptedEngine::Device(false)};
    bool updateNeeded = true;
    OVRESULT initializeResult = S_OK;
    std::function<FirmwareImage::Finding(const WString&)> judge;
    // Counts as a switch that worked: after it the processor waits for the restart, which it does
    // not do after E_FAIL.
    OVRESULT enterUpdateModeResult = 9;
    int refreshesUntilRestarted = 2;
    std::function<OVRESULT(ScriptedEngine&)> transfer;
    // The version the keyboard comes back with after a transfer; none: it does not come back.
    std::optional<FirmwareVersion> versionAfterUpdate = FirmwareVersion{{1, 0, 0, 6}, WString(u"1.0.0.6")};

    // Atomic, as the worker raises it while the test may be reading it.
    std::atomic<int> transfers{0};
    int enginesMade = 0;
    int enterUpdateModeCalls = 0;
    int refreshCalls = 0;
    RCPtr<ScriptedEngine> last;
    // The keyboard's restart takes a few refreshes, which no pause of a busy machine stretches to the limit;
    // a test that waits the limit out makes a processor with a short one.
    RCPtr<LUpdateProcessor> processor = WithRefreshLimit(10000ms);

    // The limits are fixed when the processor is created, so a test that needs another one
    // replaces the processor before Initialize. Creating it makes no engine yet; the factory runs
    // with Initialize and Reinitialize. It holds `this`, so the processor must not outlive the
    // fixture.
    RCPtr<LUpdateProcessor> WithRefreshLimit(std::chrono::milliseconds limit) {
        return LUpdateProcessor::Create(
            [this] { return RCPtr<Engine>(NewEngine()); },
            {.refreshInterval = 1ms, .refreshLimit = limit, .silentUpdateLimit = 10000ms});
    }
};

// The search ignores case and looks at the first hit only. In "-SILENT_IF_UPDATE_NOT_NEEDED
// -SILENT" the first hit for -SILENT is the start of the longer option; an underscore follows it,
// so the answer is no, and the second hit is not tried. Nothing is asked of the character before
// the hit: "X-SILENT" counts. An option that ends in "=" takes the text behind it, with its case
// and its quotes; a space right after the "=" makes it not found, while the end of the line makes
// it found and empty.
TEST(UpdateProcessorCommandLine, OptionsAreFoundAsTheirFirstOccurrenceReads) {
    struct Case {
        const char16_t* commandLine;
        const char16_t* option;
        bool found;
        const char16_t* value;
    };
    const Case cases[] = {
        {u"-silent", u"-SILENT", true, u""},
        {u"flashwell -Silent", u"-SILENT", true, u""},
        {u"-SILENTX", u"-SILENT", false, u""},
        {u"-SILENT_IF_UPDATE_NOT_NEEDED -SILENT", u"-SILENT", false, u""},
        {u"-SILENT -SILENT_IF_UPDATE_NOT_NEEDED", u"-SILENT", true, u""},
        {u"-SILENT -SILENT_IF_UPDATE_NOT_NEEDED", u"-SILENT_IF_UPDATE_NOT_NEEDED", true, u""},
        {u"X-SILENT", u"-SILENT", true, u""},
        {u"-SILENT", u"SILENT", false, u""},
        {u"-", u"-", false, u""},
        {u"", u"-SILENT", false, u""},
        {u"-ABSOLUTE_FIRMWARE_FILE_PATH= a.led", u"-ABSOLUTE_FIRMWARE_FILE_PATH=", false, u""},
        {u"-ABSOLUTE_FIRMWARE_FILE_PATH=", u"-ABSOLUTE_FIRMWARE_FILE_PATH=", true, u""},
        {u"-absolute_firmware_file_path=/Fw/My.LED -silent", u"-ABSOLUTE_FIRMWARE_FILE_PATH=", true,
         u"/Fw/My.LED"},
        {u"-FIRMWARE_IMAGE_NAME=new.led", u"-FIRMWARE_IMAGE_NAME=", true, u"new.led"},
        {u"-ABSOLUTE_FIRMWARE_FILE_PATH=\"/a b/x.led\" -SILENT", u"-ABSOLUTE_FIRMWARE_FILE_PATH=", true,
         u"\"/a b/x.led\""},
        {u"-ABSOLUTE_FIRMWARE_FILE_PATH=\"/a b/x.led", u"-ABSOLUTE_FIRMWARE_FILE_PATH=", true,
         u"\"/a b/x.led"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(WString(c.commandLine).ToUTF8().GetBuffer()) + " / " +
                     WString(c.option).ToUTF8().GetBuffer());
        // Filled beforehand to show that the value is replaced in each case, also when the option
        // is not found.
        WString value(u"stale");
        EXPECT_EQ(LUpdateProcessor::GetCommandLineOption(c.commandLine, c.option, value), c.found);
        EXPECT_EQ(Text(value), c.value);
    }
}

// An update is needed by default, yet without an option none is started: the engine stays in the
// normal mode that its scan found.
TEST_F(UpdateProcessorTest, TheEngineGetsTheOneKeyboardAndIsScanned) {
    ASSERT_EQ(Initialize(u""), S_OK);
    // The processor hands out the interface, so the scripted engine is wrapped as one before the
    // two pointers are compared.
    ASSERT_EQ(processor->GetEngine(), RCPtr<Engine>(last));
    EXPECT_EQ(last->GetDeviceState(), Engine::NormalMode);
    EXPECT_EQ(LUpdateProcessor::GetNormalModePortName(), WString(u"KD25"));
    EXPECT_EQ(LUpdateProcessor::GetUpdateModePortName(), WString(u"KDSeries Updater"));
}

TEST_F(UpdateProcessorTest, WithoutAKeyboardTheWindowShowsTheEngineLookingInVain) {
    connected.clear();
    // S_OK and not kQuietExit: with no keyboard to judge, even -SILENT does not end the run
    // quietly.
    EXPECT_EQ(Initialize(u"-SILENT"), S_OK);
    EXPECT_EQ(last->GetDeviceState(), Engine::NoDeviceFound);
    EXPECT_EQ(transfers.load(), 0);
}

TEST_F(UpdateProcessorTest, AnEngineThatFailsToInitialiseIsRaised) {
    initializeResult = E_FAIL;
    try {
        Initialize(u"");
        FAIL() << "no error raised";
    } catch (const FailedResultException& error) {
        // The whole text is compared. E_FAIL appears in it in hexadecimal, as 80004005, and the
        // place is part of the text as well, so a change to either shows here.
        EXPECT_STREQ(error.what(), "Failed Result : OVRESULT = 80004005 : LUpdateProcessor::Initialize : "
                                   "Engine\\UpdateProcessor : Line 119");
    }
}

// An absolute path goes before an image name, and the default name in the program's folder comes
// last. An absolute option that is found but empty still counts and gives an empty path; one with
// a space behind its "=" is not found, so the default applies. Quotes around a value are taken
// off, also when the whole command line stands in quotes of its own.
TEST_F(UpdateProcessorTest, TheFirmwareFileComesFromTheCommandLineOrTheProgramsFolder) {
    const WString folder = GetProgramFolder();
    struct Case {
        const char16_t* commandLine;
        WString path;
        Engine::FirmwareFileState state;
    };
    // /proc/self/exe serves as a file that exists wherever the test runs on Linux. The rows that
    // lead to the program's folder expect an invalid file, so no image of those names may lie
    // there.
    const Case cases[] = {
        {u"flashwell", folder + WString(u"/KDSeries49.led"), Engine::FileInvalid},
        {u"flashwell -FIRMWARE_IMAGE_NAME=new.led", folder + WString(u"/new.led"), Engine::FileInvalid},
        {u"flashwell -FIRMWARE_IMAGE_NAME=\"my image.led\"", folder + WString(u"/my image.led"),
         Engine::FileInvalid},
        {u"flashwell -ABSOLUTE_FIRMWARE_FILE_PATH= /proc/self/exe", folder + WString(u"/KDSeries49.led"),
         Engine::FileInvalid},
        {u"flashwell -ABSOLUTE_FIRMWARE_FILE_PATH=", WString(), Engine::FileInvalid},
        {u"flashwell -absolute_firmware_file_path=/proc/self/exe", WString(u"/proc/self/exe"),
         Engine::FileFoundWithVersion},
        {u"flashwell -ABSOLUTE_FIRMWARE_FILE_PATH=\"/proc/self/exe\"", WString(u"/proc/self/exe"),
         Engine::FileFoundWithVersion},
        {u"\"flashwell -ABSOLUTE_FIRMWARE_FILE_PATH=\"/proc/self/exe\"\"", WString(u"/proc/self/exe"),
         Engine::FileFoundWithVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WString(c.commandLine).ToUTF8().GetBuffer());
        // A processor of its own for each row, so none starts from what an earlier command line
        // left behind.
        processor = LUpdateProcessor::Create([this] { return RCPtr<Engine>(NewEngine()); });
        ASSERT_EQ(processor->Initialize(c.commandLine), S_OK);
        EXPECT_EQ(Text(FirmwarePath()), Text(c.path));
        EXPECT_EQ(last->GetFirmwareFileState(), c.state);
    }
}

// The outcome of each keyboard, file, wish and option, as start-up sees it. From normal mode a wanted update
// waits for the keyboard to restart and then runs.
TEST_F(UpdateProcessorTest, StartUpEndsAsTheKeyboardTheFileAndTheOptionsSay) {
    const ScriptedEngine::Device normal(false), updateMode(true),
        unreachable(false, Engine::DeviceAccessFailure);
    // The two numbers are the calls expected on the engine: switches to update mode, then
    // transfers. From normal mode a full update is 1 and 1, from update mode 0 and 1.
    struct Case {
        const char* name;
        std::vector<ScriptedEngine::Device> keyboards;
        bool fileExists;
        bool needed;
        const char16_t* options;
        OVRESULT result;
        int enterUpdateMode;
        int transfers;
        bool incomplete;
    };
    // With no single reachable keyboard or no image, nothing starts and -SILENT returns S_OK. When
    // the keyboard is up to date, both silent options give kQuietExit, but when an update is
    // needed only -SILENT runs it. -ALWAYS_UPDATE makes a keyboard that is up to date count as one
    // to update: needed is false, and still the row expects 1 and 1.
    const Case cases[] = {
        {"no keyboard", {}, true, true, u"-SILENT", S_OK, 0, 0, false},
        {"several keyboards", {normal, normal}, true, true, u"-SILENT", S_OK, 0, 0, false},
        {"unreachable keyboard", {unreachable}, true, true, u"-SILENT", S_OK, 0, 0, false},
        {"no file", {normal}, false, true, u"-SILENT", S_OK, 0, 0, false},
        {"up to date, quiet",
         {normal},
         true,
         false,
         u"-SILENT_IF_UPDATE_NOT_NEEDED",
         LUpdateProcessor::kQuietExit,
         0,
         0,
         false},
        {"needed, quiet only if not",
         {normal},
         true,
         true,
         u"-SILENT_IF_UPDATE_NOT_NEEDED",
         S_OK,
         0,
         0,
         false},
        {"up to date, silent", {normal}, true, false, u"-SILENT", LUpdateProcessor::kQuietExit, 0, 0, false},
        {"up to date, automatic", {normal}, true, false, u"-START_UPDATE_AUTOMATICALLY", S_OK, 0, 0, false},
        {"needed, silent", {normal}, true, true, u"-silent", LUpdateProcessor::kQuietExit, 1, 1, false},
        {"needed, automatic", {normal}, true, true, u"-START_UPDATE_AUTOMATICALLY", S_OK, 1, 1, false},
        {"needed, no option", {normal}, true, true, u"", S_OK, 0, 0, false},
        {"always, automatic",
         {normal},
         true,
         false,
         u"-ALWAYS_UPDATE -START_UPDATE_AUTOMATICALLY",
         S_OK,
         1,
         1,
         false},
        {"update mode, silent",
         {updateMode},
         true,
         true,
         u"-SILENT",
         LUpdateProcessor::kQuietExit,
         0,
         1,
         false},
        {"update mode, automatic",
         {updateMode},
         true,
         true,
         u"-START_UPDATE_AUTOMATICALLY",
         S_OK,
         0,
         1,
         false},
        {"silent hidden behind its longer twin",
         {normal},
         true,
         true,
         u"-SILENT_IF_UPDATE_NOT_NEEDED -SILENT",
         S_OK,
         0,
         0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connected = c.keyboards;
        updateNeeded = c.needed;
        // The counters run across rows unless they are set back. A refreshCalls of 2 left from one
        // row would make the very first refresh of the next bring the keyboard back.
        transfers = 0;
        enterUpdateModeCalls = 0;
        refreshCalls = 0;
        processor = LUpdateProcessor::Create([this] { return RCPtr<Engine>(NewEngine()); },
                                             {.refreshInterval = 1ms, .refreshLimit = 1000ms});
        const std::u16string file = c.fileExists ? Text(ExistingFile()) : u"/nonexistent/KDSeries49.led";
        EXPECT_EQ(processor->Initialize(WString(
                      (u"flashwell -ABSOLUTE_FIRMWARE_FILE_PATH=" + file + u" " + c.options).c_str())),
                  c.result);
        // An automatic update may still be running when Initialize returns, so the transfers are
        // counted only after its end. For a row without a transfer the same wait has to return
        // S_OK too.
        ASSERT_EQ(last->WaitForUpdateEnd(10000), S_OK);
        EXPECT_EQ(enterUpdateModeCalls, c.enterUpdateMode);
        EXPECT_EQ(transfers.load(), c.transfers);
        EXPECT_EQ(processor->IsSilentUpdateIncomplete(), c.incomplete);
    }
}

// A silent run says why the image cannot be sent: one that is not there was not found, one that the system
// refuses cannot be read, for the system's reason.
TEST_F(UpdateProcessorTest, ASilentRunSaysWhyTheSystemRefusedTheImage) {
    // Once the test has run again as another user, this process has nothing left to check: root
    // could read the files that are meant to be refused.
    if (TestSupport::RanAgainAsUser())
        return;
    const RefusedImageFiles files;
    // The real judge, so the reasons below come from the system's own answers for these paths. It
    // is set before the processors are initialised, as each engine gets its copy when it is made.
    judge = &FirmwareImage::JudgeFirmwareImage;
    // The reason is what follows the path in the message. A locked file and a locked folder read
    // the same, as the system gives one error for both; only the path that is missing is said to
    // be not found.
    const struct Row {
        const char* what;
        WString path;
        std::string reason;
    } rows[] = {
        {"nothing there", files.Missing(), " was not found"},
        {"a file it may not read", files.Unreadable(), " cannot be read (Permission denied)"},
        {"a folder on its path that it may not search", files.BehindAClosedFolder(),
         " cannot be read (Permission denied)"},
        {"a link that leads to itself", files.Loop(), " cannot be read (Too many levels of symbolic links)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        processor = LUpdateProcessor::Create([this] { return RCPtr<Engine>(NewEngine()); });
        // The result is S_OK, as for a missing file at start-up; what went wrong shows only in the
        // problem that is asked for next.
        EXPECT_EQ(processor->Initialize(
                      WString((u"flashwell -SILENT -ABSOLUTE_FIRMWARE_FILE_PATH=" + Text(row.path)).c_str())),
                  S_OK);
        EXPECT_EQ(processor->GetSilentRunProblem(),
                  std::string("the firmware image ") + row.path.ToUTF8().GetBuffer() + row.reason);
        EXPECT_EQ(transfers.load(), 0);
    }
}

TEST_F(UpdateProcessorTest, FromNormalModeTheUpdateStartsOnceTheKeyboardIsBackInUpdateMode) {
    refreshesUntilRestarted = 3;
    EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
    // Exactly three: the processor stops refreshing as soon as the keyboard is ready. The
    // refreshes after the transfer are not in this count, as the engine is no longer entering
    // update mode then.
    EXPECT_EQ(refreshCalls, 3);
    EXPECT_EQ(transfers.load(), 1);
    EXPECT_EQ(last->GetUpdateResult(false), Engine::UpdateSent);
    EXPECT_FALSE(processor->IsSilentUpdateIncomplete());
}

TEST_F(UpdateProcessorTest, AKeyboardThatDoesNotComeBackLeavesTheSilentUpdateIncomplete) {
    // A count that the refreshes cannot reach within the limit, so the keyboard stays away for
    // good.
    refreshesUntilRestarted = std::numeric_limits<int>::max();
    processor = WithRefreshLimit(100ms);
    // kQuietExit says only that the run ends quietly, not that the update worked; whether it did
    // is asked with IsSilentUpdateIncomplete.
    EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
    EXPECT_GE(refreshCalls, 1);
    EXPECT_EQ(transfers.load(), 0);
    EXPECT_EQ(last->GetDeviceState(), Engine::EnteringUpdateMode);
    EXPECT_TRUE(processor->IsSilentUpdateIncomplete());
}

// A keyboard that is there but silent makes every refresh wait for its identity: the limit is time, not a
// number of refreshes.
TEST_F(UpdateProcessorTest, TheWaitForTheRestartCountsTheRefreshesOwnTime) {
    connected = {ScriptedEngine::Device(false)};
    processor = LUpdateProcessor::Create(
        [this] {
            RCPtr<ScriptedEngine> engine = NewEngine();
            // Replaces the fixture's refresh, so it has to do the counting itself. It leaves the
            // state alone: the keyboard does not become ready, and only the limit can end the
            // wait.
            engine->refresh = [this](ScriptedEngine&) {
                ++refreshCalls;
                std::this_thread::sleep_for(std::chrono::milliseconds(40));
                return S_OK;
            };
            return RCPtr<Engine>(engine);
        },
        {.refreshInterval = 1ms, .refreshLimit = 200ms});
    EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
    EXPECT_GE(refreshCalls, 1);
    // Each refresh sleeps for at least 40 ms, so five of them use up the 200 ms, and a sixth is
    // the most that could still begin. A slow machine makes fewer, not more. A limit that counted
    // only the pauses of 1 ms would let far more through.
    EXPECT_LE(refreshCalls, 6);
    EXPECT_TRUE(processor->IsSilentUpdateIncomplete());
}

TEST_F(UpdateProcessorTest, AFailedSwitchToUpdateModeIsNotWaitedFor) {
    enterUpdateModeResult = E_FAIL;
    EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
    EXPECT_EQ(enterUpdateModeCalls, 1);
    // The scripted engine says it is entering update mode although the switch failed, so no
    // refresh at all shows that the processor went by the result.
    EXPECT_EQ(refreshCalls, 0);
    EXPECT_TRUE(processor->IsSilentUpdateIncomplete());
}

TEST_F(UpdateProcessorTest, TheSilentModeWaitsForTheWholeTransfer) {
    connected = {ScriptedEngine::Device(true)};
    transfer = [](ScriptedEngine& engine) {
        // Long enough that an Initialize which did not wait would return while the update is still
        // running, and the checks below would see that.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        engine.SetUpdateResult(Engine::UpdateSent);
        return S_OK;
    };
    EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
    EXPECT_EQ(last->GetUpdateResult(false), Engine::UpdateSent);
    EXPECT_FALSE(processor->IsSilentUpdateIncomplete());
}

TEST_F(UpdateProcessorTest, FailedAndAbortedSilentUpdatesAreIncomplete) {
    // Both transfers return E_FAIL and differ only in the result they set. One processor serves
    // both: each Initialize gets a new engine, and the report has to follow that engine's outcome.
    for (const Engine::UpdateResult result : {Engine::UpdateFailed, Engine::UpdateAborted}) {
        connected = {ScriptedEngine::Device(true)};
        transfer = [result](ScriptedEngine& engine) {
            engine.SetUpdateResult(result);
            return E_FAIL;
        };
        EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
        EXPECT_TRUE(processor->IsSilentUpdateIncomplete());
    }
}

// Memory that runs out on the worker at its wait ends the update as failed, not the program.
TEST_F(UpdateProcessorTest, ASilentUpdateWhoseWorkerRunsOutOfMemoryAtItsWaitFails) {
    connected = {ScriptedEngine::Device(true)};
    transfer = [](ScriptedEngine& engine) {
        // Lives inside the script only, so allocations are made to fail on the worker during the
        // wait and the step after it, not while the test checks the outcome.
        TestSupport::FailingAllocation failing(1);
        Event acknowledgement(true);
        acknowledgement.Wait(1);
        const std::vector<int> more(1); // the allocation after the wait fails if the wait made none
        // Not reached when the allocation throws: the exception leaves the script before it sets a
        // result. The failure checked below is therefore set by the code that runs the transfer.
        engine.SetUpdateResult(Engine::UpdateSent);
        return S_OK;
    };
    EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
    EXPECT_EQ(last->GetUpdateResult(false), Engine::UpdateFailed);
    EXPECT_TRUE(processor->IsSilentUpdateIncomplete());
}

TEST_F(UpdateProcessorTest, ASilentUpdateThatOutlastsItsLimitIsAbortedAndItsWorkerAwaited) {
    connected = {ScriptedEngine::Device(true)};
    // The transfer refers to this variable, which works because Initialize comes back only after
    // the worker is done.
    std::atomic<bool> abortSeen{false};
    transfer = [&abortSeen](ScriptedEngine& engine) {
        // Ends as soon as the processor asks for the abort. If no request came, the wait would
        // give up after its own limit and leave abortSeen false, so the test would fail and not
        // hang.
        abortSeen =
            TestSupport::WaitUntil([&engine] { return engine.IsAbortRequested(); }, std::chrono::seconds(10));
        // Still working for a while after the request, as a transfer between two blocks does.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        engine.SetUpdateResult(Engine::UpdateFailed);
        return E_ABORT;
    };
    processor =
        LUpdateProcessor::Create([this] { return RCPtr<Engine>(NewEngine()); }, {.silentUpdateLimit = 20ms});
    EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
    EXPECT_TRUE(abortSeen);
    // The worker goes on for 20 ms after it saw the request. A processor that returned right after
    // asking would leave the update running here.
    EXPECT_EQ(last->GetUpdateResult(false), Engine::UpdateFailed);
    EXPECT_TRUE(processor->IsSilentUpdateIncomplete());
}

TEST_F(UpdateProcessorTest, ReinitialisingMakesANewEngineAndNeverBlocksTheWindow) {
    connected = {ScriptedEngine::Device(true)};
    std::atomic<bool> release{false};
    TransferUntil(release);
    // At start-up the keyboard is away; the window's reinitialise finds it in update mode.
    connected.clear();
    ASSERT_EQ(Initialize(u"-SILENT"), S_OK);
    // Holding the first engine keeps its address in use, so the comparison below is between two
    // objects that both exist.
    const RCPtr<ScriptedEngine> first = last;
    connected = {ScriptedEngine::Device(true)};
    // The options of the first command line still hold, so -SILENT starts the update again. Unlike
    // Initialize, this returns while the transfer is held up: the result read below is still
    // UpdateRunning.
    EXPECT_EQ(processor->Reinitialize(), LUpdateProcessor::kQuietExit);
    EXPECT_NE(last, first);
    EXPECT_EQ(processor->GetEngine(), RCPtr<Engine>(last));
    EXPECT_EQ(last->GetUpdateResult(false), Engine::UpdateRunning);
    release = true;
    EXPECT_EQ(last->WaitForUpdateEnd(10000), S_OK);
    EXPECT_EQ(transfers.load(), 1);

    // From normal mode it only sends the keyboard into its update mode; the window follows the restart.
    connected = {ScriptedEngine::Device(false)};
    EXPECT_EQ(processor->Reinitialize(), LUpdateProcessor::kQuietExit);
    EXPECT_EQ(enterUpdateModeCalls, 1);
    EXPECT_EQ(refreshCalls, 0);
    EXPECT_EQ(last->GetDeviceState(), Engine::EnteringUpdateMode);
}

TEST_F(UpdateProcessorTest, AReinitialiseDuringATransferIsRefused) {
    connected = {ScriptedEngine::Device(true)};
    std::atomic<bool> release{false};
    TransferUntil(release);
    // Automatic and not silent: Initialize returns with the transfer still held up, which gives
    // the next call a running update to meet.
    ASSERT_EQ(Initialize(u"-START_UPDATE_AUTOMATICALLY"), S_OK);
    const RCPtr<ScriptedEngine> running = last;
    // Refused before anything is replaced: no second engine is made, and the processor keeps the
    // one whose worker is still sending.
    EXPECT_EQ(processor->Reinitialize(), E_FAIL);
    EXPECT_EQ(enginesMade, 1);
    EXPECT_EQ(processor->GetEngine(), RCPtr<Engine>(running));
    release = true;
    ASSERT_EQ(running->WaitForUpdateEnd(10000), S_OK);
    EXPECT_EQ(transfers.load(), 1);
    // Once the transfer is over, the window may set everything up again.
    EXPECT_EQ(processor->Reinitialize(), S_OK);
    EXPECT_EQ(enginesMade, 2);
    // The new set-up starts the update again; it ends before the test's release flag goes.
    EXPECT_EQ(last->WaitForUpdateEnd(10000), S_OK);
}

// A relative path is completed with the working folder, unlike an image name, which is looked up
// in the program's folder. With /work as the working folder, "fw/new.led" becomes
// "/work/fw/new.led"; a path that starts with a slash stays as it is.
TEST_F(UpdateProcessorTest, ARelativeFirmwarePathIsTakenInTheWorkingFolder) {
    const std::string folder = std::filesystem::current_path().string();
    const struct Row {
        const char16_t* option;
        std::string path;
    } rows[] = {
        {u"-ABSOLUTE_FIRMWARE_FILE_PATH=new.led", folder + "/new.led"},
        {u"-ABSOLUTE_FIRMWARE_FILE_PATH=fw/new.led", folder + "/fw/new.led"},
        {u"-ABSOLUTE_FIRMWARE_FILE_PATH=/fw/new.led", "/fw/new.led"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        processor = LUpdateProcessor::Create([this] { return RCPtr<Engine>(NewEngine()); });
        // The result is left aside, as only the path matters here and the files need not exist.
        processor->Initialize(WString((std::u16string(u"flashwell ") + row.option).c_str()));
        EXPECT_EQ(FirmwarePath(), WString(row.path.c_str()));
    }
}

// The keyboard installs the image with a restart: a silent update is complete only when it is back with it.
TEST_F(UpdateProcessorTest, ASilentUpdateEndsWhenTheKeyboardIsBackWithTheImagesVersion) {
    // All three transfers send the whole image and end as UpdateSent; the rows differ only in what
    // the keyboard does afterwards. An empty problem stands for a complete update.
    const struct Row {
        const char* what;
        std::optional<FirmwareVersion> after;
        std::string problem;
    } rows[] = {
        {"back with the image's version", Version(1, 0, 0, 6, u"1.0.0.6"), ""},
        {"back with the old version", Version(1, 0, 0, 5, u"1.0.0.5"),
         "the keyboard came back at version 1.0.0.5, not the image's 1.0.0.6"},
        {"not back", std::nullopt, "the keyboard took the image but did not come back in its normal mode"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        connected = {ScriptedEngine::Device(true)};
        versionAfterUpdate = row.after;
        // The keyboard that does not come back is waited for up to the limit.
        processor = WithRefreshLimit(row.after ? 10000ms : 100ms);
        EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
        EXPECT_EQ(last->GetUpdateResult(false), Engine::UpdateSent);
        EXPECT_EQ(processor->GetSilentRunProblem(), row.problem);
        EXPECT_EQ(processor->IsSilentUpdateIncomplete(), !row.problem.empty());
    }
}

// Each signal that asks a program to end, handed to the processor as the application hands it, asks the
// running transfer to stop; the run waits for it and says why it ended.
TEST_F(UpdateProcessorTest, ASignalStopsASilentTransferInOrder) {
    const std::pair<int, const char*> signals[] = {
        {SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
    // Each as the system sets it, for the whole test: a test run in the background of a shell without job
    // control ignores SIGINT and SIGQUIT, and the watch keeps a signal ignored at its start.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    // What each signal did before, in the order of the table, so that the loop at the end can put
    // it back for the tests that follow.
    struct sigaction previous[std::size(signals)]{};
    for (size_t index = 0; index < std::size(signals); ++index)
        ASSERT_EQ(::sigaction(signals[index].first, &standard, &previous[index]), 0);
    for (const auto& [signal, name] : signals) {
        SCOPED_TRACE(name);
        connected = {ScriptedEngine::Device(true)};
        std::atomic<bool> abortSeen{false};
        transfer = [&abortSeen, signal](ScriptedEngine& engine) {
            // Sent from within the transfer, so the signal surely arrives while an update is
            // running and not before or after it.
            TestSupport::SignalThisProcess(signal);
            abortSeen = TestSupport::WaitUntil([&engine] { return engine.IsAbortRequested(); },
                                               std::chrono::seconds(10));
            engine.SetUpdateResult(Engine::UpdateFailed);
            return E_ABORT;
        };
        processor = LUpdateProcessor::Create([this] { return RCPtr<Engine>(NewEngine()); });
        {
            // The block ends the watch before the next round replaces the processor. The stage
            // holds a plain pointer, which does not keep the processor alive, so the processor has
            // to outlast the watch.
            StopSignals stops(nullptr);
            stops.SetStage([stopped = processor.Get()](int stop) { stopped->RequestStop(stop); });
            EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
        }
        EXPECT_TRUE(abortSeen);
        EXPECT_TRUE(processor->IsSilentUpdateIncomplete());
        EXPECT_EQ(processor->GetSilentRunProblem(), std::string("the update was stopped by ") + name);
    }
    processor = nullptr;
    for (size_t index = 0; index < std::size(signals); ++index)
        ::sigaction(signals[index].first, &previous[index], nullptr);
}

// A hang-up that the caller ignores (nohup) stays ignored: the transfer goes on to its end.
TEST_F(UpdateProcessorTest, AnIgnoredHangUpLeavesTheTransferAlone) {
    struct sigaction ignore {};
    // Set before the watch is made, as the watch decides at its start which signals it leaves
    // ignored.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &previous), 0);
    connected = {ScriptedEngine::Device(true)};
    transfer = [](ScriptedEngine& engine) {
        TestSupport::SignalThisProcess(SIGHUP);
        // The script turns a request to stop into a failed update, so UpdateSent below shows that
        // none had reached the engine by then.
        engine.SetUpdateResult(engine.IsAbortRequested() ? Engine::UpdateFailed : Engine::UpdateSent);
        return S_OK;
    };
    {
        StopSignals stops(nullptr);
        stops.SetStage([stopped = processor.Get()](int stop) { stopped->RequestStop(stop); });
        EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
    }
    EXPECT_EQ(last->GetUpdateResult(false), Engine::UpdateSent);
    EXPECT_EQ(processor->GetSilentRunProblem(), "");
    // The watch gives the signal back as it found it.
    ::sigaction(SIGHUP, &previous, nullptr);
}

// A stop before the transfer began leaves the keyboard alone.
TEST_F(UpdateProcessorTest, AStopBeforeTheTransferStartsNone) {
    connected = {ScriptedEngine::Device(false)};
    processor = LUpdateProcessor::Create(
        [this] {
            RCPtr<ScriptedEngine> engine = NewEngine();
            // Replaces the fixture's switch and asks for the stop from inside it: the keyboard has
            // been sent into update mode, but the wait for it has not begun. The stop is handed
            // over directly, without a signal or a watch.
            engine->enterUpdateMode = [this](ScriptedEngine& self) {
                ++enterUpdateModeCalls;
                processor->RequestStop(SIGINT);
                self.SetDeviceState(Engine::EnteringUpdateMode);
                return 9;
            };
            return RCPtr<Engine>(engine);
        },
        {.refreshInterval = 1ms, .refreshLimit = 100ms});
    EXPECT_EQ(Initialize(u"-SILENT"), LUpdateProcessor::kQuietExit);
    EXPECT_EQ(enterUpdateModeCalls, 1);
    // The stop is noticed before the first refresh, so the run ends without waiting out the limit
    // of 100 ms.
    EXPECT_EQ(refreshCalls, 0);
    EXPECT_EQ(transfers.load(), 0);
    EXPECT_EQ(processor->GetSilentRunProblem(), "the update was stopped by SIGINT");
}

TEST_F(UpdateProcessorTest, AlwaysUpdateIsReadFromTheFirstCommandLineOnly) {
    updateNeeded = false;
    ASSERT_EQ(Initialize(u"-ALWAYS_UPDATE -START_UPDATE_AUTOMATICALLY"), S_OK);
    EXPECT_TRUE(processor->GetAlwaysUpdate());
    // The return value tells whether the setting was already so: from true to false it gives 0,
    // later from false to true 0 again, and true once more gives 1.
    EXPECT_EQ(processor->SetAlwaysUpdate(false), 0);
    // A Reinitialize during a transfer is refused, so the automatic update has to end first.
    ASSERT_EQ(last->WaitForUpdateEnd(10000), S_OK);
    ASSERT_EQ(processor->Reinitialize(), S_OK);
    // The first command line still contains -ALWAYS_UPDATE, yet the value set by hand stays:
    // setting up again does not read that option anew.
    EXPECT_FALSE(processor->GetAlwaysUpdate());
    EXPECT_EQ(processor->SetAlwaysUpdate(true), 0);
    EXPECT_EQ(processor->SetAlwaysUpdate(true), 1);
    EXPECT_EQ(enginesMade, 2);
}

} // namespace
} // namespace OV::Testing
