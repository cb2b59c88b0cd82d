#pragma once

#include "FirmwareUpdater/Engine/UpdateProcessor.h"
#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/Window/OpenFileDialog.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace OV {

class LProgressBar;

// The root control of the updater's window ("FirmwareUpdater.MainControl"). It shows the engine's device
// state, firmware-file state and update result through which of its buttons and labels are visible and what
// the labels say, drives the update from its buttons, follows the transfer with the progress bar, waits for
// the keyboard to come back after an update and tells the application whether it may exit. UI thread only:
// the engine's worker reaches it through the "application" centre's queue.
class LMainControl : public LControl {
public:
    // The waits of the polling after an update; tests replace them.
    struct Waits {
        std::function<void(std::chrono::milliseconds)> sleep;
        std::function<std::chrono::steady_clock::time_point()> now;
    };
    // The open-file dialog: (filter, default extension, title) -> the chosen path, nothing when cancelled.
    using FileChooser = std::function<std::optional<WString>(const WString& filter, const WString& extension,
                                                             const WString& title)>;

    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor);

    LMainControl(const RCPtr<LControl>& parent, const WString& name);

    // Subscribes to the engine, finds the children (raising "Null Pointer : LMainControl couldn't find
    // <name>" for a required one that is missing), takes the application's update processor and its
    // dialogs' loop and shows the engine's state.
    OVRESULT Initialize() override;
    // Subscribes once per root window to its menu commands; raises "No Root Window!" without one.
    OVRESULT OnRootWindowChanged() override;
    // The allow-downgrade item is checked while the always-update flag is set; other items keep their state.
    // Answers 0.
    int32_t GetMenuItemState(const LMenuDescriptor* menu, int32_t index, const WString& identifier,
                             LMenuItemInfo& information) override;
    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;

    // False while the engine transfers (device state 8).
    bool IsUpdateNotRunning() const;
    // True while the window shows that a stop by signal stopped the update, which it does for a while (on
    // the application's clock) before it asks for the exit itself.
    bool IsShowingStop() const { return m_stopShownSince.has_value(); }
    // How long the stop is shown, in milliseconds: long enough to be read.
    static constexpr uint32_t kStopShownFor = 1000;
    // The application string table's text of the key; empty when absent.
    WString GetLocalizedString(const char16_t* key) const;

    // The display from the update result r, the device state d and the file state f
    // (MainControlTexts.cpp).
    void RefreshAll(int32_t r, int32_t d, int32_t f);
    void SetDeviceStateText(int32_t d);
    void SetFileStateText(int32_t f);
    void SetUpdateProcessText(int32_t r, int32_t d);
    void SetCannotUpdateText(bool updateAllowed);
    void SetDeviceVersionText();
    void SetFileVersionText();
    bool UpdateAllowed() const;
    // Whether the keyboard's version was compared with the image's (file state f) and needs no update.
    bool UpdateNotNeeded(int32_t f) const;
    bool CannotUpdateShown(int32_t d, int32_t f) const;
    bool DeviceVersionShown() const;
    bool UpdateButtonShown(int32_t d, int32_t f) const;
    bool ReinitializeShown(int32_t d, int32_t r) const;
    static bool ScanButtonShown(int32_t d);
    // Whether a stop by signal stopped the update, or kept it from starting.
    bool StoppedBySignal() const;

    void SetWaits(Waits waits) { m_waits = std::move(waits); }
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

