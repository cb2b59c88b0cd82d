/*
 * Runs whole updates with a scripted transfer in place of the real one and checks the state, the
 * result and the posted entries they leave. A test prepares the keyboard state, puts a function
 * into engine->transfer and calls StartUpdate, after which the transfer runs on the engine's
 * worker thread. Where timing matters, HeldTransfer stops the worker inside the transfer so that
 * the test can look at the engine in mid-update. The log is shared by all steps of a test, so
 * earlier entries are taken from it before an exact comparison.
 */
#include "OVFramework/Threads/TrafficLight.h"
#include "tests/FirmwareUpdater/Engine/EngineFixture.h"

#include <atomic>
#include <stdexcept>
#include <thread>

namespace OV::Testing {
namespace {

using Engine = LUpdateEngineInterface;

// Bounds the waits that should succeed, so a failure ends the test instead of hanging it. Waits
// that should run out use 20 or 0.
constexpr uint32_t kUpdateDeadline = 10000;

// A transfer that says when it has started and then holds the worker until the test lets it go.
struct HeldTransfer {
    // Set by the worker once it is inside the transfer; the test waits for it before it relies on
    // the update being under way.
    TrafficLight started;
    // Set by the test. Until then the worker stays in the transfer, at most for the deadline.
    TrafficLight release;
};

TEST_F(EngineTest, AnUpdateRunsFromStartToCompletionOnTheWorker) {
    PrepareSelectedKeyboard(Engine::Updating);
    // The flag is accepted only because the state is Updating at this point; in ReadyToUpdate the
    // call returns E_FAIL. That is why the state goes to ReadyToUpdate afterwards and not before.
    ASSERT_EQ(engine->SetDeviceAbortFlag(), S_OK); // left over from an earlier run
    engine->SetDeviceState(Engine::ReadyToUpdate);
    log->Take();

    HeldTransfer held;
    // Both start with the opposite of the expected value, so a transfer that never ran would fail
    // the test.
    bool abortAtStart = true, abortAtEnd = false;
    engine->transfer = [&](ScriptedEngine& e) {
        // False here shows that StartUpdate cleared the flag left set above.
        abortAtStart = e.IsAbortRequested();
        held.started.Set();
        held.release.Wait(kUpdateDeadline);
        abortAtEnd = e.IsAbortRequested();
        e.PostFirmwareUpdateProgress(0, 1.0, true, -1, false);
        e.SetUpdateResult(Engine::UpdateSent);
        return S_OK;
    };
    ASSERT_EQ(engine->StartUpdate(), S_OK);
    // Running before the worker has even been scheduled: a wait now covers the update.
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::UpdateRunning);
    EXPECT_EQ(engine->GetDeviceState(), Engine::Updating);
    ASSERT_EQ(held.started.Wait(kUpdateDeadline), WaitSignalled);
    // The transfer is still held, so this short wait must run out and report E_FAIL.
    EXPECT_EQ(engine->WaitForUpdateEnd(20), E_FAIL);
    // The flag is only a request: this transfer sees it after its release and still ends as sent.
    EXPECT_EQ(engine->SetDeviceAbortFlag(), S_OK);

    held.release.Set();
    // The two bools are plain variables written by the worker, so they are read only after this
    // wait.
    EXPECT_EQ(engine->WaitForUpdateEnd(kUpdateDeadline), S_OK);
    EXPECT_FALSE(abortAtStart);
    EXPECT_TRUE(abortAtEnd);
    // A DEV entry shows the new state before the old one: 8<-7 is ReadyToUpdate (7) giving way to
    // Updating (8). The PROGRESS entry lists both flags after the -1, unlike the call's arguments.
    EXPECT_EQ(log->TakeUntil("DONE true"), (Entries{"DEV 8<-7", "PROGRESS 0 1 -1 true false", "DONE true"}));
    EXPECT_EQ(engine->GetDeviceState(), Engine::Updating); // until the keyboard is looked at again
    // Reading with true takes an ended result, so the second read finds NoResult.
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::UpdateSent);
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::NoResult);
}

