/*
 * Drives the updater's main control through whole user actions and checks what the window then
 * shows, against an engine whose answers the bed scripts. A click reaches the control at once,
 * while the notifications it leads to stay queued until Pump or FinishTransfer delivers them, so
 * most steps are a click, a pump and then checks on the engine's state, the visible children and
 * the label texts. The keyboards in `connected` are copied when an engine is made, so they are set
 * before Open; transfer and refresh scripts go onto the engine that exists after Open, or in
 * through a replaced processor when Open itself starts the update. Sleeps and probes move only the
 * bed's clock, which lets the tests count the polling exactly without waiting for it.
 */
#include "tests/FirmwareUpdater/UI/MainWindowBed.h"

#include "OVFramework/ControlBase/MenuItemUpdater.h"
#include "OVFramework/Controls/Panel.h"
#include "OVFramework/ObjectBase/Exception.h"
#include "tests/Support/SanitizerReports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <optional>
#include <set>
#include <string>

namespace OV::Testing {
namespace {

using namespace std::chrono_literals;
using Engine = LUpdateEngineInterface;
using Names = std::set<std::string>;

// Enter as the OS window hands it over: the key-down bit and the virtual key.
constexpr uint32_t kEnter = 0x200D0000;

// The transfer sends half the image, then waits for the test before it sends the rest.
void HoldTransfer(MainWindowBed& bed, std::atomic<bool>& release) {
    // Replaces the script of the engine the bed holds now, so an engine must already have been
    // made. The flag is captured by reference and must live until the transfer has ended. The wait
    // is limited, so a test that never sets the flag still gets its transfer ended after ten
    // seconds.
    bed.engine->transfer = [&release](ScriptedEngine& engine) {
        engine.PostFirmwareUpdateProgress(0, 0.5, true, -1, false);
        TestSupport::WaitUntil([&release] { return release.load(); }, 10s);
        engine.SetUpdateResult(Engine::UpdateSent);
        return S_OK;
    };
}

// The default keyboard starts outside its update mode, so this is the long way: UPDATE FIRMWARE
// asks for the restart, NEXT probes once and finds the keyboard ready, and that same click starts
// the transfer.
TEST(MainControl, TheUpdateRoadFromNormalModeEndsWithTheKeyboardUpdated) {
    MainWindowBed bed;
    bed.Open();
    EXPECT_TRUE(bed.Visible().contains("buttonUpdateFirmware"));
    std::atomic<bool> release{false};
    HoldTransfer(bed, release);

    bed.Click(u"buttonUpdateFirmware");
    bed.Pump();
    EXPECT_EQ(bed.engine->GetDeviceState(), Engine::EnteringUpdateMode);
    // The whole set is compared, not single names, so a child that wrongly stays visible fails the
    // test as well as one that is missing. Visible leaves out the menu bar.
    EXPECT_EQ(bed.Visible(), (Names{"labelDeviceInformation", "labelFirmwareFileInformation",
                                    "labelFileFirmwareVersion", "labelUpdateProcessInformation",
                                    "buttonManualDeviceReadyForUpdateButton", "buttonExit"}));

    bed.Click(u"buttonManualDeviceReadyForUpdateButton");
    bed.Pump();
    EXPECT_EQ(bed.engine->GetDeviceState(), Engine::Updating);
    EXPECT_EQ(bed.Visible(),
              (Names{"labelFileFirmwareVersion", "labelUpdateProcessInformation", "progressBar"}));
    // The transfer's worker posts its progress in its own time.
    EXPECT_TRUE(TestSupport::WaitUntil([&] {
        // The progress comes from another thread, so one Pump could run before it is posted.
        // Pumping inside the wait delivers it whenever it arrives.
        bed.Pump();
        return bed.control->FindChildByName(u"progressBar")->GetValue() == 0.5;
    })) << "no progress";
    EXPECT_FALSE(bed.control->IsUpdateNotRunning());

    // No Pump may come between the release and FinishTransfer. FinishTransfer subscribes its
    // recorder first and pumps afterwards; a completion delivered earlier would go unrecorded and
    // its wait would end with "no completion".
    release = true;
    bed.FinishTransfer();
    // The keyboard came back at the first probe, half a second after the transfer.
    EXPECT_EQ(bed.sleeps, 1);
    EXPECT_TRUE(bed.control->IsUpdateNotRunning());
    EXPECT_EQ(bed.Text("labelUpdateProcessInformation"),
              "Your KD25 has been successfully updated. You may now close this application.");
    EXPECT_EQ(bed.Visible(), (Names{"labelDeviceFirmwareVersion", "labelFileFirmwareVersion",
                                    "labelUpdateProcessInformation", "buttonExit"}));
}

TEST(MainControl, NextWhileTheKeyboardIsStillAwayDoesNothing) {
    MainWindowBed bed;
    // The scripted keyboard is ready once the probe count reaches 3. The single NEXT below makes
    // it 1, so the engine stays in EnteringUpdateMode and the button stays for another try.
    bed.refreshesUntilUpdateMode = 3;
    bed.Open();
    bed.Click(u"buttonUpdateFirmware");
    bed.Pump();
    bed.Click(u"buttonManualDeviceReadyForUpdateButton");
    bed.Pump();
    EXPECT_EQ(bed.engine->GetDeviceState(), Engine::EnteringUpdateMode);
    EXPECT_TRUE(bed.Visible().contains("buttonManualDeviceReadyForUpdateButton"));
}

// With no usable image the click must stop before it touches the keyboard: the device state is
// unchanged and the probe count is still zero.
TEST(MainControl, AMissingImageMakesTheUpdateButtonDoNothing) {
    MainWindowBed bed;
    bed.Open(u"", u"/nonexistent/KDSeries49.led");
    bed.Click(u"buttonUpdateFirmware");
    bed.Pump();
    EXPECT_EQ(bed.engine->GetDeviceState(), Engine::NormalMode);
    EXPECT_EQ(bed.probes, 0);
}

// Each probe may wait long for the keyboard's answer: the polling ends by the time passed, keeping its
// rhythm.
TEST(MainControl, ThePollingAfterAnUpdateEndsWithinTenSeconds) {
    struct Case {
        std::chrono::milliseconds probeTime;
        int probes;
    };
    // With half-second sleeps, instant probes give 20 rounds in 10 s. Probes of 2 s make rounds of
    // 2.5 s that end at 2.5, 5, 7.5 and 10 s, so 4. Probes of 9 s end the first round at 9.5 s,
    // still under the limit, so a second one runs and ends at 19 s.
    for (const Case& test : {Case{0ms, 20}, Case{2000ms, 4}, Case{9000ms, 2}}) {
        SCOPED_TRACE(test.probeTime.count());
        MainWindowBed bed;
        // A keyboard already in update mode lets the click start the transfer directly, so no
        // probe for entering that mode is mixed into the counts.
        bed.connected = {ScriptedEngine::Device(true, Engine::NoReason, S_OK, MainWindowBed::Version(5))};
        // Far more than the 20 probes of the longest case, so only the passed time can end the
        // polling.
        bed.refreshesUntilBack = 1000;
        bed.Open();
        // Set after Open, so that only the polling's probes take this long. The refresh script
        // reads the value at each probe, so the engine already made follows the change.
        bed.probeTime = test.probeTime;
        const auto start = bed.now;
        bed.Click(u"buttonUpdateFirmware");
        bed.FinishTransfer();
        EXPECT_EQ(bed.probes, test.probes);
        EXPECT_EQ(bed.sleeps, test.probes);
        // The limit is tested between rounds, so a round begun just under ten seconds still runs
        // to its end: one more sleep and one more probe. For 9 s probes that allows less than 19.5
        // s, and the run takes 19 s.
        EXPECT_LT(bed.now - start, 10000ms + 500ms + test.probeTime);
        EXPECT_TRUE(bed.Text("labelUpdateProcessInformation").starts_with("Your KD25 is not responding"));
        EXPECT_TRUE(bed.Visible().contains("buttonReinitialize"));
    }
}

TEST(MainControl, AFailedTransferShowsTheFailureWithRestart) {
    MainWindowBed bed;
    bed.connected = {ScriptedEngine::Device(true, Engine::NoReason, S_OK, MainWindowBed::Version(5))};
    bed.Open();
    // Sets both the result and the device state before it returns, since the window chooses its
    // children from the two together.
    bed.engine->transfer = [](ScriptedEngine& engine) {
        engine.SetUpdateResult(Engine::UpdateFailed);
        engine.SetDeviceState(Engine::CannotUpdate);
        return E_FAIL;
    };
    bed.Click(u"buttonUpdateFirmware");
    bed.FinishTransfer();
    // A failed transfer does not restart the keyboard, so the polling for its return must not
    // begin at all.
    EXPECT_EQ(bed.sleeps, 0);
    EXPECT_EQ(bed.Visible(), (Names{"labelFirmwareFileInformation", "labelDeviceCannotUpdateError",
                                    "labelFileFirmwareVersion", "buttonReinitialize", "buttonExit"}));
}

// A stop by signal stops the transfer under way, or keeps the one that NEXT would start from starting (the
// signal comes while NEXT probes the keyboard): the window says so, not that the keyboard failed, for a
// second of the application's clock, with no button, and then asks for the exit.
TEST(MainControl, AStopBySignalIsShownForASecondAndThenEndsTheWindow) {
    for (const bool transferring : {true, false}) {
        SCOPED_TRACE(transferring ? "during the transfer" : "between NEXT and the transfer");
        MainWindowBed bed;
        // Called from inside the engine's scripts below, so that the stop arrives at an exact
        // point of the transfer or of the probe rather than at a moment left to timing.
        const auto stop = [&bed] {
            bed.updater.processor->RequestStop(SIGTERM);
        };
        if (transferring) {
            bed.connected = {ScriptedEngine::Device(true, Engine::NoReason, S_OK, MainWindowBed::Version(5))};
            bed.Open();
            // The engine ends a stopped transfer as one whose keyboard could not be reached.
            bed.engine->connected = {
                ScriptedEngine::Device(true, Engine::DeviceAccessFailure, S_OK, MainWindowBed::Version(5))};
            // The engine took its copy of the keyboards when it was made, so changing the bed's
            // list would have no effect by now. The engine's own list is changed and enumerated
            // again, which brings in the access failure that the stop text must take precedence
            // over.
            bed.engine->EnumerateDevices();
            bed.engine->transfer = [stop](ScriptedEngine& engine) {
                stop();
                EXPECT_TRUE(engine.IsAbortRequested());
                // The same result and device state as an ordinary failed transfer, which would
                // show the error label and RESTART. Only the stop request makes the window choose
                // its other text.
                engine.SetUpdateResult(Engine::UpdateFailed);
                engine.SetDeviceState(Engine::CannotUpdate);
                return E_ABORT;
            };
            bed.Click(u"buttonUpdateFirmware");
            bed.FinishTransfer();
        } else {
            bed.Open();
            bed.Click(u"buttonUpdateFirmware");
            bed.Pump();
            // The capture copies the bed's refresh script before the assignment replaces it, so
            // the new script can stop first and then let the keyboard answer as usual. Calling the
            // engine's member from inside the script would call the script itself without end.
            bed.engine->refresh = [stop, probe = bed.engine->refresh](ScriptedEngine& engine) {
                stop();
                return probe(engine);
            };
            bed.Click(u"buttonManualDeviceReadyForUpdateButton");
            bed.Pump();
            // The probe did find the keyboard ready, so nothing but the stop request kept NEXT
            // from going on to the transfer.
            EXPECT_EQ(bed.engine->GetDeviceState(), Engine::ReadyToUpdate) << "the transfer started";
            EXPECT_EQ(bed.engine->GetUpdateResult(false), Engine::NoResult);
        }
        EXPECT_EQ(bed.Text("labelUpdateProcessInformation"),
                  "The update was stopped because Flashwell was asked to close. Your KD25 has not been "
                  "updated.");
        EXPECT_EQ(bed.Visible(), (Names{"labelFileFirmwareVersion", "labelUpdateProcessInformation"}));
        EXPECT_TRUE(bed.control->IsShowingStop());

        DeliveryLog log;
        const RCPtr<LRecorder> application = LRecorder::Create("application", &log);
        application->Subscribe(GetApplicationNotificationCenter(), u"NID_APP_EXIT_REQ", 0);
        // One step short of the limit must not ask for the exit yet, and the single step after it
        // must. Together they fix the time exactly, not just roughly.
        bed.Idle(LMainControl::kStopShownFor - 1);
        bed.Pump();
        EXPECT_TRUE(log.empty());
        bed.Idle(1);
        bed.Pump();
        EXPECT_EQ(log, DeliveryLog{"application:NID_APP_EXIT_REQ"});
        EXPECT_FALSE(bed.control->IsShowingStop());
        // The recorder writes into the local log through a pointer, so it is unsubscribed before
        // the log goes out of scope and while the bed has yet to be taken down.
        application->UnsubscribeAll();
    }
}

TEST(MainControl, StartingTheUpdateAutomaticallyOpensOnTheTransfer) {
    MainWindowBed bed;
    bed.connected = {ScriptedEngine::Device(true, Engine::NoReason, S_OK, MainWindowBed::Version(5))};
    std::atomic<bool> release{false};
    // The update starts inside Open, too early for a script set afterwards. The processor is
    // therefore replaced with one whose engine is held from its creation; NewEngine also stores
    // the engine in the bed, which is where HoldTransfer looks for it.
    bed.updater.processor = LUpdateProcessor::Create([&] {
        RCPtr<ScriptedEngine> engine = bed.NewEngine();
        HoldTransfer(bed, release);
        return RCPtr<Engine>(engine);
    });
    bed.Open(u"-START_UPDATE_AUTOMATICALLY");
    EXPECT_EQ(bed.Visible(),
              (Names{"labelFileFirmwareVersion", "labelUpdateProcessInformation", "progressBar"}));
    EXPECT_EQ(bed.Text("labelUpdateProcessInformation"),
              "Firmware update in progress. Do not disconnect KD25.");
    release = true;
    bed.FinishTransfer();
    EXPECT_EQ(bed.Text("labelUpdateProcessInformation"),
              "Your KD25 has been successfully updated. You may now close this application.");
}

TEST(MainControl, ExitAsksTheApplicationWhichTheEngineAnswersThroughTheControl) {
    MainWindowBed bed;
    bed.connected = {ScriptedEngine::Device(true, Engine::NoReason, S_OK, MainWindowBed::Version(5))};
    bed.Open();
    DeliveryLog log;
    const RCPtr<LRecorder> application = LRecorder::Create("application", &log);
    application->Subscribe(GetApplicationNotificationCenter(), u"NID_APP_EXIT_REQ", 0);
    bed.Click(u"buttonExit");
    // The click is not pumped by itself; Command pumps at its end, and by then both requests must
    // have arrived, one from the button and one from the menu.
    bed.Command(u"NID_MENU_FILE_EXIT_REQ");
    EXPECT_EQ(log, (DeliveryLog{"application:NID_APP_EXIT_REQ", "application:NID_APP_EXIT_REQ"}));
    application->UnsubscribeAll();
}

// The first two cases replace a missing image with a readable one through either command. The
// third goes the other way and shows that a bad choice is taken over too: the file state becomes
// FileInvalid and the update button disappears, rather than the old image being kept.
TEST(MainControl, BothFileCommandsChooseTheImage) {
    struct Case {
        const char16_t* command;
        const char16_t* startImage;
        const char16_t* chosen;
        Engine::FirmwareFileState state;
    };
    const Case cases[] = {
        {u"NID_MENU_FILE_SELECT", u"/nonexistent/a.led", u"/proc/self/exe", Engine::FileFoundWithVersion},
        {u"NID_MENU_FILE_ITEM_1", u"/nonexistent/a.led", u"/proc/self/exe", Engine::FileFoundWithVersion},
        {u"NID_MENU_FILE_SELECT", u"/proc/self/exe", u"/nonexistent/b.led", Engine::FileInvalid},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(WString(test.command).ToUTF8().GetBuffer());
        MainWindowBed bed;
        bed.Open(u"", test.startImage);
        // Stays empty if the chooser is not called, so the comparison below also proves that the
        // command asked for a file.
        std::vector<std::string> asked;
        bed.control->SetFileChooser([&](const WString& filter, const WString& extension,
                                        const WString& title) {
            asked = {filter.ToUTF8().GetBuffer(), extension.ToUTF8().GetBuffer(), title.ToUTF8().GetBuffer()};
            return std::optional<WString>(test.chosen);
        });
        bed.Command(test.command);
        EXPECT_EQ(bed.engine->GetFirmwareFileState(), test.state);
        EXPECT_EQ(asked,
                  (std::vector<std::string>{"Firmware Files (*.led;*.bin)|*.led;*.bin|All files (*.*)|*.*",
                                            "*.led", "Select Firmware File"}));
        EXPECT_EQ(bed.Visible().contains("buttonUpdateFirmware"), test.state == Engine::FileFoundWithVersion);
    }
}

// The file menu as a user works it: a click on "File", then on its item. The chosen image replaces the
// missing one, and the button that had the focus has it again.
TEST(MainControl, TheFileMenuChoosesTheImageAndGivesTheFocusBack) {
    MainWindowBed bed;
    bed.Open(u"", u"/nonexistent/a.led");
    // The window must be laid out before the menu is used, because the clicks below go to
    // positions in the window and not to controls by name.
    bed.ShowWindow();
    int asked = 0;
    bed.control->SetFileChooser([&](const WString&, const WString&, const WString&) {
        ++asked;
        return std::optional<WString>(u"/proc/self/exe");
    });
    ASSERT_EQ(bed.engine->GetFirmwareFileState(), Engine::FileInvalid);
    LControl& exit = *bed.control->FindChildByName(u"buttonExit");
    // Focus is put on a button that stays visible whatever the image is, so that a lost focus can
    // only come from the menu.
    exit.SetFocus(true);
    ASSERT_EQ(bed.window->GetFocusControl().Get(), &exit);

    LPopupMenu* popup = TestSupport::OpenMenu(bed, u"File");
    ASSERT_TRUE(popup) << "the menu did not open";
    ASSERT_EQ(popup->GetItemCount(), 1);
    EXPECT_EQ(popup->GetItemText(0), u"Select Firmware File");
    const PointT<int32_t> item = TestSupport::ItemInWindow(*popup, 0);
    bed.Move(item);
    bed.Press(item);
    bed.Release(item);
    bed.Pump();
    // Press and release together are one choice, so the file is asked for once and not once for
    // each of them.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(bed.engine->GetFirmwareFileState(), Engine::FileFoundWithVersion);
    EXPECT_EQ(bed.window->GetFocusControl().Get(), &exit);
    EXPECT_FALSE(popup->IsShowing(false));
}

// The image being sent stays the image: its menu item is disabled during the transfer, and a command that
// comes all the same chooses nothing.
TEST(MainControl, TheFileMenuItemIsDisabledWhileTheImageIsSent) {
    MainWindowBed bed;
    bed.connected = {ScriptedEngine::Device(true, Engine::NoReason, S_OK, MainWindowBed::Version(5))};
    bed.Open();
    bed.ShowWindow();
    int asked = 0;
    bed.control->SetFileChooser([&](const WString&, const WString&, const WString&) {
        ++asked;
        // A missing file on purpose: if the chooser's answer were taken, the file state would turn
        // to FileInvalid and the check after the commands would show it.
        return std::optional<WString>(u"/nonexistent/other.led");
    });
    const auto itemEnabled = [&bed] {
        LPopupMenu* popup = TestSupport::OpenMenu(bed, u"File");
        EXPECT_TRUE(popup) << "the menu did not open";
        LMenuItemInfo item;
        // Both a menu that did not open and an item that could not be read count as disabled. The
        // check before the transfer, which expects true, shows that the helper can read the item
        // at all.
        const bool enabled = popup && Succeeded(popup->GetMenu()->GetItemInfo(0, item)) && item.enabled;
        // A second click on the title closes the menu.
        EXPECT_FALSE(TestSupport::OpenMenu(bed, u"File"));
        // Settles the closing before the next call. Were the menu still open then, the click on
        // its title would close it and the helper would find no popup.
        bed.Pump();
        return enabled;
    };
    EXPECT_TRUE(itemEnabled()) << "before";
    std::atomic<bool> release{false};
    HoldTransfer(bed, release);
    bed.Click(u"buttonUpdateFirmware");
    bed.Pump();
    ASSERT_FALSE(bed.control->IsUpdateNotRunning());
    EXPECT_FALSE(itemEnabled()) << "during";
    // Sent straight to the window, past the disabled item, so the control itself has to refuse
    // them while the transfer runs.
    for (const char16_t* command : {u"NID_MENU_FILE_SELECT", u"NID_MENU_FILE_ITEM_1"})
        bed.Command(command);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(bed.engine->GetFirmwareFileState(), Engine::FileFoundWithVersion);
    release = true;
    bed.FinishTransfer();
    EXPECT_TRUE(itemEnabled());
}

// Enter pressed again after UPDATE FIRMWARE goes on with NEXT, which takes the button's place and its focus.
TEST(MainControl, TheFocusOfAHiddenUpdateButtonGoesToTheButtonInItsPlace) {
    MainWindowBed bed;
    // Keeps the keyboard away through the second Enter, which makes only the first of three needed
    // probes. With the default of 1 that Enter would start the transfer, and NEXT would be hidden
    // instead of keeping its focus.
    bed.refreshesUntilUpdateMode = 3;
    bed.Open();
    bed.ShowWindow();
    LControl& update = *bed.control->FindChildByName(u"buttonUpdateFirmware");
    LControl& next = *bed.control->FindChildByName(u"buttonManualDeviceReadyForUpdateButton");
    update.SetFocus(true);
    ASSERT_EQ(bed.window->GetFocusControl().Get(), &update);
    // A button clicks a moment after its key.
    bed.Key(kEnter);
    bed.Idle(200);
    bed.Pump();
    ASSERT_EQ(bed.engine->GetDeviceState(), Engine::EnteringUpdateMode);
    EXPECT_EQ(bed.window->GetFocusControl().Get(), &next);
    // Still away: NEXT stays, with the focus.
    bed.Key(kEnter);
    bed.Idle(200);
    bed.Pump();
    EXPECT_EQ(bed.window->GetFocusControl().Get(), &next);
}

// Whoever started the update, the window waits for the keyboard's restart with the same text and without
// RESTART until the wait is over.
TEST(MainControl, AnUpdateStartedByTheCommandLineWaitsForTheRestartAsAClickedOne) {
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "command line" : "click");
        MainWindowBed bed;
        bed.connected = {ScriptedEngine::Device(true, Engine::NoReason, S_OK, MainWindowBed::Version(5))};
        // Each round sleeps and then probes, and the third probe brings the keyboard back, so
        // exactly three sleeps can look at the window while it waits.
        bed.refreshesUntilBack = 3;
        std::atomic<bool> release{false};
        // Both ways of starting use the same held engine, so the release comes after the waits are
        // replaced in either case and no sleep of the polling goes unseen.
        bed.updater.processor = LUpdateProcessor::Create([&] {
            RCPtr<ScriptedEngine> engine = bed.NewEngine();
            HoldTransfer(bed, release);
            return RCPtr<Engine>(engine);
        });
        bed.Open(automatic ? u"-START_UPDATE_AUTOMATICALLY" : u"");
        if (!automatic)
            bed.Click(u"buttonUpdateFirmware");
        ASSERT_FALSE(bed.control->IsUpdateNotRunning());
        std::vector<std::string> waiting;
        // Each sleep becomes a look at the window in the middle of the wait, at a point the test
        // could not reach from outside. This sleep does not advance the clock and probes take no
        // time here, so the polling ends by the keyboard's return and not by the time limit.
        bed.control->SetWaits({[&](std::chrono::milliseconds) {
                                   const Names shown = bed.Visible();
                                   waiting.push_back(
                                       bed.Text("labelUpdateProcessInformation") +
                                       (shown.contains("buttonReinitialize") ? " RESTART" : ""));
                               },
                               [&bed] {
                                   return bed.now;
                               }});
        release = true;
        bed.FinishTransfer();
        EXPECT_EQ(waiting, std::vector<std::string>(3, "Waiting for device to reset."));
        EXPECT_EQ(bed.Text("labelUpdateProcessInformation"),
                  "Your KD25 has been successfully updated. You may now close this application.");
    }
}

