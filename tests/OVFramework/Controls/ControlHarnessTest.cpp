/*
 * Tests the harness that plays the application, the window services and the user for control
 * tests. Each test drives a small window with simulated input or idle passes, then compares what
 * the fakes answer or the recorder has noted. Buttons stay held from one event to the next until
 * released, while modifiers count for a single event.
 */
#include "tests/Support/ControlHarness.h"
#include "fuzz/TestControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using TestSupport::ControlHarness;

constexpr char kWindowSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <Skins>
    <Skin Name="plain">
      <SubControl Name="window" Class="Test.Window" XPositionToControl="Screen" YPositionToControl="Screen" XSizeToControl="Self" XSizeAbs="400" YSizeToControl="Self" YSizeAbs="311">
        <SubControl Name="child" Class="Test.Window" XSizeAbs="20" YSizeAbs="20"/>
      </SubControl>
    </Skin>
  </Skins>
</Root>
)";

class ControlHarnessTest : public testing::Test {
protected:
    // The class is registered first because Show creates the controls that the skin names by
    // class.
    ControlHarnessTest() {
        harness.Register(u"Test.Window", &TestControl::Create);
        harness.Show(u"window");
    }

    // What the application and the services answer of the event in hand.
    void ExpectInputState(const PointT<int32_t>& point, int32_t buttons, int32_t modifiers) {
        // The services answer in window coordinates, the application in screen coordinates. They
        // differ by (100, 50), so (10, 12) in the window is (110, 62) on the screen.
        EXPECT_EQ(harness.services.GetCursorPos(), point);
        EXPECT_EQ(harness.services.GetMouseButtons(), buttons);
        EXPECT_EQ(harness.application.GetMouseButtons(), static_cast<uint32_t>(buttons));
        PointT<int32_t> screen;
        harness.application.GetCursorPos(screen);
        EXPECT_EQ(screen, (PointT<int32_t>{point.x + 100, point.y + 50}));
        // All three keys are checked, held or not, so a modifier left over from the event before
        // fails too.
        for (const auto& [bit, key] : {std::pair{ControlHarness::kCtrl, 0x11},
                                       {ControlHarness::kShift, 0x10},
                                       {ControlHarness::kAlt, 0x12}}) {
            bool down = false;
            bool toggled = false;
            harness.application.GetKeyState(key, down, toggled);
            EXPECT_EQ(down, (modifiers & bit) != 0) << key;
        }
    }

    ControlHarness harness{kWindowSkin};
};

TEST_F(ControlHarnessTest, EachEventSetsThePointerTheHeldButtonsAndTheModifiersOfItsOwn) {
    harness.Press({10, 12}, ControlHarness::kLeft, ControlHarness::kShift);
    ExpectInputState({10, 12}, 1, ControlHarness::kShift);
    harness.Press({11, 12}, ControlHarness::kRight, ControlHarness::kCtrl | ControlHarness::kAlt);
    // Left is 1 and right is 4, so both held give 5; releasing the left one leaves 4.
    ExpectInputState({11, 12}, 5, ControlHarness::kCtrl | ControlHarness::kAlt);
    harness.Move({30, 40});
    ExpectInputState({30, 40}, 5, 0);
    harness.Release({31, 40}, ControlHarness::kLeft);
    ExpectInputState({31, 40}, 4, 0);
    harness.Wheel({5, 6}, 2, ControlHarness::kAlt);
    ExpectInputState({5, 6}, 4, ControlHarness::kAlt);
    harness.Release({5, 6}, ControlHarness::kRight);
    EXPECT_EQ(harness.GetHeldButtons(), 0);
}

TEST_F(ControlHarnessTest, IdlePassesAdvanceTheClockAndReachTheControlsThatAskForThem) {
    auto& child = dynamic_cast<TestControl&>(harness.Find(u"child"));
    EXPECT_EQ(child.BeginIdleProcessing(), S_OK);
    const double start = harness.application.GetElapsedSeconds();
    harness.Idle(150);
    EXPECT_EQ(child.idlePasses, 1);
    // 1000 ms in steps of 100 are ten passes, so the count is 1 + 10 = 11 and the clock has
    // advanced by 0.15 + 1 = 1.15 seconds.
    harness.IdleFor(1000, 100);
    EXPECT_EQ(child.idlePasses, 11);
    EXPECT_DOUBLE_EQ(harness.application.GetElapsedSeconds() - start, 1.15);
}

TEST_F(ControlHarnessTest, TheRecorderNotesWhatTheControlsSendInOrder) {
    LControl& window = harness.Find(u"window");
    LControl& child = harness.Find(u"child");
    harness.Listen(child, {u"NID_VALUE_CHANGE", u"NID_ENABLED_CONDITION_CHANGE"});
    harness.Listen(window, {u"NID_VALUE_CHANGE"});
    child.SetValue(0.5);
    window.SetValue(0.25);
    child.SetEnabled(false);
    child.UpdateConditions();
    // Entries follow the order of sending across both controls, so the window's stands between the
    // child's two.
    EXPECT_EQ(harness.TakeNotifications(),
              (std::vector<std::string>{"child:NID_VALUE_CHANGE", "window:NID_VALUE_CHANGE",
                                        "child:NID_ENABLED_CONDITION_CHANGE"}));
    EXPECT_TRUE(harness.TakeNotifications().empty());
}

TEST_F(ControlHarnessTest, PaintingNeedsTheGDIBackEnd) {
    // The fixture builds its harness from the skin alone, without asking for GDI.
    EXPECT_THROW(harness.Paint(), std::logic_error);
    EXPECT_THROW(harness.Picture(), std::logic_error);
}

} // namespace
} // namespace OV