TEST_F(EngineTest, EveryWayOutOfTheTransferEndsWithOneCompletion) {
    // A transfer that returns has set its own result, and its own state where that changes. After
    // an exception of either kind the engine must supply CannotUpdate and UpdateFailed itself. The
    // null transfer of the first row ends as a sent update.
    const struct Row {
        const char* what;
        std::function<OVRESULT(ScriptedEngine&)> transfer;
        int32_t state;
        int32_t result;
        const char* completion;
    } rows[] = {
        {"sent", nullptr, Engine::Updating, Engine::UpdateSent, "DONE true"},
        {"failed",
         [](ScriptedEngine& e) {
             e.SetUpdateResult(Engine::UpdateFailed);
             e.SetDeviceState(Engine::CannotUpdate);
             return E_FAIL;
         },
         Engine::CannotUpdate, Engine::UpdateFailed, "DONE false"},
        {"aborted by the keyboard at the end",
         [](ScriptedEngine& e) {
             e.SetUpdateResult(Engine::UpdateAborted);
             e.SetDeviceState(Engine::ReadyToUpdate);
             return E_ABORT;
         },
         Engine::ReadyToUpdate, Engine::UpdateAborted, "DONE false"},
        {"raised a standard exception", [](ScriptedEngine&) -> OVRESULT { throw std::runtime_error("read"); },
         Engine::CannotUpdate, Engine::UpdateFailed, "DONE false"},
        {"raised something else", [](ScriptedEngine&) -> OVRESULT { throw 42; }, Engine::CannotUpdate,
         Engine::UpdateFailed, "DONE false"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh engine for each row keeps the state and result of one outcome from hiding a
        // fault in the next.
        engine = ScriptedEngine::Create();
        PrepareSelectedKeyboard(Engine::ReadyToUpdate);
        engine->transfer = row.transfer;
        ASSERT_EQ(engine->StartUpdate(), S_OK);
        const Entries posted = log->TakeUntil(row.completion);
        // Calling back() on an empty list is undefined, so the row stops here if nothing came.
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back(), row.completion);
        EXPECT_EQ(std::count(posted.begin(), posted.end(), row.completion), 1);
        EXPECT_EQ(engine->WaitForUpdateEnd(kUpdateDeadline), S_OK);
        EXPECT_EQ(engine->GetDeviceState(), row.state);
        EXPECT_EQ(engine->GetUpdateResult(true), row.result);
        EXPECT_EQ(engine->GetUpdateResult(true), Engine::NoResult);

        // The worker survives every way out and takes the next update.
        engine->transfer = nullptr;
        // The rows leave the engine in Updating, CannotUpdate or ReadyToUpdate, and an update is
        // started from the last of these.
        engine->SetDeviceState(Engine::ReadyToUpdate);
        ASSERT_EQ(engine->StartUpdate(), S_OK);
        EXPECT_EQ(log->TakeUntil("DONE true").back(), "DONE true");
    }
}

// Sets results directly, without a worker: true leaves UpdateRunning in place, and false never
// clears, not even an ended result.
TEST_F(EngineTest, AResultIsClearedOnlyOnceTheUpdateHasEnded) {
    engine->SetUpdateResult(Engine::UpdateRunning);
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::UpdateRunning);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateRunning);
    engine->SetUpdateResult(Engine::UpdateFailed);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateFailed);
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::UpdateFailed);
    EXPECT_EQ(engine->GetUpdateResult(true), Engine::NoResult);
}