TEST(MainControl, AllowDowngradeFlipsTheCheckMark) {
    MainWindowBed bed;
    bed.Open();
    // As a menu asks its owner, through the control's slot.
    LControl& owner = *bed.control;
    // Checked beforehand, although downgrading is off at the start, so the false expected below
    // has to be written by the control and cannot be left over.
    LMenuItemInfo item{true, true, u"Allow Downgrade"};
    EXPECT_EQ(owner.GetMenuItemState(nullptr, 0, u"NID_MENU_OPTIONS_ALLOW_DOWNGRADE", item), 0);
    EXPECT_FALSE(item.checked);
    bed.Command(u"NID_MENU_OPTIONS_ALLOW_DOWNGRADE");
    EXPECT_EQ(owner.GetMenuItemState(nullptr, 0, u"NID_MENU_OPTIONS_ALLOW_DOWNGRADE", item), 0);
    EXPECT_TRUE(item.checked);
    EXPECT_TRUE(item.enabled);
    EXPECT_EQ(item.text, u"Allow Downgrade");
    // Values opposite to a plain enabled, unchecked item, so any write by the control to an item
    // that is not its own would show.
    LMenuItemInfo other{false, true, u"About"};
    EXPECT_EQ(owner.GetMenuItemState(nullptr, 1, u"NID_MENU_HELP_ABOUT", other), 0);
    EXPECT_TRUE(other.checked);
    EXPECT_FALSE(other.enabled);
}