private:
    using Handler = int (LMainControl::*)(RCPtr<LNotificationDistributor>, RCPtr<LNotification>);

    // The engine of the update processor; empty without one.
    RCPtr<LUpdateEngineInterface> GetEngine() const;
    // RefreshAll with the engine's current values.
    void RefreshFromEngine();
    RCPtr<LControl> FindChild(const char16_t* name, int line, bool required) const;
    void Register(Handler handler, const RCPtr<LNotificationDistributor>& sender, const char16_t* id,
                  const ErrorSite& site);
    void RedrawRootWindow();
    void SetLabelText(const RCPtr<LControl>& label, const char16_t* key);
    // The update or the NEXT button where it has the focus, else null.
    RCPtr<LControl> FocusedButton() const;
    void PassFocusToReplacement(const RCPtr<LControl>& focused);
    // An update that the command line started, before the window or at a restart, counts as started here.
    void NoteUpdateStartedByCommandLine();
    // The label's "LABEL" with its first "%s" replaced by the text.
    static void SetVersionLabel(const RCPtr<LControl>& label, const WString& version);
    // The engine's re-probe; true when it did not fail.
    bool RefreshSelectedDevice();
    // Re-probes every 500 ms until the keyboard is back in normal mode, a probe fails or 10 s have passed.
    void PollForDeviceReset();
    // Shows the stop by signal and lets it be read before the exit.
    void ShowStop();
    // The display of a stop by signal: its text and the versions, no button (MainControlTexts.cpp).
    void ShowStopDisplay();
    OVRESULT OnIdle() override;
    void RequestExit();

    int OnDeviceStateChangeNotification(RCPtr<LNotificationDistributor>, RCPtr<LNotification> notification);
    int OnFirmwareFileStateChangeNotification(RCPtr<LNotificationDistributor>,
                                              RCPtr<LNotification> notification);
    int OnFoundDeviceListChange(RCPtr<LNotificationDistributor>, RCPtr<LNotification>) { return 1; }
    int OnFirmwareUpdateProgressNotification(RCPtr<LNotificationDistributor>,
                                             RCPtr<LNotification> notification);
    int OnFirmwareUpdateCompletedNotification(RCPtr<LNotificationDistributor>,
                                              RCPtr<LNotification> notification);
    int OnExitClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>);
    int OnUpdateFirmwareClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>);
    int OnReinitializeClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>);
    int OnScanForDeviceClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>);
    int OnManualDeviceReadyClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>);
    int OnManualDeviceRescanClicked(RCPtr<LNotificationDistributor>, RCPtr<LNotification>);
    int OnSelectFirmwareFile(RCPtr<LNotificationDistributor>, RCPtr<LNotification>);
    int OnAllowDowngradeToggled(RCPtr<LNotificationDistributor>, RCPtr<LNotification>);

    RCPtr<LNotificationHandler<LMainControl>> m_notificationHandler;
    RCPtr<LControl> m_buttonUpdateFirmware;
    RCPtr<LControl> m_buttonScanForDevice;
    RCPtr<LControl> m_buttonExit;
    RCPtr<LControl> m_buttonReinitialize;
    RCPtr<LControl> m_buttonManualDeviceReady;
    RCPtr<LControl> m_buttonManualDeviceRescan;
    RCPtr<LControl> m_labelDeviceInformation;
    RCPtr<LControl> m_labelFirmwareFileInformation;
    RCPtr<LControl> m_labelUpdateProcessInformation;
    RCPtr<LControl> m_labelFileFirmwareVersion;
    RCPtr<LControl> m_labelDeviceFirmwareVersion;
    RCPtr<LControl> m_labelDeviceCannotUpdateError;
    // One of the framework's progress bars also shows the time remaining.
    RCPtr<LControl> m_progressBar;
    // The same control where it is the framework's progress bar, which also shows the time remaining.
    LProgressBar* m_frameworkProgressBar = nullptr;
    RCPtr<LUpdateProcessor> m_updateProcessor;
    // The desktop's dialog, where the application has a loop for it; m_chooseFile shows it.
    std::unique_ptr<LOpenFileDialog> m_openFileDialog;
    FileChooser m_chooseFile;
    bool m_updateStarted = false;
    // When the stop by signal was shown, on the application's clock, until the exit is asked for.
    std::optional<uint32_t> m_stopShownSince;
    Waits m_waits;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMainControl);
