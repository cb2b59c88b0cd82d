/*
 * Runs the updater's root control: engine notifications, button clicks and menu commands become
 * engine calls, and the window is then drawn again from the engine's current values instead of
 * being patched piece by piece. Initialize subscribes, finds the children, takes the update
 * processor and makes the first display before it lets the engine post; OnRootWindowChanged adds
 * the menu commands. Receive passes notifications to the handlers, which share m_updateStarted: it
 * holds from the start of a transfer until the keyboard's restart has been waited for. A stop by
 * signal takes its own path, from ShowStop through OnIdle to RequestExit.
 */
#include "FirmwareUpdater/UI/MainControl.h"

#include "FirmwareUpdater/Engine/FirmwareUpdateCompletedNotificationData.h"
#include "FirmwareUpdater/Engine/FirmwareUpdateProgressNotificationData.h"
#include "FirmwareUpdater/Engine/StateChangeNotificationData.h"
#include "FirmwareUpdater/UI/UpdaterApplication.h"
#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/MenuItemUpdater.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/MainMenu.h"
#include "OVFramework/Controls/ProgressBar.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "OVFramework/ObjectBase/DebugReport.h"
#include "OVFramework/ObjectBase/Exception.h"

#include <string>
#include <thread>

namespace OV {

namespace {

using Engine = LUpdateEngineInterface;
using namespace std::chrono_literals;

constexpr std::string_view kSource = "UI\\MainControl";
constexpr std::string_view kInitialize = "OV::LMainControl::Initialize";
constexpr std::string_view kRootWindowAquired = "OV::LMainControl::ProcessRootWindowAquired";

// The command that the skin's file menu item sends, besides the one the window listens to by design.
constexpr char16_t kMenuFileItem1[] = u"NID_MENU_FILE_ITEM_1";
constexpr char16_t kAllowDowngradeItem[] = u"NID_MENU_OPTIONS_ALLOW_DOWNGRADE";
constexpr char16_t kFileSelectItem[] = u"NID_MENU_FILE_SELECT";

// The limit is tested after a probe, so it decides whether another round starts; a probe already
// under way may end later than that.
constexpr auto kResetPollInterval = 500ms;
constexpr auto kResetPollLimit = 10000ms;

// The wait cursor over the root window for a block of UI-thread work. A busy scope's text would go to the
// status bar, which this window does not have.
class BusyCursor {
public:
    // Keeps its own reference to the window and the cursor that SetCursor hands back, so that the
    // destructor can put exactly that cursor back. Without a window the whole object does nothing.
    explicit BusyCursor(const RCPtr<LRootWindow>& window) : m_window(window) {
        if (m_window)
            m_previous = m_window->SetCursor(LoadCursorByName(kCursorWait));
    }
    // A copy would restore the cursor a second time, possibly over one set in between.
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
    // Runs on an early return or an exception as well, so the wait cursor does not outlast the
    // block.
    ~BusyCursor() {
        if (m_window)
            m_window->SetCursor(m_previous);
    }

private:
    RCPtr<LRootWindow> m_window;
    uintptr_t m_previous = 0;
};

} // namespace

RCPtr<LControl>& LMainControl::Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                      const RCPtr<LControlDescriptor>& descriptor) {
    return ControlCreator<LMainControl>(out, parent, descriptor);
}

// By default the waits are real ones. The clock is the steady one, so a change of the system's
// time neither shortens nor prolongs the polling.
LMainControl::LMainControl(const RCPtr<LControl>& parent, const WString& name)
    : LControl(parent, name), m_waits{
                                  [](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); },
                                  &std::chrono::steady_clock::now} {}

