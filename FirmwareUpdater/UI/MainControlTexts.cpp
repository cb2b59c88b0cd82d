/*
 * Decides what the window shows for an update result r, a device state d and a file state f.
 * RefreshAll sets the texts, then the visibility of the labels and buttons through the small
 * conditions before it, and last hands the focus on if its button has gone. The three values come
 * from the caller, which may show a state that the engine has yet to reach, while versions and the
 * need for an update are asked of the engine directly. A stop by signal replaces all this with
 * ShowStopDisplay.
 */
#include "FirmwareUpdater/UI/MainControl.h"

#include <iterator>
#include <string>

namespace OV {

namespace {

using Engine = LUpdateEngineInterface;

// Accepts an empty control, so RefreshAll can list the optional buttons without testing each.
void Show(const RCPtr<LControl>& control, bool visible) {
    if (control)
        control->SetVisible(visible);
}

// Reads the flag in the control's own layout; a control that is absent or has no layout counts as
// hidden.
bool IsShown(const RCPtr<LControl>& control) {
    return control && control->GetLayout() && control->GetLayout()->visible;
}

} // namespace

// The always-update flag wins without asking the engine. With neither the flag nor an engine the
// answer is false.
bool LMainControl::UpdateAllowed() const {
    if (m_updateProcessor && m_updateProcessor->GetAlwaysUpdate())
        return true;
    const RCPtr<Engine> engine = GetEngine();
    return engine && engine->IsUpdateNeeded();
}

bool LMainControl::UpdateNotNeeded(int32_t f) const {
    // Without an image with its version nothing was compared: the keyboard is not known to be up to date.
    return f == Engine::FileFoundWithVersion && !UpdateAllowed();
}

// Compares by order, so the numbering of the device states matters. A keyboard that needs no
// update is reported only for states above CannotUpdate; below it, the device label has its own
// message.
bool LMainControl::CannotUpdateShown(int32_t d, int32_t f) const {
    return d == Engine::CannotUpdate || (d > Engine::CannotUpdate && UpdateNotNeeded(f));
}

// Asks the engine for the state instead of taking d. While a click shows EnteringUpdateMode ahead
// of time, the engine is still in normal mode and the version stays visible.
bool LMainControl::DeviceVersionShown() const {
    const RCPtr<Engine> engine = GetEngine();
    WString version;
    return engine && engine->GetDeviceFirmwareVersionText(version) == S_OK && !version.IsEmpty() &&
           engine->GetDeviceState() == Engine::NormalMode;
}

bool LMainControl::UpdateButtonShown(int32_t d, int32_t f) const {
    return f == Engine::FileFoundWithVersion && UpdateAllowed() &&
           (d == Engine::NormalMode || d == Engine::ReadyToUpdate);
}

// Failed and aborted updates are dealt with by the caller. After a sent one the button stays
// hidden during the wait for the restart; later it appears if the keyboard is not back, or is back
// and still needs the update. Before an update it is offered only when the device cannot be
// updated.
bool LMainControl::ReinitializeShown(int32_t d, int32_t r) const {
    if (r == Engine::UpdateSent) {
        if (m_updateStarted)
            return false;
        if (d != Engine::NormalMode)
            return true;
        const RCPtr<Engine> engine = GetEngine();
        return engine && engine->IsUpdateNeeded();
    }
    return r == Engine::NoResult && d == Engine::CannotUpdate;
}

bool LMainControl::ScanButtonShown(int32_t d) {
    return d == Engine::NoDeviceFound || d == Engine::NoDeviceSelected;
}

bool LMainControl::StoppedBySignal() const {
    return m_updateProcessor && m_updateProcessor->IsUpdateStopped();
}

void LMainControl::RefreshAll(int32_t r, int32_t d, int32_t f) {
    // The states that the stop leaves would tell of a failure of the keyboard's or a transfer still to
    // start; an update that went out whole before the stop took is shown as such.
    if (StoppedBySignal() && r != Engine::UpdateRunning && r != Engine::UpdateSent) {
        ShowStopDisplay();
        return;
    }
    SetDeviceStateText(d);
    SetFileStateText(f);
    SetUpdateProcessText(r, d);
    SetDeviceVersionText();
    SetFileVersionText();
    // Without a known image the argument is true, so the label gets the engine's reason and not
    // the claim that no update is needed.
    SetCannotUpdateText(!UpdateNotNeeded(f));

    // For a result outside the known range the texts above are set, but visibility and focus stay
    // as they were. The test relies on NoResult being the lowest value and UpdateSent the highest.
    if (r < Engine::NoResult || r > Engine::UpdateSent)
        return;
    // The focused button that hides gives the focus to the one shown in its place.
    const RCPtr<LControl> focused = FocusedButton();
    const bool none = r == Engine::NoResult;
    // Counts only before an update; once there is a result, that result governs the display.
    const bool cannotUpdate = none && CannotUpdateShown(d, f);
    Show(m_labelFirmwareFileInformation, none ? !cannotUpdate : r == Engine::UpdateFailed);
    Show(m_labelDeviceInformation, none && !cannotUpdate);
    Show(m_labelFileFirmwareVersion, !none || f == Engine::FileFoundWithVersion);
    Show(m_labelDeviceFirmwareVersion, DeviceVersionShown());
    Show(m_progressBar, r == Engine::UpdateRunning);
    const bool updateButton = none && UpdateButtonShown(d, f);
    Show(m_buttonUpdateFirmware, updateButton);
    // Before an update this label goes with the update button or with the step into update mode.
    // After a failure the error label speaks in its place.
    Show(m_labelUpdateProcessInformation,
         none ? updateButton || d == Engine::EnteringUpdateMode : r != Engine::UpdateFailed);
    Show(m_labelDeviceCannotUpdateError, cannotUpdate || r == Engine::UpdateFailed);
    Show(m_buttonReinitialize,
         r == Engine::UpdateFailed || r == Engine::UpdateAborted || ReinitializeShown(d, r));
    // Hidden during the transfer and shown for the other results. With no result yet, its
    // visibility is not touched.
    if (!none)
        Show(m_buttonExit, r != Engine::UpdateRunning);
    Show(m_buttonScanForDevice, none && ScanButtonShown(d));
    Show(m_buttonManualDeviceReady, none && d == Engine::EnteringUpdateMode);
    // Stays until the keyboard is seen in normal mode, as that is what the rescan waits for.
    Show(m_buttonManualDeviceRescan, r == Engine::UpdateSent && d != Engine::NormalMode);
    // Has to come after all the changes above, because it looks at which of the two buttons is
    // visible now.
    PassFocusToReplacement(focused);
}

// Takes the place of the usual display, so the controls it hides include the exit button. The
// version labels keep the text they have.
void LMainControl::ShowStopDisplay() {
    SetLabelText(m_labelUpdateProcessInformation, u"LABEL_UPDATE_STOPPED_BY_SIGNAL");
    // No button: the window ends by itself.
    for (const RCPtr<LControl>& control :
         {m_labelFirmwareFileInformation, m_labelDeviceInformation, m_progressBar, m_buttonUpdateFirmware,
          m_labelDeviceCannotUpdateError, m_buttonReinitialize, m_buttonExit, m_buttonScanForDevice,
          m_buttonManualDeviceReady, m_buttonManualDeviceRescan})
        Show(control, false);
    Show(m_labelUpdateProcessInformation, true);
    Show(m_labelFileFirmwareVersion, true);
    Show(m_labelDeviceFirmwareVersion, DeviceVersionShown());
}

// To be called before visibility changes, while the focus is still where the user left it.
RCPtr<LControl> LMainControl::FocusedButton() const {
    for (const RCPtr<LControl>& button : {m_buttonUpdateFirmware, m_buttonManualDeviceReady}) {
        if (button && button->HasFocus())
            return button;
    }
    return nullptr;
}

void LMainControl::PassFocusToReplacement(const RCPtr<LControl>& focused) {
    // "UPDATE FIRMWARE" and "NEXT" take each other's place: Enter pressed again goes on with the update.
    if (!focused || IsShown(focused))
        return;
    // With the focus on the update button, a click from normal mode hides that button and shows
    // the other, which takes the focus; once the keyboard is ready it goes the other way. The
    // manual button may be absent, and IsShown then answers false.
    const RCPtr<LControl>& replacement =
        focused == m_buttonUpdateFirmware ? m_buttonManualDeviceReady : m_buttonUpdateFirmware;
    if (IsShown(replacement))
        replacement->SetFocus(true);
}

// The text is looked up through the label itself, so one key can give each label its own wording,
// as "LABEL" does for the versions.
void LMainControl::SetLabelText(const RCPtr<LControl>& label, const char16_t* key) {
    if (label)
        label->SetValueFromText(label->GetLocalizedString(key));
}

// The state is the index into the table. States with a null entry, and those past its end such as
// 8 during a transfer, leave the label's text alone.
void LMainControl::SetDeviceStateText(int32_t d) {
    static constexpr const char16_t* kKeys[] = {
        u"LABEL_NO_DEVICE_DEFINED",
        u"LABEL_NO_DEVICE_FOUND",
        u"LABEL_SCANNING_FOR_DEVICE",
        u"LABEL_DEVICES_AVAILABLE_NONE_SELECTED",
        nullptr,
        u"LABEL_DEVICE_NOT_IN_UPDATE_MODE",
        nullptr,
        u"LABEL_DEVICE_IN_UPDATE_MODE",
    };
    if (d >= 0 && d < static_cast<int32_t>(std::size(kKeys)) && kKeys[d])
        SetLabelText(m_labelDeviceInformation, kKeys[d]);
}

// The entries stand in the order of the file states, and two of them share one text. The keys are
// looked up as spelled, so a change here needs the same change in the string table.
void LMainControl::SetFileStateText(int32_t f) {
    static constexpr const char16_t* kKeys[] = {
        u"LABEL_NO_FILE_DEFINED",
        u"LABEL_FIRMARE_FILE_INVALID",
        u"LABEL_FIRMARE_FILE_INVALID",
        u"LABEL_FIRMARE_FILE_FOUND_VERSION_KNOWN",
    };
    if (f >= 0 && f < static_cast<int32_t>(std::size(kKeys)))
        SetLabelText(m_labelFirmwareFileInformation, kKeys[f]);
}

// A failed update falls under the default and keeps the old text, as RefreshAll hides this label
// then.
void LMainControl::SetUpdateProcessText(int32_t r, int32_t d) {
    const char16_t* key = nullptr;
    switch (r) {
    case Engine::NoResult:
        key = d == Engine::EnteringUpdateMode ? u"LABEL_UPDATE_TRANSITIONING_TO_UPDATE_MODE"
                                              : u"LABEL_READY_FOR_UPDATE";
        break;
    case Engine::UpdateRunning:
        key = u"LABEL_UPDATE_IN_PROGRESS";
        break;
    case Engine::UpdateAborted:
        key = u"LABEL_UPDATE_ABORTED";
        break;
    case Engine::UpdateSent:
        // The keyboard is back, so its version tells the outcome. IsUpdateNeeded is asked and not
        // UpdateAllowed, which the always-update flag makes true even after a good update.
        if (d == Engine::NormalMode) {
            const RCPtr<Engine> engine = GetEngine();
            key = engine && engine->IsUpdateNeeded() ? u"LABEL_UPDATE_SENT_BUT_NOT_SUCCESSFUL"
                                                     : u"LABEL_UPDATE_SUCCEEDED";
        } else if (!m_updateStarted) {
            key = u"LABEL_UPDATE_SUCESS_UNKNOWN";
        } else {
            // The label is used without a test because Initialize raises when it is missing. A
            // string table without the newer key falls back to the text for a running update.
            const RCPtr<LStringTable> strings = m_labelUpdateProcessInformation->GetStringTable();
            key = strings && strings->HasString(u"LABEL_UPDATE_TRANSITIONING_AFTER_UPDATE")
                      ? u"LABEL_UPDATE_TRANSITIONING_AFTER_UPDATE"
                      : u"LABEL_UPDATE_IN_PROGRESS";
        }
        break;
    default:
        return;
    }
    SetLabelText(m_labelUpdateProcessInformation, key);
}

void LMainControl::SetCannotUpdateText(bool updateAllowed) {
    if (!updateAllowed) {
        SetLabelText(m_labelDeviceCannotUpdateError, u"LABEL_UPDATE_NOT_NEEDED");
        return;
    }
    // Indexed by the engine's reason, so the order must follow its values. Without an engine
    // NoReason is used; a reason outside the table leaves the text as it is.
    static constexpr const char16_t* kKeys[] = {
        u"LABEL_DEVICE_CANNOT_BE_UPDATED_NO_REASON", u"LABEL_DEVICE_DRIVER_TOO_OLD",
        u"LABEL_CANNOT_UPDATE_SYSTEM_FAILURE",       u"LABEL_CANNOT_UPDATE_FILE_ACCESS_FAILURE",
        u"LABEL_DEVICE_DEVICE_ACCESS_FAILURE",
    };
    int32_t reason = Engine::NoReason;
    if (const RCPtr<Engine> engine = GetEngine())
        engine->GetCannotUpdateReason(reason);
    if (reason >= 0 && reason < static_cast<int32_t>(std::size(kKeys)))
        SetLabelText(m_labelDeviceCannotUpdateError, kKeys[reason]);
}

void LMainControl::SetVersionLabel(const RCPtr<LControl>& label, const WString& version) {
    if (!label)
        return;
    // The stored text is never a format: an edited or translated one may carry any other directive.
    std::u16string text(label->GetLocalizedString(u"LABEL").GetBuffer());
    // "Version %s" with 1.02 becomes "Version 1.02". A text without the mark is shown unchanged,
    // and the inserted version is not searched again.
    if (const size_t at = text.find(u"%s"); at != std::u16string::npos)
        text.replace(at, 2, version.GetBuffer());
    label->SetValueFromText(WString(text.c_str()));
}

// When the engine has no version to give, the label keeps its earlier text; DeviceVersionShown
// decides whether it is seen.
void LMainControl::SetDeviceVersionText() {
    WString version;
    const RCPtr<Engine> engine = GetEngine();
    if (engine && engine->GetDeviceFirmwareVersionText(version) == S_OK)
        SetVersionLabel(m_labelDeviceFirmwareVersion, version);
}

void LMainControl::SetFileVersionText() {
    WString version;
    const RCPtr<Engine> engine = GetEngine();
    if (engine && engine->GetFirmwareFileVersionText(version) == S_OK)
        SetVersionLabel(m_labelFileFirmwareVersion, version);
}

} // namespace OV
