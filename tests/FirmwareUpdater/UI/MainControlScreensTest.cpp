/*
 * Takes a table of screens and checks for each which controls are visible, what they say and where
 * they stand. For every row the test scripts a keyboard, opens a fresh window, starts a transfer
 * if the row asks for one, and then puts the row's three engine values in and reads the window
 * back. The texts and the set of visible controls are compared first, and the same set then drives
 * the layout checks: columns without gaps, no overlaps, and nothing outside the window.
 */
#include "tests/FirmwareUpdater/UI/MainWindowBed.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace OV::Testing {
namespace {

using Engine = LUpdateEngineInterface;

// The image is the same throughout, so this text does not follow the row's version. It is expected
// in exactly the rows whose f is 3; with 0, 1 or 2 the label is hidden.
const std::string kFileVersion = "Update Firmware Version: 1.0.0.6";
// Serves the rows with version 5 that show the label unchanged; rows with version 6 spell their
// text out.
const std::string kDeviceVersion = "Device Firmware Version: 1.0.0.5";
// Expected both for a keyboard in its normal mode (S3) and for one already in update mode (S6).
const std::string kReady = "Click the \"UPDATE FIRMWARE\" button to start the update process.";

// One screen: the engine's values and the update-started flag, the keyboard's version and reason, whether the
// update is allowed (needed or forced), then every control to be visible with its text.
struct Screen {
    const char* name;
    // Handed to ShowState in this order. The test also reads d beforehand, to choose how the
    // keyboard is scripted and whether it is taken away.
    int32_t r, d, f;
    // When true, the test really clicks the update button before it puts the values in, because
    // the window sets its own flag only by starting a transfer.
    bool started;
    // The scripted engine's verdict, independent of the version: S14 "not needed" has false with
    // version 5.
    bool needed;
    // Opens the window with -ALWAYS_UPDATE. S3 forced and S4 differ in nothing else: both have
    // needed false and version 6, but the first offers the update and the second says the device
    // is up to date.
    bool always;
    // Picks the error text when the device cannot be updated: with d at 4 and an update needed, 3
    // gives the file access message and 1 the one about the driver.
    int32_t reason;
    // The last part of the keyboard's version: 5 is shown as 1.0.0.5.
    uint32_t version;
    // Null keeps the window's own label text; otherwise this replaces it before the refresh.
    const char16_t* deviceVersionLabel;
    // Must be complete, since a visible control that is not named here fails the row. A label of
    // blanks is still visible and has to be listed with its exact blanks.
    std::map<std::string, std::string> shown;
};

// Several rows differ in one value to pin down which one decides. S9 and S10 both have r 4 and d
// 5: with needed false the update counts as successful, with needed true the window offers
// RESTART. The S15 rows with needed false show that without a usable image this flag must not
// produce the "up to date" text, not even when the keyboard does not answer.
const Screen kScreens[] = {
    {"S1 no keyboard",
     0,
     1,
     3,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelDeviceInformation",
       "KD25 device not found.\nPlug in KD25 and click the \"SCAN FOR DEVICE\" button."},
      {"labelFirmwareFileInformation", "   "},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonScanForDevice", "SCAN FOR DEVICE"},
      {"buttonExit", "EXIT"}}},
    {"S1 no keyboard, image missing",
     0,
     1,
     1,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelDeviceInformation",
       "KD25 device not found.\nPlug in KD25 and click the \"SCAN FOR DEVICE\" button."},
      {"labelFirmwareFileInformation", "The firmware update file is missing or invalid."},
      {"buttonScanForDevice", "SCAN FOR DEVICE"},
      {"buttonExit", "EXIT"}}},
    {"S2 scanning",
     0,
     2,
     3,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelDeviceInformation", "Looking for device."},
      {"labelFirmwareFileInformation", "   "},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonExit", "EXIT"}}},
    {"S3 ready",
     0,
     5,
     3,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelDeviceInformation", "  "},
      {"labelFirmwareFileInformation", "   "},
      {"labelDeviceFirmwareVersion", kDeviceVersion},
      {"labelFileFirmwareVersion", kFileVersion},
      {"labelUpdateProcessInformation", kReady},
      {"buttonUpdateFirmware", "UPDATE FIRMWARE"},
      {"buttonExit", "EXIT"}}},
    {"S3 with another directive in the label",
     0,
     5,
     3,
     false,
     true,
     false,
     0,
     5,
     u"%d of %s, %s",
     {{"labelDeviceInformation", "  "},
      {"labelFirmwareFileInformation", "   "},
      {"labelDeviceFirmwareVersion", "%d of 1.0.0.5, %s"},
      {"labelFileFirmwareVersion", kFileVersion},
      {"labelUpdateProcessInformation", kReady},
      {"buttonUpdateFirmware", "UPDATE FIRMWARE"},
      {"buttonExit", "EXIT"}}},
    {"S3 forced to the same version",
     0,
     5,
     3,
     false,
     false,
     true,
     0,
     6,
     nullptr,
     {{"labelDeviceInformation", "  "},
      {"labelFirmwareFileInformation", "   "},
      {"labelDeviceFirmwareVersion", "Device Firmware Version: 1.0.0.6"},
      {"labelFileFirmwareVersion", kFileVersion},
      {"labelUpdateProcessInformation", kReady},
      {"buttonUpdateFirmware", "UPDATE FIRMWARE"},
      {"buttonExit", "EXIT"}}},
    {"S4 up to date",
     0,
     5,
     3,
     false,
     false,
     false,
     0,
     6,
     nullptr,
     {{"labelDeviceCannotUpdateError", "The KD25 device is up to date. An update is not needed."},
      {"labelDeviceFirmwareVersion", "Device Firmware Version: 1.0.0.6"},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonExit", "EXIT"}}},
    {"S5 entering update mode",
     0,
     6,
     3,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelDeviceInformation", "  "},
      {"labelFirmwareFileInformation", "   "},
      {"labelFileFirmwareVersion", kFileVersion},
      {"labelUpdateProcessInformation", "Turn the device off, wait 5 seconds, then turn the device back on. "
                                        "Press the NEXT button when you are ready."},
      {"buttonManualDeviceReadyForUpdateButton", "NEXT"},
      {"buttonExit", "EXIT"}}},
    {"S6 in update mode",
     0,
     7,
     3,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelDeviceInformation", "  "},
      {"labelFirmwareFileInformation", "   "},
      {"labelFileFirmwareVersion", kFileVersion},
      {"labelUpdateProcessInformation", kReady},
      {"buttonUpdateFirmware", "UPDATE FIRMWARE"},
      {"buttonExit", "EXIT"}}},
    // The device's version label is hidden during the transfer, since the device is not in normal mode.
    {"S7 transferring",
     1,
     8,
     3,
     true,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelUpdateProcessInformation", "Firmware update in progress. Do not disconnect KD25."},
      {"labelFileFirmwareVersion", kFileVersion},
      {"progressBar", ""}}},
    {"S8 waiting for the reset",
     4,
     8,
     3,
     true,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelUpdateProcessInformation", "Waiting for device to reset."},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonExit", "EXIT"}}},
    {"S9 success",
     4,
     5,
     3,
     false,
     false,
     false,
     0,
     6,
     nullptr,
     {{"labelUpdateProcessInformation",
       "Your KD25 has been successfully updated. You may now close this application."},
      {"labelDeviceFirmwareVersion", "Device Firmware Version: 1.0.0.6"},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonExit", "EXIT"}}},
    {"S10 sent but not successful",
     4,
     5,
     3,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelUpdateProcessInformation",
       "The update does not appear to have been successful. Press the \"RESTART\" button to try again."},
      {"labelDeviceFirmwareVersion", kDeviceVersion},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonReinitialize", "RESTART"},
      {"buttonExit", "EXIT"}}},
    {"S11 success unknown",
     4,
     7,
     3,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelUpdateProcessInformation",
       "Your KD25 is not responding after an update.The success of the update is unknown. Unplug the device, "
       "wait 5 seconds, then replug the device and press \"RESTART\""},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonReinitialize", "RESTART"},
      {"buttonExit", "EXIT"}}},
    {"S12 failed, device access",
     2,
     4,
     3,
     false,
     true,
     false,
     4,
     5,
     nullptr,
     {{"labelFirmwareFileInformation", "   "},
      {"labelDeviceCannotUpdateError", "The update has failed because the device can not be accessed. Unplug "
                                       "and replug in the device and press \"RESTART\""},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonReinitialize", "RESTART"},
      {"buttonExit", "EXIT"}}},
    {"S12 failed, no reason",
     2,
     4,
     3,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelFirmwareFileInformation", "   "},
      {"labelDeviceCannotUpdateError",
       "The device can not be updated because of an unknown error.   Press the "
       "\"RESTART\" button to attempt restart the update process."},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonReinitialize", "RESTART"},
      {"buttonExit", "EXIT"}}},
    {"S13 aborted",
     3,
     7,
     3,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelUpdateProcessInformation", "Update aborted."},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonReinitialize", "RESTART"},
      {"buttonExit", "EXIT"}}},
    {"S14 cannot update, file access",
     0,
     4,
     3,
     false,
     true,
     false,
     3,
     5,
     nullptr,
     {{"labelDeviceCannotUpdateError", "The device can not be updated because of a file access error. Press "
                                       "the \"RESTART\" button to attempt restart the update process."},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonReinitialize", "RESTART"},
      {"buttonExit", "EXIT"}}},
    {"S14 cannot update, driver too old",
     0,
     4,
     3,
     false,
     true,
     false,
     1,
     5,
     nullptr,
     {{"labelDeviceCannotUpdateError", "The device can not be updated because the driver is too old."},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonReinitialize", "RESTART"},
      {"buttonExit", "EXIT"}}},
    {"S14 cannot update and not needed",
     0,
     4,
     3,
     false,
     false,
     false,
     2,
     5,
     nullptr,
     {{"labelDeviceCannotUpdateError", "The KD25 device is up to date. An update is not needed."},
      {"labelFileFirmwareVersion", kFileVersion},
      {"buttonReinitialize", "RESTART"},
      {"buttonExit", "EXIT"}}},
    {"S15 file missing",
     0,
     5,
     1,
     false,
     true,
     false,
     0,
     5,
     nullptr,
     {{"labelDeviceInformation", "  "},
      {"labelFirmwareFileInformation", "The firmware update file is missing or invalid."},
      {"labelDeviceFirmwareVersion", kDeviceVersion},
      {"buttonExit", "EXIT"}}},
    // The real engine finds no update needed without an image to compare with: that is no verdict on the
    // keyboard.
    {"S15 file missing, nothing compared",
     0,
     5,
     1,
     false,
     false,
     false,
     0,
     5,
     nullptr,
     {{"labelDeviceInformation", "  "},
      {"labelFirmwareFileInformation", "The firmware update file is missing or invalid."},
      {"labelDeviceFirmwareVersion", kDeviceVersion},
      {"buttonExit", "EXIT"}}},
    {"S15 file without version, nothing compared, keyboard in update mode",
     0,
     7,
     2,
     false,
     false,
     false,
     0,
     5,
     nullptr,
     {{"labelDeviceInformation", "  "},
      {"labelFirmwareFileInformation", "The firmware update file is missing or invalid."},
      {"buttonExit", "EXIT"}}},
    {"S15 no file, nothing compared",
     0,
     5,
     0,
     false,
     false,
     false,
     0,
     6,
     nullptr,
     {{"labelDeviceInformation", "  "},
      {"labelFirmwareFileInformation", "Use the file menu to open a firmware file."},
      {"labelDeviceFirmwareVersion", "Device Firmware Version: 1.0.0.6"},
      {"buttonExit", "EXIT"}}},
    {"S15 no file, keyboard not answering",
     0,
     4,
     0,
     false,
     false,
     false,
     4,
     5,
     nullptr,
     {{"labelDeviceCannotUpdateError", "The update has failed because the device can not be accessed. Unplug "
                                       "and replug in the device and press \"RESTART\""},
      {"buttonReinitialize", "RESTART"},
      {"buttonExit", "EXIT"}}},
};

