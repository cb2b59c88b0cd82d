/*
 * Checks the exact sequence of input calls a control receives during a click, from the pointer
 * entering it to the left-click notification. Each case drives the mouse through a fresh test bed,
 * whose window passes the input to a CallsControl named "button". The control writes every call to
 * a shared list, which is then compared as a whole, so a missing, extra or reordered call fails.
 */
#include "ControlTestBed.h"

#include "OVFramework/ControlBase/InputParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace OV {
namespace {

// "button" in a window that fills the client area.
const std::string kClickSkin = std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
)") + kPlainLookDefinitions + R"(  <Skins>
    <Skin Name="click">
      <SubControl Name="main" Class="Framework.Panel">
        <Skin Name="main" LookList="Plain"/>
        <SubControl Name="button" Class="Test.Calls" XPositionAbs="10" YPositionAbs="10" XSizeAbs="50" YSizeAbs="30"><Skin Name="button" LookList="Plain"/></SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>)";

// Shared by all controls of the class because the window builds them through a static creator,
// which has no place to pass a log in.
std::vector<std::string> calls;

// Notes each input call it takes and does what the base does.
class CallsControl : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<CallsControl>(out, parent, descriptor);
    }
    // The comma operator notes the call before the base runs, so whatever the base calls in turn
    // is listed after it.
    int32_t OnMouseEnter() override { return calls.push_back("enter"), TestControl::OnMouseEnter(); }
    int32_t OnMouseLeave() override { return calls.push_back("leave"), TestControl::OnMouseLeave(); }
    int32_t OnMouseDown(const RCPtr<LMouseButtonParam>& p) override {
        return calls.push_back("down"), TestControl::OnMouseDown(p);
    }
    int32_t BeginButtonCapture(int32_t button, int32_t x, int32_t y) override {
        return calls.push_back("capture"), TestControl::BeginButtonCapture(button, x, y);
    }
    int32_t OnMouseMove(const RCPtr<LPointWithModifiersParam>& p) override {
        return calls.push_back("move"), TestControl::OnMouseMove(p);
    }
    int32_t OnMouseUp(const RCPtr<LMouseButtonParam>& p) override {
        return calls.push_back("up"), TestControl::OnMouseUp(p);
    }
    int32_t OnCaptureLost() override { return calls.push_back("capture lost"), TestControl::OnCaptureLost(); }
    OVRESULT OnClick(const RCPtr<LMouseButtonParam>& p) override {
        return calls.push_back("click"), TestControl::OnClick(p);
    }
    OVRESULT OnLeftClick(const RCPtr<LMouseButtonParam>& p) override {
        return calls.push_back("left click"), TestControl::OnLeftClick(p);
    }
};

using Lines = std::vector<std::string>;

// The capture is lost before the click is reported, so a click handler already runs without it.
TEST(ControlClickTest, AClickCallsInTheOrderOfAPressItsCaptureAndItsRelease) {
    struct Case {
        const char* what;
        std::function<void(ControlTestBed&)> act;
        Lines expected;
    };
    // The pointer never rested on the button before the press: the press's own hit test hovers it.
    const Case cases[] = {
        {"a release at once after the press",
         [](ControlTestBed& bed) {
             // The button spans 10 to 60 across and 10 to 40 down, so 20, 20 is well inside it.
             bed.Press({20, 20});
             bed.Release({20, 20});
         },
         {"enter", "down", "capture", "up", "capture lost", "click", "left click"}},
        {"a move in place between",
         [](ControlTestBed& bed) {
             bed.Press({20, 20});
             // A move to the same point is still delivered, and it does not spoil the click.
             bed.Move({20, 20});
             bed.Release({20, 20});
         },
         {"enter", "down", "capture", "move", "up", "capture lost", "click", "left click"}},
        {"a quick press and release of the second button during the first",
         [](ControlTestBed& bed) {
             // While the left button holds the capture, the right one adds only a "down" and an
             // "up": no second capture, no loss of the first, no click. Those come with the left
             // release.
             bed.Press({20, 20});
             bed.Press({20, 20}, ControlTestBed::kRight);
             bed.Release({20, 20}, ControlTestBed::kRight);
             bed.Release({20, 20});
         },
         {"enter", "down", "capture", "down", "up", "up", "capture lost", "click", "left click"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // A new bed for each case keeps hover and capture from carrying over, so every sequence
        // can begin with "enter".
        ControlTestBed bed{kClickSkin};
        // The class has to be registered before Show builds the skin that names it, and the button
        // has to exist before Find can look it up for Listen.
        bed.Register(u"Test.Calls", &CallsControl::Create);
        ControlTestBed::SelectFirstLooks(bed.Show(u"main"));
        bed.Listen(bed.Find(u"button"), {u"NID_LEFT_CLICK"});
        // Drops whatever was noted while the window was built and shown.
        calls.clear();
        test.act(bed);
        EXPECT_EQ(calls, test.expected);
        // Exactly one notification per case, including the one where two buttons were released.
        EXPECT_EQ(bed.TakeNotifications(), Lines{"button:NID_LEFT_CLICK"});
        EXPECT_FALSE(bed.window->GetCaptureControl());
    }
    // The list outlives the beds, so it is emptied once the last one has closed.
    calls.clear();
}

} // namespace
} // namespace OV
