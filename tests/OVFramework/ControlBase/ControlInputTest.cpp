/*
 * Mouse events are sent through a ControlTestBed window to a small tree, and the tests check which
 * notifications, wheel offers and rectangles come out. A press makes the control the window's
 * capture, which lasts until the last held button is released; the drag settings changed in
 * between decide whether the release counts as a click or the movement resizes the control. The
 * wheel is followed through a global list that the controls append to.
 */
#include "ControlTestBed.h"

#include "OVFramework/ControlBase/InputParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace OV {
namespace {

// "button" in a wheel-taking window, with "pop", which does not clip, over "under".
const std::string kInputSkin = std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
)") + kPlainLookDefinitions + R"(  <Skins>
    <Skin Name="input">
      <SubControl Name="main" Class="Test.Wheel">
        <Skin Name="main" LookList="Plain"/>
        <SubControl Name="under" Class="Test.Wheel" XPositionAbs="100" YPositionAbs="100" XSizeAbs="50" YSizeAbs="50"><Skin Name="under" LookList="Plain"/></SubControl>
        <SubControl Name="button" Class="Test.Wheel" XPositionAbs="10" YPositionAbs="10" XSizeAbs="50" YSizeAbs="30">
          <Skin Name="button" LookList="Plain"/>
          <SubControl Name="pop" Class="Test.Wheel" ClipToParent="false" XPositionAbs="100" YPositionAbs="100" XSizeAbs="20" YSizeAbs="20"><Skin Name="pop" LookList="Plain"/></SubControl>
        </SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>)";

// The controls are created by the factory, so they report into a shared list, in the order they
// are offered the wheel. It outlives each test, and the fixture therefore clears it.
std::vector<std::string> wheels;

// Notes the wheel it is offered and passes it on.
class WheelControl : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<WheelControl>(out, parent, descriptor);
    }
    int32_t OnMouseWheelVertical(const RCPtr<LMouseWheelParam>&) override {
        wheels.push_back(GetName().ToUTF8().GetBuffer());
        return 1;
    }
};

class ControlInputTest : public testing::Test {
protected:
    ControlInputTest() {
        bed.Register(u"Test.Wheel", &WheelControl::Create);
        // No focus control, which the window would offer a wheel that nobody took.
        bed.services.focus = false;
        ControlTestBed::SelectFirstLooks(bed.Show(u"main"));
        // A plain pointer into the tree that the bed shows; it is usable as long as that tree
        // stands.
        button = &bed.Find(u"button");
        bed.Listen(*button, {u"NID_MOUSE_DOWN", u"NID_MOUSE_UP", u"NID_LEFT_CLICK", u"NID_RIGHT_CLICK"});
        wheels.clear();
    }

    ControlTestBed bed{kInputSkin};
    LControl* button = nullptr;
};

using Lines = std::vector<std::string>;
const Lines kClick = {"button:NID_MOUSE_DOWN", "button:NID_MOUSE_UP", "button:NID_LEFT_CLICK"};
const Lines kNoClick = {"button:NID_MOUSE_DOWN", "button:NID_MOUSE_UP"};

TEST_F(ControlInputTest, APressAndReleaseOverTheControlClicksAndADragClicksOnlyInModeZero) {
    struct Case {
        const char* what;
        std::function<void()> between;
        PointT<int32_t> release;
        Lines expected;
    };
    // The button spans 10 to 60 across and 10 to 40 down, so (20, 20) and (21, 20) are inside and
    // (200, 200) is outside. The cases share one button, and the mode 0 drag comes before those
    // that set mode 2.
    const Case cases[] = {
        {"in place", [] {}, {20, 20}, kClick},
        {"released outside",
         [&] {
             bed.Move({200, 200});
         },
         {200, 200},
         kNoClick},
        {"a one-unit drag in mode 0",
         [&] {
             bed.Move({21, 20});
         },
         {21, 20},
         kClick},
        {"a one-unit drag in mode 2",
         [&] {
             button->SetDragMode(2, 0);
             bed.Move({21, 20});
         },
         {21, 20},
         kNoClick},
        {"threshold 0 drags at once",
         [&] {
             // No movement has happened yet, but the press alone already counts as a left drag, so
             // in mode 2 a release on the same spot is no click.
             EXPECT_TRUE(button->ComputeConditions() & LControl::kLeftDrag) << "left drag";
             button->SetDragMode(2, 0);
         },
         {20, 20},
         kNoClick},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // The last case is picked out by its label, so that text has to match the table exactly;
        // otherwise it would run with 1 like the others.
        button->SetMode(std::string(test.what) == "threshold 0 drags at once" ? 0 : 1);
        bed.Move({20, 20});
        bed.Press({20, 20});
        EXPECT_EQ(bed.window->GetCaptureControl().Get(), button);
        test.between();
        bed.Release(test.release);
        EXPECT_EQ(bed.TakeNotifications(), test.expected);
        EXPECT_FALSE(bed.window->GetCaptureControl());
    }
}