// The labels that stand one below the other, from the column's top: the versions below the menu bar, the
// messages below the rule that parts them from the versions.
struct Column {
    // Where the first label with text must start, whichever label of the column that is.
    double top;
    std::vector<std::string> labels;
};
// The four messages share one column because a screen fills only some of them. In S3 the first two
// hold blanks, so the process text starts at 88; in S7 they are hidden and it starts at 88 as
// well.
const Column kColumns[] = {
    {34, {"labelDeviceFirmwareVersion", "labelFileFirmwareVersion"}},
    {88,
     {"labelDeviceInformation", "labelFirmwareFileInformation", "labelUpdateProcessInformation",
      "labelDeviceCannotUpdateError"}},
};

// Brings a fresh window's engine to the screen's values, refreshes and reads what is shown.
TEST(MainControlScreens, EveryScreenShowsItsControlsAndTexts) {
    for (const Screen& screen : kScreens) {
        SCOPED_TRACE(screen.name);
        MainWindowBed bed;
        // A started row needs a keyboard that is already in update mode: from the normal mode the
        // click below would lead to the NEXT prompt and not to a transfer. This and updateNeeded
        // are set on the bed before Open; later changes go to bed.engine.
        bed.connected = {ScriptedEngine::Device(screen.d == Engine::ReadyToUpdate || screen.started,
                                                screen.reason, S_OK, MainWindowBed::Version(screen.version))};
        bed.updateNeeded = screen.needed;
        bed.Open(screen.always ? u"-ALWAYS_UPDATE" : u"");
        if (screen.started) {
            // The window starts the transfer itself; its completion is left undelivered.
            bed.Click(u"buttonUpdateFirmware");
            // Waits for the engine's side only. Nothing is pumped here, so the window still takes
            // the update as running when the row's values arrive.
            bed.engine->WaitForUpdateEnd(10000);
        }
        if (screen.deviceVersionLabel)
            bed.control->FindChildByName(u"labelDeviceFirmwareVersion")
                ->GetStringTable()
                ->SetString(u"LABEL", screen.deviceVersionLabel);
        // The window was opened with a keyboard, so it is taken from the engine now, ahead of the
        // refresh.
        if (screen.d == Engine::NoDeviceFound)
            bed.engine->connected.clear();
        // The last step that changes the window; everything after it only reads.
        bed.ShowState(screen.r, screen.d, screen.f);

        std::set<std::string> expected;
        for (const auto& [name, text] : screen.shown) {
            expected.insert(name);
            // Does not stop the row, so one run reports all wrong texts together with the wrong
            // controls.
            EXPECT_EQ(bed.Text(name), text) << name;
        }
        // Comparing whole sets catches a control too many as well as one missing, which the texts
        // alone would not show.
        EXPECT_EQ(bed.Visible(), expected);

        // Each column's texts start at its top and follow one another: a hidden label, or one of blanks,
        // takes no line.
        for (const Column& column : kColumns) {
            double top = column.top;
            for (const std::string& name : column.labels) {
                // An empty text counts as blank too, since the search finds nothing in it. In S1
                // with the image missing both of the first two labels have text, so the second
                // must start where the first ends; in plain S1 the second is blank and is passed
                // over.
                if (!expected.contains(name) || bed.Text(name).find_first_not_of(' ') == std::string::npos)
                    continue;
                const RectT<double> place = bed.Place(name);
                // Compared without tolerance: a gap or an overlap of a fraction of a pixel fails.
                EXPECT_EQ(place.y, top) << name;
                // Moves only past labels that take a line. A label 20 high at 34 would put the
                // next one at 54.
                top = place.y + place.height;
            }
        }

        // What shows together, the menu bar included, never overlaps, and stays in the window below the menu
        // bar's strip.
        ASSERT_TRUE(bed.control->FindChildByName(u"mainMenu")->GetLayout()->visible);
        std::set<std::string> together = bed.Visible();
        // Visible() does not report the menu bar, which is why the rows never list it; it is added
        // here for the layout checks alone.
        together.insert("mainMenu");
        for (const std::string& name : together) {
            const RectT<double> place = bed.Place(name);
            // The window's area is 400 by 311, and an edge that lies exactly on the limit passes.
            // The menu bar fills the strip above 24, so it is excused from that bound.
            EXPECT_TRUE(place.x >= 0 && (name == "mainMenu" || place.y >= 24) &&
                        place.x + place.width <= 400 && place.y + place.height <= 311)
                << name;
            // Labels of blanks take part as well, because they are visible even though the column
            // check skips them.
            for (const std::string& other : together) {
                const RectT<double> second = bed.Place(other);
                // The order of the names takes each pair once and keeps a control from being
                // compared with itself. Two places overlap when each starts before the other ends,
                // across and down. The comparisons are strict, so stacked labels that only touch,
                // one ending at 54 and the next starting there, do not count.
                EXPECT_FALSE(name < other && place.x < second.x + second.width &&
                             second.x < place.x + place.width && place.y < second.y + second.height &&
                             second.y < place.y + place.height)
                    << name << " overlaps " << other;
            }
        }
    }
}

} // namespace
} // namespace OV::Testing
