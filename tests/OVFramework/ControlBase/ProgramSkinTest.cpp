/*
 * Loads the strings and skins, builds the control tree named mainControl in a window, and checks
 * its shape, its texts and its lifetime. The inner scope owns the test bed, and with it the
 * window, so that the count of living controls can be read after both have gone.
 */
#include "ControlTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace OV {
namespace {

// Counts the control itself and everything below it, so a control without children gives 1.
int CountTree(const LControl& control) {
    int count = 1;
    for (uint32_t index = 0; index < control.GetChildren().GetCount(); ++index)
        count += CountTree(*control.GetChildren().GetAt(index, LControl::kInsertionOrder));
    return count;
}

TEST(ProgramSkinTest, TheUpdaterWindowBuildsItsTreeAndFreesItWithTheWindow) {
    {
        ControlTestBed bed;
        ASSERT_EQ(bed.factory->LoadStringsAndSkins(u"::", 0x0409), S_OK);
        ASSERT_EQ(bed.window->SetRootControlByName(u"mainControl"), S_OK);

        // A local reference to the root. It goes before the bed, as locals are destroyed in
        // reverse order, and so cannot hold the tree past the scope.
        const RCPtr<LControl> main = bed.window->GetRootControl();
        ASSERT_TRUE(main);
        EXPECT_EQ(main->GetRootWindow(), bed.window);
        EXPECT_FALSE(main->GetParent());
        // The 28 are the root, 11 for mainMenu and what is below it, 6 labels, 5 for progressBar
        // with its children, and 5 buttons. The tree string below has to change together with this
        // number.
        EXPECT_EQ(CountTree(*main), 28);
        EXPECT_EQ(dynamic_cast<const TestControl&>(*main).Tree(),
                  "mainControl[mainMenu[templateMenu[popupMenu[vBar[dec channel[thumb] inc] "
                  "templateItem[checkBox hotKeyLabel]]]] "
                  "labelDeviceInformation labelFirmwareFileInformation labelDeviceFirmwareVersion "
                  "labelFileFirmwareVersion labelUpdateProcessInformation labelDeviceCannotUpdateError "
                  "progressBar[activeOverlay percentCompleteLabel labelPercentComplete timeRemainingLabel] "
                  "buttonUpdateFirmware buttonScanForDevice buttonManualDeviceReadyForUpdateButton "
                  "buttonReinitialize buttonExit]");
        TestControl& bar = ControlTestBed::Child(main, u"progressBar");
        EXPECT_EQ(bar.GetParent(), main);
        EXPECT_EQ(bar.FindChildByName(u"activeOverlay")->GetParent().Get(), &bar);
        // Only the top-level control holds the window.
        EXPECT_FALSE(bar.GetRootWindow());
        EXPECT_EQ(bar.GetRootWindowRef(), bed.window);

        const std::vector<std::string> calls = bed.services.TakeCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetTitle(Flashwell)"), calls.end());
        EXPECT_EQ(ControlTestBed::Child(main, u"buttonExit").GetText(), u"EXIT");
        // A table without "LABEL" leaves the label empty.
        EXPECT_EQ(ControlTestBed::Child(main, u"labelFirmwareFileInformation").GetText(), u"");
        EXPECT_EQ(ControlTestBed::Child(main, u"buttonExit").GetLayout()->tabStop, 5);

        // Idle work holds a subscription with the window; it must go with the tree.
        TestControl& exit = ControlTestBed::Child(main, u"buttonExit");
        EXPECT_EQ(exit.BeginIdleProcessing(), S_OK);
        EXPECT_TRUE(bed.window->IsClientRegistered(RCPtr<LNotificationReceiver>(&exit)));
        // Equal to the tree count, so no control exists outside the tree before the teardown.
        EXPECT_EQ(TestControl::alive, 28);
    }
    // The window's last outside reference took the whole tree with it; LeakSanitizer checks the rest at exit.
    EXPECT_EQ(TestControl::alive, 0);
}

} // namespace
} // namespace OV