TEST_F(ControlInputTest, ASecondButtonKeepsTheCaptureAndBadButtonsOrDisabledControlsAreRefused) {
    bed.Press({20, 20});
    bed.Press({20, 20}, ControlTestBed::kRight);
    bed.Release({20, 20});
    EXPECT_EQ(bed.window->GetCaptureControl().Get(), button) << "the right button is still held";
    bed.Release({20, 20}, ControlTestBed::kRight);
    EXPECT_FALSE(bed.window->GetCaptureControl());
    EXPECT_EQ(bed.TakeNotifications(),
              (Lines{"button:NID_MOUSE_DOWN", "button:NID_MOUSE_DOWN", "button:NID_MOUSE_UP",
                     "button:NID_LEFT_CLICK", "button:NID_MOUSE_UP"}))
        << "a button pressed during a capture presses nothing: its release is no click";

    EXPECT_EQ(button->OnMouseDown(RCPtr<LMouseButtonParam>()), E_INVALIDARG);
    // A button value of 8 is rejected just like a null parameter. The disabled button below gets a
    // valid press instead: it answers 1 and sends nothing.
    EXPECT_EQ(button->OnMouseDown(LMouseButtonParam::Create(8, {1, 1}, 0, 0, 8)), E_INVALIDARG);
    EXPECT_EQ(button->OnClick(RCPtr<LMouseButtonParam>()), E_INVALIDARG);
    button->SetEnabled(false);
    EXPECT_EQ(button->OnMouseDown(LMouseButtonParam::Create(1, {1, 1}, 0, 0, 1)), 1);
    EXPECT_EQ(bed.TakeNotifications(), Lines{});
}

TEST_F(ControlInputTest, TheWheelGoesFromAPopUpToTheControlBeneathItAndUpToItsParent) {
    // "pop" sits at (100, 100) within the button, which puts it over "under" and outside the
    // button's own rectangle. That is why the button is missing from the list although it is the
    // parent of "pop".
    bed.Wheel({115, 115}, 0);
    EXPECT_EQ(wheels, (Lines{"pop", "under", "main"}));
    wheels.clear();
    bed.Wheel({20, 20}, 1);
    EXPECT_EQ(wheels, (Lines{"button", "main"}));
    EXPECT_EQ(button->DispatchMouseWheel(RCPtr<LMouseWheelParam>()), -1);
}

TEST_F(ControlInputTest, DraggingTheLeftEdgeKeepsTheRightEdgeAndAWidthOfAtLeastOne) {
    // The press lands one unit inside the left edge at 10, and the drag mode is set afterwards,
    // while the button is captured.
    bed.Press({11, 20});
    button->SetDragMode(4, 0x08);
    // Ten units to the right move the left edge from 10 to 20 and cut the width from 50 to 40, so
    // the right edge stays at 60.
    bed.Move({21, 20});
    EXPECT_EQ(button->GetRect(), (RectT<double>{20, 10, 40, 30}));
    // The pointer is now far past the right edge. The width stops at 1, which puts the left edge
    // at 60 - 1 = 59.
    bed.Move({300, 20});
    EXPECT_EQ(button->GetRect(), (RectT<double>{59, 10, 1, 30}));
    bed.Release({300, 20});
}

} // namespace
} // namespace OV