// Several keyboards: the first one is taken, as the text says, and the window goes on.
TEST(MainControl, SeveralKeyboardsTakeTheFirstAndGoOn) {
    MainWindowBed bed;
    // The two keyboards differ in their mode: the first is in normal mode and the second in update
    // mode. The device state therefore confirms which one was taken, besides the index.
    bed.connected = {ScriptedEngine::Device(false, Engine::NoReason, S_OK, MainWindowBed::Version(5)),
                     ScriptedEngine::Device(true)};
    testing::internal::CaptureStderr();
    bed.Open();
    const std::string error = TestSupport::CapturedStandardError();
    EXPECT_EQ(bed.engine->GetSelectedDeviceIndex(), 0);
    EXPECT_EQ(bed.engine->GetDeviceState(), Engine::NormalMode);
    EXPECT_TRUE(bed.Visible().contains("buttonUpdateFirmware"));
    const std::string text = "Multiple devices found. Handling multiple devices is not implemented. Only the "
                             "first connected device will be updated.";
    EXPECT_NE(error.find(text), std::string::npos) << error;
    // First and last occurrence are the same place, so the message was written once. The check
    // before it is needed, as two failed searches would also be equal.
    EXPECT_EQ(error.find(text), error.rfind(text));
}

TEST(MainControl, NoKeyboardWithoutAScanButtonAsksToPlugItIn) {
    // Unlike the children in the next test, this one is optional: the window builds without it,
    // and the label's text has to tell the user what to do instead.
    MainWindowBed bed("buttonScanForDevice");
    bed.connected = {};
    bed.Open();
    EXPECT_EQ(bed.engine->GetDeviceState(), Engine::NoDeviceFound);
    EXPECT_TRUE(bed.Text("labelDeviceInformation").starts_with("KD25 device not found."));
}