// A failure of the base class is returned as a result, while a failed subscription or a missing
// required child leaves by exception. The order matters: handler table, children, processor, first
// display, and only then the engine's posting.
OVRESULT LMainControl::Initialize() {
    const OVRESULT result = LControl::Initialize();
    if (Failed(result))
        return result;

    // Has to come before the first Register, which uses the table without a test. Receive and
    // OnRootWindowChanged do test it, as they can be called while it is still empty.
    m_notificationHandler = LNotificationHandler<LMainControl>::Create(this);
    const RCPtr<LNotificationDistributor> center(m_applicationCenter);
    Register(&LMainControl::OnDeviceStateChangeNotification, center, NID_DEVICE_STATE_CHANGE,
             {kInitialize, kSource, 50});
    Register(&LMainControl::OnFirmwareFileStateChangeNotification, center, NID_FIRMWARE_FILE_STATE_CHANGE,
             {kInitialize, kSource, 51});
    Register(&LMainControl::OnFoundDeviceListChange, center, NID_FOUND_DEVICE_LIST_CHANGE,
             {kInitialize, kSource, 52});
    Register(&LMainControl::OnFirmwareUpdateProgressNotification, center, NID_FIRMWARE_UPDATE_PROGRESS,
             {kInitialize, kSource, 53});
    Register(&LMainControl::OnFirmwareUpdateCompletedNotification, center, NID_FIRMWARE_UPDATE_COMPLETED,
             {kInitialize, kSource, 55});

    // One row for each button. The member is a reference to the control's own field, so the loop
    // below stores the found child straight into it.
    struct Button {
        RCPtr<LControl>& member;
        const char16_t* name;
        int line;
        bool required;
        Handler handler;
    };
    // The first three buttons must exist. The other three may be absent from a skin: their fields
    // then stay empty and get no click handler, and the code that uses them has to allow for that.
    const Button buttons[] = {
        {m_buttonExit, u"buttonExit", 58, true, &LMainControl::OnExitClicked},
        {m_buttonUpdateFirmware, u"buttonUpdateFirmware", 62, true, &LMainControl::OnUpdateFirmwareClicked},
        {m_buttonReinitialize, u"buttonReinitialize", 66, true, &LMainControl::OnReinitializeClicked},
        {m_buttonScanForDevice, u"buttonScanForDevice", 72, false, &LMainControl::OnScanForDeviceClicked},
        {m_buttonManualDeviceReady, u"buttonManualDeviceReadyForUpdateButton", 78, false,
         &LMainControl::OnManualDeviceReadyClicked},
        {m_buttonManualDeviceRescan, u"buttonManualDeviceHasUpdatedRescanButton", 83, false,
         &LMainControl::OnManualDeviceRescanClicked},
    };
    for (const Button& button : buttons) {
        button.member = FindChild(button.name, button.line, button.required);
        // The subscription is reported under the number after the lookup's: for buttonExit, 58
        // when the child is missing and 59 when registering fails.
        if (button.member)
            Register(button.handler, button.member, NID_LEFT_CLICK, {kInitialize, kSource, button.line + 1});
    }
    // These labels and the bar are required, which is why later code may call m_progressBar and
    // m_labelUpdateProcessInformation without testing them.
    m_labelDeviceInformation = FindChild(u"labelDeviceInformation", 87, true);
    m_labelFirmwareFileInformation = FindChild(u"labelFirmwareFileInformation", 90, true);
    m_labelUpdateProcessInformation = FindChild(u"labelUpdateProcessInformation", 93, true);
    m_labelFileFirmwareVersion = FindChild(u"labelFileFirmwareVersion", 96, true);
    m_labelDeviceFirmwareVersion = FindChild(u"labelDeviceFirmwareVersion", 99, true);
    m_labelDeviceCannotUpdateError = FindChild(u"labelDeviceCannotUpdateError", 102, true);
    m_progressBar = FindChild(u"progressBar", 105, true);
    // A borrowed pointer, kept alive by m_progressBar. It is null when the skin uses another kind
    // of control; that one then gets the plain value and no time remaining.
    m_frameworkProgressBar = dynamic_cast<LProgressBar*>(m_progressBar.Get());
    // The menus ask this control for their items' states.
    if (const RCPtr<LMainMenu> menu = DynamicRCPtrCast<LMainMenu>(FindChildByName(u"mainMenu")))
        menu->SetMenuItemUpdater(GetMenuItemUpdater());

    m_updateStarted = false;
    // An application without this interface leaves the processor empty. GetEngine then returns
    // nothing and the window shows the display for no device and no file.
    if (auto* application = dynamic_cast<IUpdaterApplication*>(&GetApplicationServices())) {
        m_updateProcessor = application->GetUpdateProcessor();
        // A chooser set before Initialize is kept, and no desktop dialog is made. The lambda
        // captures this control and uses its dialog, so both must exist as long as the chooser can
        // be called.
        if (Platform::Window::MessageLoop* loop = application->GetDialogLoop(); loop && !m_chooseFile) {
            m_openFileDialog = std::make_unique<LOpenFileDialog>(*loop);
            m_chooseFile = [this](const WString& filter, const WString& extension,
                                  const WString& title) -> std::optional<WString> {
                if (Failed(m_openFileDialog->Show(filter, extension, title, false)))
                    return std::nullopt;
                return m_openFileDialog->GetFilePath();
            };
        }
    }
    // Has to precede the refresh, which reads m_updateStarted. With an update sent and the
    // keyboard not yet back, a set flag shows the waiting text; a clear one shows the unknown
    // outcome and the button to reinitialize.
    NoteUpdateStartedByCommandLine();
    RefreshFromEngine();
    // Comes last, so that the engine starts posting when the handlers, the children and the first
    // display are in place.
    if (const RCPtr<Engine> engine = GetEngine())
        engine->SetPostingEnabled(true);
    return result;
}

