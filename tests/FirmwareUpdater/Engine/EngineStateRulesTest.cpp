/*
 * Checks a scripted engine's rules without a real keyboard: which operations each device state
 * admits, where scans and selections lead, how a firmware file and its version are judged, and
 * what is announced. The fixture's engine and log are shared by the helpers: the tests act on the
 * engine, then drain the log and compare the text entries. A DEV or FILE entry gives the new state
 * first and the old one second, so DEV 5<-3 means state 3 was left for 5. Taking the log empties
 * it, so the order of calls and takes decides which entries a check sees.
 */
#include "tests/FirmwareUpdater/Engine/EngineFixture.h"
#include "tests/Support/PrintableString.h"

#include <functional>
#include <set>

namespace OV::Testing {
namespace {

using Engine = LUpdateEngineInterface;
using Device = ScriptedEngine::Device;

// Index -1 stands for no selection. The final empty log also shows that neither Initialize nor the
// wait announces anything.
TEST_F(EngineTest, StartsWithNothingDefined) {
    EXPECT_EQ(engine->GetDeviceState(), Engine::NoDeviceDefined);
    EXPECT_EQ(engine->GetFirmwareFileState(), Engine::NoFileDefined);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::NoResult);
    EXPECT_EQ(engine->GetSelectedDeviceIndex(), -1);
    EXPECT_EQ(engine->Initialize(u"-SILENT"), S_OK);
    EXPECT_EQ(engine->WaitForUpdateEnd(0), S_OK); // nothing runs
    EXPECT_TRUE(log->Take().empty());
}

// Each operation against every device state: refused ones answer E_FAIL and change and post nothing.
TEST_F(EngineTest, RefusedOperationsPerState) {
    // The numbers in refusedIn are device states, 0 to 8; a state not listed must accept the
    // operation. StartUpdate, for example, leaves out only 7 and SetDeviceAbortFlag only 8.
    const struct Row {
        const char* operation;
        std::set<int32_t> refusedIn;
        std::function<OVRESULT(ScriptedEngine&)> call;
    } rows[] = {
        {"SetDeviceDefinitions",
         {2, 6, 8},
         [](ScriptedEngine& e) {
             return e.SetDeviceDefinitions(Array<Engine::DeviceDefinition>());
         }},
        {"ScanForDevices",
         {2, 6, 8},
         [](ScriptedEngine& e) {
             return e.ScanForDevices();
         }},
        {"SelectDevice",
         {0, 1, 2, 6, 8},
         [](ScriptedEngine& e) {
             return e.SelectDevice(0);
         }},
        {"GetCannotUpdateReason",
         {0, 1, 2, 3, 5, 6, 7, 8},
         [](ScriptedEngine& e) {
             // The 99 proves that the out parameter is written even on refusal: it must come back
             // as NoReason in all nine states, state 4 included.
             int32_t reason = 99;
             const OVRESULT result = e.GetCannotUpdateReason(reason);
             EXPECT_EQ(reason, Engine::NoReason);
             return result;
         }},
        {"GetDeviceFirmwareVersionText",
         {0, 1, 2, 3},
         [](ScriptedEngine& e) {
             WString text;
             const OVRESULT result = e.GetDeviceFirmwareVersionText(text);
             // A refused call still overwrites the text, with N/A, so a caller never shows a stale
             // version.
             EXPECT_EQ(text, Failed(result) ? u"N/A" : u"1.0.0.5");
             return result;
         }},
        {"StartUpdate",
         {0, 1, 2, 3, 4, 5, 6, 8},
         [](ScriptedEngine& e) {
             return e.StartUpdate();
         }},
        {"SetDeviceAbortFlag",
         {0, 1, 2, 3, 4, 5, 6, 7},
         [](ScriptedEngine& e) {
             return e.SetDeviceAbortFlag();
         }},
    };
    for (const Row& row : rows) {
        for (int32_t state = 0; state <= 8; ++state) {
            SCOPED_TRACE(std::string(row.operation) + " in state " + std::to_string(state));
            // A new engine for each pair of operation and state keeps an accepted call from
            // influencing the next one. The preparation must come after it and leave the log
            // empty, or the check for refused calls would see the setup's own entries.
            engine = ScriptedEngine::Create();
            PrepareSelectedKeyboard(state);
            const OVRESULT result = row.call(*engine);
            if (row.refusedIn.count(state)) {
                EXPECT_EQ(result, E_FAIL);
                EXPECT_EQ(engine->GetDeviceState(), state);
                // The prepared selection is 0 even in states such as 0 or 1, so a refused scan or
                // selection that had already reset it to -1 would show here.
                EXPECT_EQ(engine->GetSelectedDeviceIndex(), 0);
                EXPECT_EQ(log->Take(), Entries{});
            } else {
                // Success is any result that is not negative, not just S_OK.
                EXPECT_GE(result, 0);
                if (std::string(row.operation) == "StartUpdate") {
                    // An accepted StartUpdate ends in a completion entry, which is collected here
                    // so that it cannot turn up among the entries of the next round.
                    EXPECT_EQ(log->TakeUntil("DONE true"), (Entries{"DEV 8<-7", "DONE true"}));
                }
            }
        }
    }
}

TEST_F(EngineTest, ScanningSelectsALoneKeyboardAndAnnouncesOnlyWhereItLeads) {
    const FirmwareVersion v105 = Version(1, 0, 0, 5, u"1.0.0.5");
    const struct Row {
        const char* what;
        std::vector<Device> connected;
        OVRESULT enumerated;
        int32_t state;
        int32_t selection;
        // A lone keyboard gives one entry whose old state is 3, though the scan starts from 1: the
        // step from 1 to 3 is made silently and only the move from 3 is posted. With two keyboards
        // the scan ends in 3, so that step itself is posted as DEV 3<-1. Ending in 1 posts
        // nothing, because the state was already 1.
        Entries posted;
    } rows[] = {
        {"none", {}, S_OK, Engine::NoDeviceFound, -1, {}},
        {"one in normal mode",
         {Device(false, Engine::NoReason, S_OK, v105)},
         S_OK,
         Engine::NormalMode,
         0,
         {"DEV 5<-3"}},
        {"one in update mode", {Device(true)}, S_OK, Engine::ReadyToUpdate, 0, {"DEV 7<-3"}},
        {"one that cannot be updated",
         {Device(false, Engine::DeviceAccessFailure)},
         S_OK,
         Engine::CannotUpdate,
         0,
         {"DEV 4<-3"}},
        {"one whose reason cannot be read",
         {Device(false, Engine::NoReason, E_FAIL)},
         S_OK,
         Engine::CannotUpdate,
         0,
         {"DEV 4<-3"}},
        {"two", {Device{}, Device(true)}, S_OK, Engine::NoDeviceSelected, -1, {"DEV 3<-1"}},
        {"one, but the enumeration failed", {Device{}}, E_FAIL, Engine::NoDeviceFound, -1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        engine = ScriptedEngine::Create();
        EXPECT_EQ(engine->SetDeviceDefinitions(Array<Engine::DeviceDefinition>()), S_OK);
        EXPECT_EQ(log->Take(), Entries{"DEV 1<-0"});
        engine->connected = row.connected;
        engine->enumerateResult = row.enumerated;
        // The scan hands back the enumeration's own result. When that is a failure, the keyboard
        // in the list is ignored and nothing is selected.
        EXPECT_EQ(engine->ScanForDevices(), row.enumerated);
        EXPECT_EQ(engine->GetDeviceState(), row.state);
        EXPECT_EQ(engine->GetSelectedDeviceIndex(), row.selection);
        EXPECT_EQ(log->Take(), row.posted);
    }
}

TEST_F(EngineTest, ARescanDropsTheSelectionAndFindsWhatIsThereNow) {
    PrepareSelectedKeyboard(Engine::NormalMode);
    engine->connected.clear();
    EXPECT_EQ(engine->ScanForDevices(), S_OK);
    EXPECT_EQ(engine->GetSelectedDeviceIndex(), -1);
    EXPECT_EQ(log->Take(), Entries{"DEV 1<-5"});
    // The same state again is no change.
    engine->SetDeviceState(Engine::NoDeviceFound);
    EXPECT_EQ(log->Take(), Entries{});
}

TEST_F(EngineTest, SelectingMovesByTheDevicesModeAndReason) {
    // Three keyboards, so that the scan selects none and the first row starts from state 3.
    engine->connected = {Device{}, Device(true), Device(false, Engine::DriverTooOld)};
    engine->SetDeviceDefinitions(Array<Engine::DeviceDefinition>());
    engine->ScanForDevices();
    log->Take();
    // The rows run in order on one engine, so the old state in each entry is the state the row
    // before ended in. An index past the end drops the earlier selection instead of keeping it;
    // the second bad index posts nothing because state 3 is already reached.
    const struct Row {
        uint32_t index;
        OVRESULT result;
        int32_t state;
        int32_t selection;
        Entries posted;
    } rows[] = {
        {1, S_OK, Engine::ReadyToUpdate, 1, {"DEV 7<-3"}},
        {0, S_OK, Engine::NormalMode, 0, {"DEV 5<-7"}},
        {2, S_OK, Engine::CannotUpdate, 2, {"DEV 4<-5"}},
        {3, E_INVALIDARG, Engine::NoDeviceSelected, -1, {"DEV 3<-4"}},
        {0xFFFFFFFF, E_INVALIDARG, Engine::NoDeviceSelected, -1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(engine->SelectDevice(row.index), row.result);
        EXPECT_EQ(engine->GetDeviceState(), row.state);
        EXPECT_EQ(engine->GetSelectedDeviceIndex(), row.selection);
        EXPECT_EQ(log->Take(), row.posted);
    }
    // Failed selections do not block a later valid one.
    EXPECT_EQ(engine->SelectDevice(2), S_OK);
    int32_t reason = 0;
    EXPECT_EQ(engine->GetCannotUpdateReason(reason), S_OK);
    EXPECT_EQ(reason, Engine::DriverTooOld);
}

TEST_F(EngineTest, TheDeviceVersionTextIsNotAvailableWhenItCannotBeRead) {
    engine->connected = {Device(false, Engine::NoReason, S_OK, Version(1, 0, 0, 5, u"1.0.0.5"), E_FAIL)};
    engine->SetDeviceDefinitions(Array<Engine::DeviceDefinition>());
    engine->ScanForDevices();
    // The old text must be replaced although the keyboard was found and only reading its version
    // fails.
    WString text(u"old");
    EXPECT_EQ(engine->GetDeviceFirmwareVersionText(text), E_FAIL);
    EXPECT_EQ(text, u"N/A");
}

TEST_F(EngineTest, TheFirmwareFileGetsTheFixedVersionOnlyWhenItExists) {
    // The steps build on each other: repeating the same good file posts nothing, and the folder
    // then moves state 3 to 1.
    const struct Step {
        const char16_t* path;
        OVRESULT result;
        int32_t state;
        const char16_t* versionText;
        Entries posted;
    } steps[] = {
        {u"/no/such/KDSeries49.led", E_FAIL, Engine::FileInvalid, u"N/A", {"FILE 1<-0"}},
        {u"/proc/self/exe", S_OK, Engine::FileFoundWithVersion, u"1.0.0.6", {"FILE 3<-1"}},
        {u"/proc/self/exe", S_OK, Engine::FileFoundWithVersion, u"1.0.0.6", {}},
        {u"/proc/self", E_FAIL, Engine::FileInvalid, u"N/A", {"FILE 1<-3"}}, // a folder
        {u"", E_FAIL, Engine::FileInvalid, u"N/A", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(Printable(step.path));
        EXPECT_EQ(engine->SetFirmwareFileFixedVersion(step.path), step.result);
        EXPECT_EQ(engine->GetFirmwareFileState(), step.state);
        WString text;
        EXPECT_EQ(engine->GetFirmwareFileVersionText(text),
                  step.state == Engine::FileFoundWithVersion ? S_OK : E_FAIL);
        EXPECT_EQ(text, step.versionText);
        WString path(u"old");
        // A path is kept and returned even when its file was refused; only the empty path answers
        // E_FAIL, and it still clears the old text.
        EXPECT_EQ(engine->GetFirmwareFilePath(path), *step.path ? S_OK : E_FAIL);
        EXPECT_EQ(path, step.path);
        EXPECT_EQ(log->Take(), step.posted);
    }
}

TEST_F(EngineTest, AFirmwareFileMayComeWithItsOwnVersion) {
    EXPECT_EQ(engine->SetFirmwareFile(ExistingFile(), Version(2, 1, 0, 0, u"2.1")), S_OK);
    WString text;
    EXPECT_EQ(engine->GetFirmwareFileVersionText(text), S_OK);
    EXPECT_EQ(text, u"2.1");
    // A version supplied by the caller does not rescue an empty path: the file state falls from 3
    // to 1.
    EXPECT_EQ(engine->SetFirmwareFile(u"", Version(3, 0, 0, 0, u"3")), E_FAIL);
    EXPECT_EQ(engine->GetFirmwareFileState(), Engine::FileInvalid);
    EXPECT_EQ(log->Take(), (Entries{"FILE 3<-0", "FILE 1<-3"}));
}

TEST_F(EngineTest, VersionsCompareByTheirNumbersOnly) {
    const struct Row {
        FirmwareVersion a, b;
        bool less;
    } rows[] = {
        {Version(1, 0, 0, 5, u"1.0.0.5"), Version(1, 0, 0, 6, u"1.0.0.6"), true},
        {Version(1, 0, 0, 6, u"x"), Version(1, 0, 0, 6, u"y"), false},
        {Version(0, 0, 0, 0, u"Unknown"), Version(1, 0, 0, 6, u"1.0.0.6"), true},
        {Version(2, 0, 0, 0, u""), Version(1, 9, 9, 9, u""), false},
        {Version(0xFFFFFFFF, 0, 0, 0, u""), Version(1, 0, 0, 0, u""), false}, // unsigned
        {Version(1, 2, 0, 0, u""), Version(1, 10, 0, 0, u""), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.a < row.b, row.less) << Printable(row.a.text) << " < " << Printable(row.b.text);
}

TEST_F(EngineTest, PostingCanBeSwitchedOffAndOnAgain) {
    engine->SetPostingEnabled(false);
    engine->SetDeviceDefinitions(Array<Engine::DeviceDefinition>());
    engine->SetFirmwareFileFixedVersion(ExistingFile());
    EXPECT_EQ(log->Take(), Entries{});
    engine->SetPostingEnabled(true);
    // The old state 1 in the entry shows that the engine kept changing state while posting was
    // off. The changes missed meanwhile are not delivered later.
    engine->SetDeviceState(Engine::NoDeviceSelected);
    engine->PostFirmwareUpdateProgress(0, 0.5, true, -1, false);
    engine->PostFoundDeviceListChange();
    // The progress entry lists the -1 before the two flags, unlike the order of the call's
    // arguments.
    EXPECT_EQ(log->Take(), (Entries{"DEV 3<-1", "PROGRESS 0 0.5 -1 true false", "LIST"}));
}

} // namespace
} // namespace OV::Testing