TEST(MainControl, AMissingRequiredChildIsNamedWithItsLine) {
    // The number beside each name is the last part of the expected error text, and the whole text
    // is compared, so a pair fails when either half differs from what Initialize reports.
    const std::pair<const char*, int> required[] = {
        {"buttonExit", 58},
        {"buttonUpdateFirmware", 62},
        {"buttonReinitialize", 66},
        {"labelDeviceInformation", 87},
        {"labelFirmwareFileInformation", 90},
        {"labelUpdateProcessInformation", 93},
        {"labelFileFirmwareVersion", 96},
        {"labelDeviceFirmwareVersion", 99},
        {"labelDeviceCannotUpdateError", 102},
        {"progressBar", 105},
    };
    for (const auto& [name, line] : required) {
        SCOPED_TRACE(name);
        MainWindowBed bed(name);
        // Open is not used because it would also pump. Only its first two steps are needed, and
        // with the processor initialised outside the try block, the error caught there comes from
        // building the control.
        bed.updater.processor->Initialize(u"flashwell");
        try {
            // The error leaves Build before it stores the control, so the bed's control stays null
            // and its destructor has nothing to close.
            bed.Build();
            ADD_FAILURE() << "built without " << name;
        } catch (const std::exception& error) {
            EXPECT_EQ(std::string(error.what()),
                      FormatErrorText(ErrorKind::Runtime,
                                      {"Null Pointer", std::string("LMainControl couldn't find ") + name},
                                      {"OV::LMainControl::Initialize", "UI\\MainControl", line}));
        }
    }
}

TEST(MainControl, WithoutRootWindowTheMenusCannotBeReached) {
    MainWindowBed bed;
    bed.Open();
    const RCPtr<LControl> parent(new LPanel(RCPtr<LControl>(), u"parent"));
    // The control is closed and moved under a panel that belongs to no window, so the lookup of
    // the root window, called directly below, finds none.
    bed.control->Close();
    bed.control->SetParent(parent);
    try {
        bed.control->OnRootWindowChanged();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(
            std::string(error.what()),
            "Runtime Error : No Root Window! : OV::LMainControl::ProcessRootWindowAquired : UI\\MainControl "
            ": Line 787");
    }
    // Takes the control out of the panel again before the local panel is released and the bed
    // closes the control once more.
    bed.control->SetParent(RCPtr<LControl>());
}

} // namespace
} // namespace OV::Testing