OVRESULT LMainControl::OnRootWindowChanged() {
    LControl::OnRootWindowChanged();
    const RCPtr<LRootWindow> rootWindow = GetRootWindowRef();
    if (!rootWindow)
        Raise(ErrorKind::Runtime, {"No Root Window!"}, {kRootWindowAquired, kSource, 787});
    // A window handed over again keeps one subscription and one handler per command: the handler table
    // keeps the first.
    if (!m_notificationHandler)
        return S_OK;
    const RCPtr<LNotificationDistributor> sender(rootWindow);
    Register(&LMainControl::OnSelectFirmwareFile, sender, NID_MENU_FILE_SELECT,
             {kRootWindowAquired, kSource, 788});
    Register(&LMainControl::OnSelectFirmwareFile, sender, kMenuFileItem1, {kRootWindowAquired, kSource, 789});
    Register(&LMainControl::OnExitClicked, sender, NID_MENU_FILE_EXIT_REQ,
             {kRootWindowAquired, kSource, 790});
    Register(&LMainControl::OnAllowDowngradeToggled, sender, NID_MENU_OPTIONS_ALLOW_DOWNGRADE,
             {kRootWindowAquired, kSource, 791});
    return S_OK;
}

// Only the identifier decides, so the answer is the same whichever menu asks. The values are read
// from the processor and the engine at the time of asking; no copy is kept here that could fall
// behind.
int32_t LMainControl::GetMenuItemState(const LMenuDescriptor* /*menu*/, int32_t /*index*/,
                                       const WString& identifier, LMenuItemInfo& information) {
    if (identifier == kAllowDowngradeItem && m_updateProcessor)
        information.checked = m_updateProcessor->GetAlwaysUpdate();
    // The image being sent is not to be swapped under the transfer.
    if (identifier == kFileSelectItem || identifier == kMenuFileItem1)
        information.enabled = IsUpdateNotRunning();
    return S_OK;
}

// The base class sees every notification first. One that arrives before the descriptor is applied
// goes no further and runs none of the handlers here.
void LMainControl::Receive(const RCPtr<LNotificationDistributor>& sender,
                           const RCPtr<LNotification>& notification) {
    LControl::Receive(sender, notification);
    if (IsDescriptorApplied() && m_notificationHandler)
        m_notificationHandler->HandleNotification(sender, notification);
}

// Goes by the device state, not by the update result. Without an engine nothing can be running, so
// the answer is true and the file items stay enabled.
bool LMainControl::IsUpdateNotRunning() const {
    const RCPtr<Engine> engine = GetEngine();
    return !engine || engine->GetDeviceState() != Engine::Updating;
}

WString LMainControl::GetLocalizedString(const char16_t* key) const {
    WString text;
    if (const RCPtr<LStringTable> strings = GetApplicationServices().GetApplicationStringTable())
        strings->GetString(key, text);
    return text;
}

RCPtr<Engine> LMainControl::GetEngine() const {
    return m_updateProcessor ? m_updateProcessor->GetEngine() : RCPtr<Engine>();
}

void LMainControl::NoteUpdateStartedByCommandLine() {
    // Its completion, queued or still to come, then waits for the keyboard's restart as after a click.
    const RCPtr<Engine> engine = GetEngine();
    const int32_t result = engine ? engine->GetUpdateResult(false) : Engine::NoResult;
    // The flag is only raised here, never lowered: with another result it keeps the value it had.
    if (result == Engine::UpdateRunning || result == Engine::UpdateSent)
        m_updateStarted = true;
}

