/*
 * Brings the main window to one screen after another, paints it and compares the picture with a
 * stored golden, then checks that a progress step dirties nothing outside the bar. Each table row
 * pairs a golden's name with a function that takes a fresh bed to its screen. The release flag
 * holds a transfer in place while the window is painted and is set after the checks so that the
 * transfer can end.
 */
#include "tests/FirmwareUpdater/UI/MainWindowBed.h"
#include "tests/Support/Golden.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace OV::Testing {
namespace {

using Engine = LUpdateEngineInterface;

// One screen of the window: how the bed gets there, and its golden. A transfer under way waits for release.
struct Picture {
    const char* golden;
    std::function<void(MainWindowBed&, std::atomic<bool>& release)> reach;
};

// The bed's defaults already lead to the ready screen; the unused flag is there to fit
// Picture::reach.
void Open(MainWindowBed& bed, std::atomic<bool>&) {
    bed.Open();
}

const Picture kPictures[] = {
    {"updater_s1_no_keyboard",
     [](MainWindowBed& bed, std::atomic<bool>&) {
         // Emptied before Open, so the window finds no keyboard from the start.
         bed.connected.clear();
         bed.Open();
     }},
    {"updater_s3_ready", &Open},
    {"updater_s3_file_menu",
     [](MainWindowBed& bed, std::atomic<bool>&) {
         bed.Open();
         bed.ShowWindow();
         const LPopupMenu* popup = TestSupport::OpenMenu(bed, u"File");
         // A failed assertion leaves only this lambda; the test still paints and compares the
         // window.
         ASSERT_TRUE(popup) << "the menu did not open";
         // The pointer rests on the item.
         bed.Move(TestSupport::ItemInWindow(*popup, 0));
         bed.Idle();
     }},
    {"updater_s4_up_to_date",
     [](MainWindowBed& bed, std::atomic<bool>&) {
         bed.connected = {ScriptedEngine::Device(false, Engine::NoReason, S_OK, MainWindowBed::Version(6))};
         // Set beside the version because the scripted engine takes its verdict from this flag.
         bed.updateNeeded = false;
         bed.Open();
     }},
    {"updater_s5_entering_update_mode",
     [](MainWindowBed& bed, std::atomic<bool>&) {
         bed.Open();
         bed.Click(u"buttonUpdateFirmware");
         bed.Pump();
     }},
    {"updater_s7_transferring",
     [](MainWindowBed& bed, std::atomic<bool>& release) {
         bed.OpenTransferring(0.42, 75, release);
     }},
    {"updater_s9_success",
     [](MainWindowBed& bed, std::atomic<bool>&) {
         bed.Open();
         bed.Click(u"buttonUpdateFirmware");
         // Brings up the NEXT button that the following click presses.
         bed.Pump();
         bed.Click(u"buttonManualDeviceReadyForUpdateButton");
         bed.FinishTransfer();
     }},
    {"updater_s15_image_missing",
     [](MainWindowBed& bed, std::atomic<bool>&) {
         bed.Open(u"", u"/nonexistent/KDSeries49.led");
     }},
    {"updater_s12_failed",
     [](MainWindowBed& bed, std::atomic<bool>&) {
         bed.connected = {
             ScriptedEngine::Device(false, Engine::DeviceAccessFailure, S_OK, MainWindowBed::Version(5))};
         bed.Open();
         // Opening alone does not lead to a failed update, so the state is put in directly.
         bed.ShowState(Engine::UpdateFailed, Engine::CannotUpdate, Engine::FileFoundWithVersion);
     }},
};

// The window as the program paints it: the real skin, root window and controls through the GDI+ back end.
TEST(MainControlPictures, EachScreenLooksAsItsGolden) {
    for (const Picture& picture : kPictures) {
        SCOPED_TRACE(picture.golden);
        // Declared before the bed so that it outlives a transfer still waiting on it.
        std::atomic<bool> release{false};
        MainWindowBed bed;
        picture.reach(bed, release);
        bed.ShowWindow();
        bed.Paint();
        EXPECT_TRUE(TestSupport::MatchesGolden(*bed.Picture(), picture.golden, TestSupport::kTextTolerance));
        release = true;
    }
}

// A step of the transfer repaints the bar and nothing else.
TEST(MainControlPictures, AProgressStepRepaintsOnlyTheBar) {
    std::atomic<bool> release{false};
    MainWindowBed bed;
    bed.OpenTransferring(0.42, 75, release);
    bed.ShowWindow();
    // Clears what opening and showing left to repaint, so the region collected below comes from
    // the progress step alone.
    bed.Paint();
    bed.engine->PostFirmwareUpdateProgress(0, 0.5, false, 60, false);
    bed.Pump();
    RectRegion dirty;
    bed.window->CollectDirtyRegion(dirty);
    RectRegion::Rect bounds{};
    ASSERT_TRUE(dirty.GetBounds(bounds)) << "nothing to repaint";
    const RectT<int32_t> bar = bed.Place("progressBar").GetRounded();
    EXPECT_GE(bounds.left, bar.x);
    EXPECT_GE(bounds.top, bar.y);
    EXPECT_LE(bounds.right, bar.x + bar.width);
    EXPECT_LE(bounds.bottom, bar.y + bar.height);
    release = true;
}

} // namespace
} // namespace OV::Testing