TEST_F(EngineTest, AnUpdateNeedsAFoundFile) {
    const struct Row {
        Engine::FirmwareFileState file;
        OVRESULT result;
    } rows[] = {
        {Engine::NoFileDefined, E_FAIL},
        {Engine::FileInvalid, E_FAIL},
        {Engine::FileFound, S_OK},
        {Engine::FileFoundWithVersion, S_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        engine = ScriptedEngine::Create();
        PrepareSelectedKeyboard(Engine::ReadyToUpdate);
        engine->SetFirmwareFileState(row.file);
        // Takes what the preparation posted, so that a refused start can be checked for posting
        // nothing at all.
        log->Take();
        EXPECT_EQ(engine->StartUpdate(), row.result);
        if (Failed(row.result)) {
            EXPECT_EQ(engine->GetDeviceState(), Engine::ReadyToUpdate);
            EXPECT_EQ(log->Take(), Entries{});
        } else {
            // Reading up to the completion also lets this update finish before the next row
            // replaces the engine.
            EXPECT_EQ(log->TakeUntil("DONE true"), (Entries{"DEV 8<-7", "DONE true"}));
        }
    }
}

TEST_F(EngineTest, ARefusedTriggerPutsStateAndResultBack) {
    PrepareSelectedKeyboard(Engine::ReadyToUpdate);
    // The keyboard aborts at the end, and the worker is still busy when the next update is asked for.
    HeldTransfer held;
    engine->transfer = [&](ScriptedEngine& e) {
        // Result and state are already final before the test is told to go on. The engine
        // therefore looks ready for an update while its worker is still inside this function.
        e.SetUpdateResult(Engine::UpdateAborted);
        e.SetDeviceState(Engine::ReadyToUpdate);
        held.started.Set();
        held.release.Wait(kUpdateDeadline);
        return E_ABORT;
    };
    ASSERT_EQ(engine->StartUpdate(), S_OK);
    ASSERT_EQ(held.started.Wait(kUpdateDeadline), WaitSignalled);

    // The state allows a start, but the busy worker does not take it, so the engine has to undo
    // its step to Updating.
    EXPECT_EQ(engine->StartUpdate(), E_FAIL);
    EXPECT_EQ(engine->GetDeviceState(), Engine::ReadyToUpdate);
    EXPECT_EQ(engine->GetUpdateResult(false), Engine::UpdateAborted);
    // Succeeds without waiting although the worker is still held: the restored state and result
    // say that no update is running.
    EXPECT_EQ(engine->WaitForUpdateEnd(0), S_OK);
    EXPECT_EQ(engine->SetDeviceAbortFlag(), E_FAIL);

    held.release.Set();
    // The first pair is the accepted start and the transfer's own return to ReadyToUpdate; the
    // second pair is the refused start and its undoing. Only the accepted update posts a
    // completion.
    EXPECT_EQ(log->TakeUntil("DONE false"),
              (Entries{"DEV 8<-7", "DEV 7<-8", "DEV 8<-7", "DEV 7<-8", "DONE false"}));
    // Nothing is stuck: the next update goes.
    engine->transfer = nullptr;
    ASSERT_EQ(engine->StartUpdate(), S_OK);
    EXPECT_EQ(log->TakeUntil("DONE true").back(), "DONE true");
}

TEST_F(EngineTest, AnEngineReleasedDuringAnUpdateGoesWhenTheTransferEnds) {
    PrepareSelectedKeyboard(Engine::ReadyToUpdate);
    HeldTransfer held;
    std::thread::id worker;
    std::thread::id destroyedOn;
    TrafficLight destroyed;
    engine->transfer = [&](ScriptedEngine& e) {
        worker = std::this_thread::get_id();
        held.started.Set();
        held.release.Wait(kUpdateDeadline);
        e.PostFirmwareUpdateProgress(0, 1.0, true, -1, false);
        e.SetUpdateResult(Engine::UpdateSent);
        return S_OK;
    };
    engine->onDestroyed = [&] {
        // Stored before the light is set, so the test reads a finished value once its wait
        // returns.
        destroyedOn = std::this_thread::get_id();
        destroyed.Set();
    };
    ASSERT_EQ(engine->StartUpdate(), S_OK);
    ASSERT_EQ(held.started.Wait(kUpdateDeadline), WaitSignalled);
    engine = nullptr; // the worker's task is now the only holder
    // A wait of 0 only asks: the held transfer must still keep the engine alive.
    EXPECT_EQ(destroyed.Wait(0), WaitTimedOut);

    held.release.Set();
    ASSERT_EQ(destroyed.Wait(kUpdateDeadline), WaitSignalled);
    // The last reference is dropped on the worker, so the engine's destructor runs on that thread
    // and not on the test's.
    EXPECT_EQ(destroyedOn, worker);
    EXPECT_EQ(log->TakeUntil("DONE true"), (Entries{"DEV 8<-7", "PROGRESS 0 1 -1 true false", "DONE true"}));
}

TEST_F(EngineTest, TheWorkerRunsOnlyTheUpdateTask) {
    // Covers a null parameter, a holder of another type, and a holder of the right type whose
    // value is not the update task.
    const struct Row {
        const char* what;
        RCPtr<LRefCountedObject> params;
    } rows[] = {
        {"no task", nullptr},
        {"another holder", LHolder<int>::Create(1)},
        {"another task", LHolder<Engine::ThreadWorkerTask>::Create(static_cast<Engine::ThreadWorkerTask>(2))},
    };
    bool ran = false;
    engine->transfer = [&](ScriptedEngine&) {
        ran = true;
        return S_OK;
    };
    for (Row row : rows) {
        SCOPED_TRACE(row.what);
        // DoWork is called directly on the test's thread, so ran needs no synchronisation.
        EXPECT_EQ(engine->DoWork(row.params), E_FAIL);
    }
    EXPECT_FALSE(ran);
    EXPECT_EQ(log->Take(), Entries{});
}

} // namespace
} // namespace OV::Testing