// Without an engine the three starting values are passed, so the window has a defined display in
// that case too.
void LMainControl::RefreshFromEngine() {
    const RCPtr<Engine> engine = GetEngine();
    if (engine)
        RefreshAll(engine->GetUpdateResult(false), engine->GetDeviceState(), engine->GetFirmwareFileState());
    else
        RefreshAll(Engine::NoResult, Engine::NoDeviceDefined, Engine::NoFileDefined);
}

// An absent optional child comes back empty; an absent required one raises. For buttonExit the
// message ends in "LMainControl couldn't find buttonExit", with 58 as its place.
RCPtr<LControl> LMainControl::FindChild(const char16_t* name, int line, bool required) const {
    RCPtr<LControl> child = FindChildByName(name);
    if (!child && required) {
        const std::string message =
            std::string("LMainControl couldn't find ") + WString(name).ToUTF8().GetBuffer();
        Raise(ErrorKind::Runtime, {"Null Pointer", message}, {kInitialize, kSource, line});
    }
    return child;
}

// Turns a failed registration into an exception, so setting up does not go on with a handler
// missing.
void LMainControl::Register(Handler handler, const RCPtr<LNotificationDistributor>& sender,
                            const char16_t* id, const ErrorSite& site) {
    ThrowIfFailed(m_notificationHandler->RegisterHandler(handler, sender, id), site);
}

// For handlers that go on to block the UI thread: what they have just changed should be on the
// screen before the wait, not after it.
void LMainControl::RedrawRootWindow() {
    if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef())
        rootWindow->RedrawNow();
}

// A true answer also means that there is an engine, and the two manual-device handlers rely on
// this when they use GetEngine() without a test.
bool LMainControl::RefreshSelectedDevice() {
    const RCPtr<Engine> engine = GetEngine();
    return engine && Succeeded(engine->RefreshSelectedDevice());
}

// Blocks the UI thread, so the caller draws the window and sets the wait cursor first. It sleeps
// before each probe, which gives the keyboard time to restart. With probes that take no time, the
// rounds end at 500, 1000 and so on up to 10000 ms, and the test then fails: twenty probes. Slow
// probes mean fewer rounds.
void LMainControl::PollForDeviceReset() {
    // Each probe may wait for the keyboard's answer, so the limit is the time passed, not the sleeps counted.
    const auto start = m_waits.now();
    do {
        m_waits.sleep(kResetPollInterval);
        if (!RefreshSelectedDevice())
            break;
        const RCPtr<Engine> engine = GetEngine();
        if (!engine || engine->GetDeviceState() == Engine::NormalMode)
            break;
    } while (m_waits.now() - start < kResetPollLimit);
}

// Takes the device state from the notification, but the update result and the file state from the
// engine as they are now.
int LMainControl::OnDeviceStateChangeNotification(RCPtr<LNotificationDistributor>,
                                                  RCPtr<LNotification> notification) {
    const RCPtr<LDeviceStateChangeNotificationData> data =
        DynamicRCPtrCast<LDeviceStateChangeNotificationData>(notification->GetData());
    if (!data)
        return 1;
    const int32_t state = data->GetNewState();
    SetDeviceStateText(state);
    const RCPtr<Engine> engine = GetEngine();
    const int32_t result = engine ? engine->GetUpdateResult(false) : Engine::NoResult;
    const int32_t fileState = engine ? engine->GetFirmwareFileState() : Engine::NoFileDefined;
    // Whatever cursor was set before, a reported device state brings the arrow back.
    if (const RCPtr<LRootWindow> rootWindow = GetRootWindowRef())
        rootWindow->SetCursor(LoadCursorByName(kCursorArrow));
    // Several keyboards: the first one is taken, as the text says, and the program goes on.
    if (state == Engine::NoDeviceSelected && engine) {
        // The refresh below still uses the state that the notification carried, not one that this
        // selection may lead to.
        engine->SelectDevice(0);
        WriteDebugLine("Multiple devices found. Handling multiple devices is not implemented. Only the first "
                       "connected device will be updated.");
    }
    RefreshAll(result, state, fileState);
    return 1;
}

