/*
 * Tests how the engine finds a simulated keyboard, follows it into update mode, notices when it
 * stops answering and refuses operations that its state forbids. The tests compare three views of
 * a step: the engine's state, the log's entries and, in some tests, the messages that the keyboard
 * received. The log is drained before a step where earlier entries would spoil the comparison.
 * Table-driven tests make a new keyboard and engine for each row, except the last, which forces
 * the states on one engine.
 */
#include "FirmwareUpdater/Protocol/KeyboardMessages.h"
#include "tests/FirmwareUpdater/Engine/KeyboardEngineFixture.h"

#include <chrono>

namespace OV::Testing {
namespace {

using namespace std::chrono_literals;
using Bytes = Simulator::SimulatedKeyboard::Bytes;

// Copied into the type that Received() answers with, so that whole message lists can be compared.
const Bytes kIdentityRequest(KeyboardMessages::kIdentityRequest.begin(),
                             KeyboardMessages::kIdentityRequest.end());

Simulator::KeyboardSettings InMode(Simulator::KeyboardMode mode) {
    Simulator::KeyboardSettings settings;
    settings.mode = mode;
    return settings;
}

TEST_F(KeyboardEngineTest, AScanFindsTheKeyboardInNormalModeWithItsVersion) {
    StartKeyboard();
    MakeEngine();
    const ImageFile image("000141");
    ASSERT_EQ(engine->SetFirmwareFileFixedVersion(image.Path()), S_OK);
    // Drops what setting the file posted, so that the next Take shows the scan alone.
    log->Take();

    EXPECT_EQ(engine->ScanForDevices(), S_OK);
    // The scan reports a single change, straight to state 5 (NormalMode); a state passed through
    // on the way would add an entry.
    EXPECT_EQ(log->Take(), Entries{"DEV 5<-3"});
    EXPECT_EQ(engine->GetSelectedDeviceIndex(), 0);
    EXPECT_EQ(VersionText(), WString(u"1.0.0.5"));
    FirmwareVersion version;
    ASSERT_EQ(engine->GetDeviceFirmwareVersion(0, version), S_OK);
    EXPECT_EQ(version.numbers, (std::array<uint32_t, 4>{1, 0, 0, 5}));
    EXPECT_FALSE(engine->IsDeviceInUpdateMode(0));
    EXPECT_TRUE(engine->IsUpdateNeeded());
    Array<Engine::DeviceDefinition> found;
    ASSERT_EQ(engine->GetFoundDevices(found), S_OK);
    ASSERT_EQ(found.GetCount(), 1u);
    EXPECT_EQ(found.GetItem(0)->normalModeInputPort, WString(u"KD25"));
    // One identity request is all that a scan sends to a keyboard in normal mode.
    EXPECT_EQ(keyboard->Received(), std::vector<Bytes>{kIdentityRequest});
    EXPECT_EQ(keyboard->Violations(), std::vector<std::string>{});
}

TEST_F(KeyboardEngineTest, EnteringUpdateModeLeavesStateSixUntilTheRestartedKeyboardIsFound) {
    StartKeyboard();
    MakeEngine();
    const ImageFile image("000141");
    ScanWithImage(image);
    ASSERT_EQ(engine->GetDeviceState(), Engine::NormalMode);

    // The answer 9 means that the keyboard is on its way into update mode. The state stays 6 until
    // a refresh finds it there.
    EXPECT_EQ(engine->EnterUpdateMode(), 9);
    EXPECT_EQ(engine->GetDeviceState(), Engine::EnteringUpdateMode);
    EXPECT_EQ(log->Take(), Entries{"DEV 6<-5"});
    EXPECT_EQ(keyboard->Received(), (std::vector<Bytes>{kIdentityRequest, kEnterUpdateMode}));

    // Waiting for the simulator first lets a single refresh be enough.
    ASSERT_TRUE(keyboard->WaitForMode(Mode::Update, 10s));
    EXPECT_EQ(engine->RefreshSelectedDevice(), S_OK);
    EXPECT_EQ(engine->GetDeviceState(), Engine::ReadyToUpdate);
    EXPECT_EQ(log->Take(), Entries{"DEV 7<-6"});
    // No identity request goes out in update mode, so there is no version to show.
    EXPECT_EQ(VersionText(), WString(u"Unknown"));
    EXPECT_TRUE(engine->IsDeviceInUpdateMode(0));
    // In update mode the keyboard is found by its ports alone.
    EXPECT_EQ(keyboard->Received().size(), 2u);
    // A keyboard already in update mode gives 1 instead of 9, and no second request is sent.
    EXPECT_EQ(engine->EnterUpdateMode(), 1);
    EXPECT_EQ(keyboard->Received().size(), 2u);
}

TEST_F(KeyboardEngineTest, ARestartingKeyboardKeepsStateSixUntilItComesBackInUpdateMode) {
    Simulator::KeyboardSettings settings;
    // The simulated keyboard now stays in its restart until PowerCycle is called.
    settings.manualRestart = true;
    StartKeyboard(settings);
    MakeEngine();
    const ImageFile image("000141");
    ScanWithImage(image);

    ASSERT_EQ(engine->EnterUpdateMode(), 9);
    log->Take();
    // Only the refresh meant to time out waits briefly.
    engine->SetTimings(ShortWaits());
    // Its normal-mode ports are there, but it answers nothing until it is switched off and on.
    EXPECT_EQ(engine->RefreshSelectedDevice(), S_OK);
    // In state 6 a missing answer means that the keyboard is still restarting, so the state holds.
    // The same silence in normal mode leads to CannotUpdate, as a later test shows.
    EXPECT_EQ(engine->GetDeviceState(), Engine::EnteringUpdateMode);
    keyboard->PowerCycle();
    ASSERT_TRUE(keyboard->WaitForMode(Mode::Update, 10s));
    EXPECT_EQ(engine->RefreshSelectedDevice(), S_OK);
    EXPECT_EQ(engine->GetDeviceState(), Engine::ReadyToUpdate);
    // The log holds just the step to 7, so the refresh that timed out posted nothing.
    EXPECT_EQ(log->Take(), Entries{"DEV 7<-6"});
}

TEST_F(KeyboardEngineTest, AKeyboardThatDoesNotEnterUpdateModeCannotBeUpdatedAfterTheWait) {
    Simulator::KeyboardSettings settings;
    settings.faults.noEnteredReply = true;
    StartKeyboard(settings);
    MakeEngine();
    const ImageFile image("000141");
    ScanWithImage(image);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(engine->EnterUpdateMode(), E_FAIL);
    // The engine must wait at least two seconds for the reply before it gives up. There is no
    // upper bound, because a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2000ms);
    EXPECT_EQ(engine->GetDeviceState(), Engine::CannotUpdate);
    EXPECT_EQ(Reason(), Engine::DeviceAccessFailure);
    // Both changes come from the one call: to 6 when the switch begins, then to 4 when the wait
    // runs out.
    EXPECT_EQ(log->Take(), (Entries{"DEV 6<-5", "DEV 4<-6"}));
}

// An update is needed only for a found file and a selected keyboard below its version; each row breaks one
// of these where the versions alone would call for an update.
TEST_F(KeyboardEngineTest, AnUpdateIsNeededOnlyForAFileAndASelectedKeyboard) {
    const ImageFile image("000141");
    const struct Row {
        const char* what;
        std::function<void()> change;
        bool needed;
    } rows[] = {
        {"both there", [] {}, true},
        {"no file",
         [&] {
             engine->SetFirmwareFile(WString(u"/nonexistent/KDSeries49.led"),
                                     FirmwareVersion{{9, 9, 9, 9}, WString(u"9.9.9.9")});
         },
         false},
        {"a state without a selected keyboard", [&] { engine->SetDeviceState(Engine::NoDeviceSelected); },
         false},
        {"no selection",
         [&] {
             // Index 5 lies outside the list of one keyboard, which leaves nothing selected. The
             // state is then set back to NormalMode, so that it cannot be the reason for the
             // answer.
             engine->SelectDevice(5);
             engine->SetDeviceState(Engine::NormalMode);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartKeyboard();
        MakeEngine();
        ScanWithImage(image);
        ASSERT_EQ(engine->GetDeviceState(), Engine::NormalMode);
        // The lambdas read engine when they are called, so they act on the engine made for this
        // row.
        row.change();
        EXPECT_EQ(engine->IsUpdateNeeded(), row.needed);
    }
}

TEST_F(KeyboardEngineTest, ASelectedKeyboardThatStopsAnsweringCannotBeUpdated) {
    Simulator::KeyboardSettings silent;
    silent.faults.noIdentityReply = true;
    const struct Row {
        const char* what;
        std::optional<Simulator::KeyboardSettings> after; // the keyboard that answers afterwards, if any
    } rows[] = {
        {"unplugged", std::nullopt},
        {"silent", silent},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartKeyboard();
        MakeEngine();
        const ImageFile image("000141");
        ScanWithImage(image);
        ASSERT_EQ(engine->GetDeviceState(), Engine::NormalMode);

        // Only the refresh meant to time out waits briefly.
        engine->SetTimings(ShortWaits());
        // Destroying the keyboard takes its ports away, which is all that the unplugged row needs.
        // The silent row then starts another one that offers ports but ignores the identity
        // request, so the refresh has to run into its timeout.
        keyboard.reset();
        if (row.after)
            StartKeyboard(*row.after);
        EXPECT_EQ(engine->RefreshSelectedDevice(), S_OK);
        EXPECT_EQ(engine->GetDeviceState(), Engine::CannotUpdate);
        EXPECT_EQ(Reason(), Engine::DeviceAccessFailure);
        EXPECT_EQ(log->Take(), Entries{"DEV 4<-5"});
    }
}

TEST_F(KeyboardEngineTest, WhatTheScanFindsOfEachKeyboard) {
    // Applies one change to default settings, so that each row states just what differs.
    const auto with = [](auto change) {
        Simulator::KeyboardSettings settings;
        change(settings);
        return settings;
    };
    using Settings = Simulator::KeyboardSettings;
    const struct Row {
        const char* what;
        Settings settings;
        Engine::DeviceState state;
        // The expected text is the version after a usable identity reply, "Unknown" in update mode
        // and "N/A" when no device is found.
        const char16_t* version;
    } rows[] = {
        {"normal mode", {}, Engine::NormalMode, u"1.0.0.5"},
        {"update mode", InMode(Mode::Update), Engine::ReadyToUpdate, u"Unknown"},
        {"switched off", InMode(Mode::Off), Engine::NoDeviceFound, u"N/A"},
        {"no identity reply", with([](Settings& s) { s.faults.noIdentityReply = true; }),
         Engine::NoDeviceFound, u"N/A"},
        {"a reply of 36 bytes", with([](Settings& s) { s.faults.shortIdentityReply = true; }),
         Engine::NoDeviceFound, u"N/A"},
        {"a reply after the wait", with([](Settings& s) { s.faults.identityReplyDelay = 5000ms; }),
         Engine::NoDeviceFound, u"N/A"},
        {"a long message before the reply",
         with([](Settings& s) { s.faults.longMessageBeforeReplies = true; }), Engine::NormalMode, u"1.0.0.5"},
        {"a reply cut off before its end", with([](Settings& s) { s.faults.identityReplyCut = true; }),
         Engine::NoDeviceFound, u"N/A"},
        {"another device byte", with([](Settings& s) { s.identityDevice = 0x10; }), Engine::NormalMode,
         u"1.0.0.5"},
        {"longer port names", with([](Settings& s) { s.normalPort = "KD25 MIDI 1"; }), Engine::NormalMode,
         u"1.0.0.5"},
        {"longer port names in update mode", with([](Settings& s) {
             // The port name begins with the defined name and goes on after it, so an exact
             // comparison would miss this keyboard.
             s.mode = Mode::Update;
             s.updatePort = "KDSeries Updater MIDI 1";
         }),
         Engine::ReadyToUpdate, u"Unknown"},
        {"version 1.0.0.6",
         with([](Settings& s) { s.version = Simulator::FirmwareVersion::Parse("1.0.0.6"); }),
         Engine::NormalMode, u"1.0.0.6"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StartKeyboard(row.settings);
        // Only a wait meant to run out is short: a busy machine would also run out a short one that a reply
        // ends.
        LUpdateEngine::Timings timings;
        // The late reply comes after 5000 ms, ten times this wait, so it cannot slip in before the
        // scan gives up.
        if (row.state == Engine::NoDeviceFound)
            timings.identityReply = 500ms;
        MakeEngine(timings);
        engine->ScanForDevices();
        EXPECT_EQ(engine->GetDeviceState(), row.state);
        EXPECT_EQ(VersionText(), WString(row.version));
    }
}

TEST_F(KeyboardEngineTest, EachStateRefusesTheOperationsThatWouldDisturbIt) {
    // The values index both names and refusing, so all three must keep the same order.
    enum Operation { Scan, Select, Refresh, Enter, Start, Abort };
    const char* const names[] = {"ScanForDevices",  "SelectDevice", "RefreshSelectedDevice",
                                 "EnterUpdateMode", "StartUpdate",  "SetDeviceAbortFlag"};
    // Per operation, the states that refuse it; state 8 with an update running.
    const std::vector<int32_t> refusing[] = {
        {2, 6, 8},
        {0, 1, 2, 6, 8},
        {0, 1, 2, 3, 8},
        {0, 1, 2, 3, 4, 6, 8},
        {0, 1, 2, 3, 4, 5, 6, 8},
        {0, 1, 2, 3, 4, 5, 6, 7},
    };
    StartKeyboard();
    MakeEngine();
    const ImageFile image("000141");
    ScanWithImage(image);
    const std::size_t received = keyboard->Received().size();

    for (int operation = Scan; operation <= Abort; ++operation) {
        for (int32_t state : refusing[operation]) {
            SCOPED_TRACE(std::string(names[operation]) + " in state " + std::to_string(state));
            // Forcing the state avoids driving the keyboard into it, so one engine can serve all
            // the pairs.
            engine->SetDeviceState(static_cast<Engine::DeviceState>(state));
            // Set on every pass, so that the running result given to state 8 does not carry over
            // into the next operation's states.
            engine->SetUpdateResult(state == Engine::Updating ? Engine::UpdateRunning : Engine::NoResult);
            // Drops what forcing the state posted; the check below must see the refused call
            // alone.
            log->Take();
            // Starts as success, so an operation without a case of its own would fail the check.
            OVRESULT result = S_OK;
            switch (operation) {
            case Scan:
                result = engine->ScanForDevices();
                break;
            case Select:
                result = engine->SelectDevice(0);
                break;
            case Refresh:
                result = engine->RefreshSelectedDevice();
                break;
            case Enter:
                result = engine->EnterUpdateMode();
                break;
            case Start:
                result = engine->StartUpdate();
                break;
            case Abort:
                result = engine->SetDeviceAbortFlag();
                break;
            }
            // A refusal has to be complete: an error is answered, the state stays and nothing is
            // posted.
            EXPECT_EQ(result, E_FAIL);
            EXPECT_EQ(engine->GetDeviceState(), state);
            EXPECT_EQ(log->Take(), Entries{});
        }
    }
    // None of the 36 refused calls (3 + 5 + 5 + 7 + 8 + 8) may have sent the keyboard a message.
    EXPECT_EQ(keyboard->Received().size(), received);
    engine->SetUpdateResult(Engine::NoResult);
}

} // namespace
} // namespace OV::Testing
