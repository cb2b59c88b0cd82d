/*
 * Builds a window from the program's skin and puts it into fixed screens for tests. The
 * constructor registers the control classes and loads the documents, Open shows the main control,
 * and the screen methods then set the texts and visibility of its named children. The free
 * functions turn a control's layout into window points, which OpenMenu uses to click a title.
 */
#include "tests/Support/FirstSkinWindow.h"

#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/ComboMenu.h"
#include "OVFramework/Controls/Label.h"
#include "OVFramework/Controls/MainMenu.h"
#include "OVFramework/Controls/Panel.h"
#include "OVFramework/Controls/PopupMenu.h"
#include "OVFramework/Controls/ProgressBar.h"
#include "OVFramework/Controls/ScrollBar.h"
#include "OVFramework/Controls/ToolTip.h"

#include "fuzz/TestControl.h"

#include <stdexcept>
#include <string>

namespace TestSupport {

void RegisterSkinClasses(ControlHarness& harness) {
    harness.Register(u"Framework.Panel", &OV::LPanel::Create);
    harness.Register(u"Framework.Label", &OV::LLabel::Create);
    harness.Register(u"Framework.Button", &OV::LButton::Create);
    harness.Register(u"Framework.ProgressBar", &OV::LProgressBar::Create);
    harness.Register(u"Framework.MainMenu", &OV::LMainMenu::Create);
    harness.Register(u"Framework.ComboMenu", &OV::LComboMenu::Create);
    harness.Register(u"Framework.PopupMenu", &OV::LPopupMenu::Create);
    harness.Register(u"Framework.MenuItem", &OV::LMenuListBoxItem::Create);
    harness.Register(u"Framework.ToolTip", &OV::LToolTip::Create);
    harness.Register(u"Framework.ScrollBar", &OV::LScrollbar::Create);
    // The scroll channel is a plain panel, created by the same function as Framework.Panel.
    harness.Register(u"Framework.ScrollChannel", &OV::LPanel::Create);
}

OV::PointT<int32_t> MiddleInWindow(const OV::LControl& control) {
    // The position in the root already places the control, so only the size of its rectangle is
    // added. The cast drops the fraction: an origin of 10 and a width of 25 give 22.
    const OV::PointT<double> origin = control.GetPositionInRoot();
    const OV::RectT<double>& rect = control.GetRect();
    return {static_cast<int32_t>(origin.x + rect.width / 2),
            static_cast<int32_t>(origin.y + rect.height / 2)};
}

OV::PointT<int32_t> ItemInWindow(const OV::LPopupMenu& popup, int32_t index) {
    const OV::RectT<double> item = popup.GetItemRect(index);
    const OV::PointT<double> origin = popup.GetPositionInRoot();
    const OV::RectT<double> client = popup.GetClientRect(-1);
    // Three offsets add up: the popup in the root, its client area in the popup, and the item in
    // the client area. With 100, 2 and 0 and an item 50 wide, x is 127.
    return {static_cast<int32_t>(origin.x + client.x + item.x + item.width / 2),
            static_cast<int32_t>(origin.y + client.y + item.y + item.height / 2)};
}

OV::LPopupMenu* OpenMenu(ControlHarness& harness, const char16_t* title) {
    // A cast to a reference, so a control of that name that is no combo menu raises std::bad_cast
    // here instead of giving null.
    auto& menu = dynamic_cast<OV::LComboMenu&>(harness.Find(title));
    const OV::PointT<int32_t> middle = MiddleInWindow(menu);
    harness.Move(middle);
    harness.Press(middle);
    harness.Release(middle);
    harness.Idle();
    // Asked only after the click and the idle pass have run. The caller gets a plain pointer,
    // which does not keep the popup alive.
    return menu.IsDroppedDown() ? menu.GetPopup().Get() : nullptr;
}

FirstSkinWindow::FirstSkinWindow() : ControlHarness({}, kGDIPainting) {
    RegisterSkinClasses(*this);
    Register(u"FirmwareUpdater.MainControl", &OV::TestControl::Create);
    if (LoadDocuments(u"::") != OV::S_OK)
        throw std::runtime_error("the first skin's window: the program's strings and skins cannot be read");
}

OV::LControl& FirstSkinWindow::Open() {
    OV::LControl& main = Show(u"mainControl");
    SelectFirstLooks(main);
    return main;
}

void FirstSkinWindow::SetShown(const char16_t* name, bool visible) {
    Child(name).SetVisible(visible);
}

void FirstSkinWindow::SetTextFrom(const char16_t* name, const char16_t* key) {
    Child(name).SetText(Child(name).GetLocalizedString(key), true);
}

// The control's "LABEL" with the version for its "%s".
void FirstSkinWindow::SetVersion(const char16_t* name, const char* version) {
    std::string text = Child(name).GetLocalizedString(u"LABEL").ToUTF8().GetBuffer();
    text.replace(text.find("%s"), 2, version);
    Child(name).SetText(OV::WString(text.c_str()), true);
}

void FirstSkinWindow::ReadyToUpdate() {
    SetTextFrom(u"labelDeviceInformation", u"LABEL_DEVICE_NOT_IN_UPDATE_MODE");
    SetTextFrom(u"labelFirmwareFileInformation", u"LABEL_FIRMARE_FILE_FOUND_VERSION_KNOWN");
    SetTextFrom(u"labelUpdateProcessInformation", u"LABEL_READY_FOR_UPDATE");
    SetTextFrom(u"labelDeviceCannotUpdateError", u"LABEL_DEVICE_CANNOT_BE_UPDATED_NO_REASON");
    SetVersion(u"labelDeviceFirmwareVersion", "1.0.0.5");
    SetVersion(u"labelFileFirmwareVersion", "1.0.0.6");
    for (const char16_t* name :
         {u"labelFirmwareFileInformation", u"labelDeviceInformation", u"labelFileFirmwareVersion",
          u"labelDeviceFirmwareVersion", u"buttonUpdateFirmware", u"labelUpdateProcessInformation"})
        SetShown(name, true);
    // These are hidden explicitly, so that a progress bar shown by Running does not stay when the
    // test returns to this screen.
    for (const char16_t* name : {u"progressBar", u"labelDeviceCannotUpdateError", u"buttonReinitialize",
                                 u"buttonScanForDevice", u"buttonManualDeviceReadyForUpdateButton"})
        SetShown(name, false);
}

// Starts from the ready screen and changes only what differs, so the two version labels stay
// visible. ReadyToUpdate must come first: it hides the progress bar and sets the process label's
// text, and would undo the lines below.
void FirstSkinWindow::Running() {
    ReadyToUpdate();
    SetTextFrom(u"labelUpdateProcessInformation", u"LABEL_UPDATE_IN_PROGRESS");
    for (const char16_t* name :
         {u"labelFirmwareFileInformation", u"labelDeviceInformation", u"buttonUpdateFirmware", u"buttonExit"})
        SetShown(name, false);
    SetShown(u"progressBar", true);
    Child(u"progressBar").SetValue(0.4);
}

} // namespace TestSupport