// The label first gets the state that was reported. The refresh then reads the engine again, so
// when the engine has moved on, its later state is the one displayed.
int LMainControl::OnFirmwareFileStateChangeNotification(RCPtr<LNotificationDistributor>,
                                                        RCPtr<LNotification> notification) {
    const RCPtr<LFirmwareFileStateChangeNotificationData> data =
        DynamicRCPtrCast<LFirmwareFileStateChangeNotificationData>(notification->GetData());
    if (!data)
        return 1;
    SetFileStateText(data->GetNewState());
    if (data->GetNewState() == Engine::FileFoundWithVersion)
        SetFileVersionText();
    RefreshFromEngine();
    return 1;
}

int LMainControl::OnFirmwareUpdateProgressNotification(RCPtr<LNotificationDistributor>,
                                                       RCPtr<LNotification> notification) {
    const RCPtr<LFirmwareUpdateProgressNotificationData> data =
        DynamicRCPtrCast<LFirmwareUpdateProgressNotificationData>(notification->GetData());
    if (!data)
        return 1;
    m_progressBar->SetValue(data->GetFraction());
    if (m_frameworkProgressBar) {
        // While the time is only being estimated, the seconds are not passed on and the bar keeps
        // the last ones it was given.
        if (!data->GetEstimate())
            m_frameworkProgressBar->SetTimeRemaining(data->GetSecondsRemaining());
        m_frameworkProgressBar->SetEstimating(data->GetEstimate());
    }
    return 1;
}

// After a success the keyboard restarts, and there are two ways to wait for it. A skin with the
// rescan button leaves that to the user; otherwise the handler polls. After a failure there is
// nothing to wait for, so the flag is cleared at once.
int LMainControl::OnFirmwareUpdateCompletedNotification(RCPtr<LNotificationDistributor>,
                                                        RCPtr<LNotification> notification) {
    const RCPtr<LFirmwareUpdateCompletedNotificationData> data =
        DynamicRCPtrCast<LFirmwareUpdateCompletedNotificationData>(notification->GetData());
    if (!data)
        return 1;
    if (data->GetSuccess()) {
        const BusyCursor busy(GetRootWindowRef());
        // Shows the sent update with m_updateStarted still set, hence the text for waiting. The
        // redraw has to follow here because the polling can hold the thread for ten seconds or
        // more.
        RefreshFromEngine();
        RedrawRootWindow();
        if (m_buttonManualDeviceRescan) {
            // The user rescans with that button once the keyboard is back.
            RefreshSelectedDevice();
            return 1;
        }
        PollForDeviceReset();
        // Cleared before the refresh, so that the display gives a verdict: succeeded or not when
        // the keyboard is back, unknown when it is still away.
        m_updateStarted = false;
        RefreshFromEngine();
        return 1;
    }
    m_updateStarted = false;
    RefreshFromEngine();
    if (StoppedBySignal())
        ShowStop();
    return 1;
}

// Can be reached from a click and from a completion. The first call sets the time and later ones
// return at once, so the wait is not started over.
void LMainControl::ShowStop() {
    if (m_stopShownSince)
        return;
    m_stopShownSince = GetApplicationServices().GetTickCount();
    BeginIdleProcessing();
    RefreshFromEngine();
    RedrawRootWindow();
}

// Shown at tick 5000, the stop stays at 5999 (999 ms) and the exit is requested at 6000. Clearing
// the time first makes sure that it is requested once.
OVRESULT LMainControl::OnIdle() {
    if (m_stopShownSince && GetApplicationServices().GetTickCount() - *m_stopShownSince >= kStopShownFor) {
        m_stopShownSince.reset();
        EndIdleProcessing();
        RequestExit();
    }
    return S_OK;
}

// The exit is posted to the application's centre as a request, not carried out here. Without a
// centre, or when the notification cannot be created, nothing happens.
void LMainControl::RequestExit() {
    RCPtr<LNotification> request;
    if (m_applicationCenter && LNotification::Create(request, NID_APP_EXIT_REQ))
        m_applicationCenter->Post(std::move(request));
}

int LMainControl::OnExitClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    RequestExit();
    return 1;
}

// One click may do both steps. From normal mode the keyboard is first asked to enter update mode;
// if it is ready when that call returns, the transfer starts as well. If not, the refresh shows
// the state reached, and the user goes on from there with the other button.
int LMainControl::OnUpdateFirmwareClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    const RCPtr<Engine> engine = GetEngine();
    if (!engine || engine->GetFirmwareFileState() != Engine::FileFoundWithVersion)
        return 1;
    if (engine->GetDeviceState() == Engine::NormalMode) {
        // The window shows what the keyboard is asked to do before anything is sent.
        RefreshAll(Engine::NoResult, Engine::EnteringUpdateMode, Engine::FileFoundWithVersion);
        RedrawRootWindow();
        // Set after the redraw and limited to this block, so the old cursor is back before the
        // transfer starts.
        const BusyCursor busy(GetRootWindowRef());
        engine->EnterUpdateMode();
    }
    RefreshFromEngine();
    if (engine->GetDeviceState() == Engine::ReadyToUpdate) {
        // The bar may still show the end of an earlier transfer, so it is emptied before the new
        // one reports.
        m_progressBar->SetValue(0.0);
        if (m_frameworkProgressBar)
            m_frameworkProgressBar->SetEstimating(false);
        // A stop by signal that came since the click keeps the transfer from starting.
        if (m_updateProcessor->StartUpdate() == E_ABORT) {
            ShowStop();
            return 1;
        }
        // Set before the refresh below, and not on the aborted path above: the completion of this
        // transfer will then be followed by the wait for the restart.
        m_updateStarted = true;
    }
    RefreshFromEngine();
    RedrawRootWindow();
    return 1;
}

// The engine's state after the restart is not assumed: the command line may have started an update
// again, so the flag is looked at before the display is drawn.
int LMainControl::OnReinitializeClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    if (m_updateProcessor)
        m_updateProcessor->Reinitialize();
    NoteUpdateStartedByCommandLine();
    RefreshFromEngine();
    return 1;
}

// Nothing is refreshed here; the display follows when the engine reports a new device state.
int LMainControl::OnScanForDeviceClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    if (const RCPtr<Engine> engine = GetEngine())
        engine->ScanForDevices();
    return 1;
}

// Probes first and does nothing unless the keyboard is now ready. The click handler that it passes
// on to then skips the step into update mode and starts the transfer.
int LMainControl::OnManualDeviceReadyClicked(RCPtr<LNotificationDistributor> sender,
                                             RCPtr<LNotification> notification) {
    if (!RefreshSelectedDevice() || GetEngine()->GetDeviceState() != Engine::ReadyToUpdate)
        return 1;
    RefreshFromEngine();
    return OnUpdateFirmwareClicked(sender, notification);
}

// Ends the wait that the completion handler left open. Until the keyboard answers in normal mode,
// the flag and the display stay as they are and the user can try again.
int LMainControl::OnManualDeviceRescanClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    if (!RefreshSelectedDevice() || GetEngine()->GetDeviceState() != Engine::NormalMode)
        return 1;
    m_updateStarted = false;
    RefreshFromEngine();
    return 1;
}

int LMainControl::OnSelectFirmwareFile(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    // A command that comes during a transfer all the same (its menu item is disabled then) changes nothing.
    if (!IsUpdateNotRunning())
        return 1;
    const WString title = GetLocalizedString(u"SELECT_FIRMWARE_FILE_DIALOG_TITLE");
    const WString filter = GetLocalizedString(u"SELECT_FIRMWARE_FILE_DIALOG_FILE_FILTER");
    const WString extension = GetLocalizedString(u"SELECT_FIRMWARE_FILE_DEFAULT_FILE_EXTENSION");
    if (!m_chooseFile)
        return 1;
    // A cancelled dialog gives no path and leaves the current image in place. After a choice, the
    // labels change when the engine reports the new file state.
    const std::optional<WString> path = m_chooseFile(filter, extension, title);
    const RCPtr<Engine> engine = GetEngine();
    if (path && engine)
        engine->SetFirmwareFileFixedVersion(*path);
    return 1;
}

// The menu's check mark needs no update here, because GetMenuItemState reads the same flag when
// the menu asks.
int LMainControl::OnAllowDowngradeToggled(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) {
    if (m_updateProcessor)
        m_updateProcessor->SetAlwaysUpdate(!m_updateProcessor->GetAlwaysUpdate());
    return 1;
}

} // namespace OV
