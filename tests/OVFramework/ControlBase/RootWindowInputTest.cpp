/*
 * Drives a root window with mouse, wheel, key and capture events and checks which control receives
 * them, in which order and in which coordinates. The skin's controls write their input calls into
 * one shared record, and the tool tip writes into the same record, so the order between them is
 * checked as well. A test acts on the window, often through the fixture's helpers, then takes the
 * record, which empties it for the next step. The later tests cover what the window answers while
 * it is active, inactive or without services, and how Tab moves the focus between windows.
 */
#include "ControlTestBed.h"

#include "OVFramework/ControlBase/InputParams.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace OV {
namespace {

// A panel filling the window with three children, "a", "b" and "t" holding "t1" (which uses t's tool tip);
// and a tool tip for the controls that have a text.
constexpr char kInputSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <StringTable ID="Test.Recorder|t"><String ID="TOOLTIP"><Locale LCID="9">Eh</Locale></String></StringTable>
  <Colorizers><Colorizer Name="Ink" ColorType="SolidFill" Color="0xFF000000"/></Colorizers>
  <Parts><Part Name="Fill" Width="64" Height="64" ResizeType="Tile" ColorizerName="Ink" ColorizerAlphaMod="1"/></Parts>
  <Looks><Look Name="Plain"><ClientPart Name="Fill" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look></Looks>
  <LookLists><LookList Name="Plain" NumLooks="1"><Look Name="Plain" Index="0"/></LookList></LookLists>
  <Skins>
    <Skin Name="input">
      <SubControl Name="panel" Class="Test.Recorder">
        <Skin Name="panel" LookList="Plain"/>
        <SubControl Name="a" Class="Test.Recorder" XPositionAbs="10" YPositionAbs="20" XSizeAbs="50" YSizeAbs="30"><Skin Name="a" LookList="Plain"/></SubControl>
        <SubControl Name="t" Class="Test.Recorder" XPositionAbs="200" YPositionAbs="20" XSizeAbs="50" YSizeAbs="30">
          <Skin Name="t" LookList="Plain"/>
          <SubControl Name="t1" Class="Test.Recorder" XSizeAbs="10" YSizeAbs="10">
            <Skin Name="t1" LookList="Plain"/>
            <CreateParamList><CreateParam ID="USE_PARENT_TOOLTIP">true</CreateParam></CreateParamList>
          </SubControl>
        </SubControl>
        <SubControl Name="b" Class="Test.Recorder" XPositionAbs="100" YPositionAbs="20" XSizeAbs="50" YSizeAbs="30"><Skin Name="b" LookList="Plain"/></SubControl>
      </SubControl>
      <SubControl Name="toolTip" Class="Test.ToolTip" XSizeAbs="40" YSizeAbs="10"/>
    </Skin>
  </Skins>
</Root>)";

// A global, as the factory creates the controls and they have no link to the fixture, which
// empties it before and after a test.
std::vector<std::string> record;

std::string Name(const LControl& control) {
    return control.GetName().ToUTF8().GetBuffer();
}

// A control that writes every input call into the record and answers the wheel with a set result.
class RecorderControl : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<RecorderControl>(out, parent, descriptor);
    }
    void Write(const std::string& line) { record.push_back(Name(*this) + " " + line); }
    // The coordinates are those the control was given. A press of button 1 at window point 15,25
    // over a, which sits at 10,20, reads down(1 at 5,5 double 0 held 1).
    static std::string Button(const char* name, const RCPtr<LMouseButtonParam>& p) {
        return std::string(name) + "(" + std::to_string(p->button) + " at " + std::to_string(p->x) + "," +
               std::to_string(p->y) + " double " + std::to_string(p->doubleClick) + " held " +
               std::to_string(p->heldButtons) + ")";
    }
    int32_t OnMouseEnter() override { return Write("enter"), 0; }
    int32_t OnMouseLeave() override { return Write("leave"), 0; }
    int32_t OnMouseMove(const RCPtr<LPointWithModifiersParam>& p) override {
        Write("move(" + std::to_string(p->x) + "," + std::to_string(p->y) + ")");
        return 0;
    }
    int32_t OnMouseDown(const RCPtr<LMouseButtonParam>& p) override { return Write(Button("down", p)), 0; }
    int32_t OnMouseUp(const RCPtr<LMouseButtonParam>& p) override { return Write(Button("up", p)), 0; }
    int32_t OnCaptureLost() override { return Write("capture lost"), 0; }
    int32_t OnKeyDown(const RCPtr<LKeyParam>&) override { return Write("key"), 0; }
    int32_t OnMouseWheel(const RCPtr<LMouseWheelParam>& p) override { return Wheel("wheel", p); }
    int32_t OnMouseHWheel(const RCPtr<LMouseWheelParam>& p) override { return Wheel("hwheel", p); }
    int32_t OnFocusLost() override { return Write("focus lost"), 1; }
    OVRESULT SetFocus(bool forward) override { return Write(forward ? "focus" : "focus backward"), 0; }
    OVRESULT ShowToolTip(bool show) override {
        Write(show ? "tip" : "no tip");
        // The base class has to run as well, since it works the real tool tip, whose own lines
        // follow this one in the record.
        return LControl::ShowToolTip(show);
    }

    int32_t Wheel(const char* name, const RCPtr<LMouseWheelParam>& p) {
        Write(std::string(name) + "(" + std::to_string(p->wheelCode) + " at " + std::to_string(p->x) + "," +
              std::to_string(p->y) + ")");
        return wheelAnswer;
    }
    // With 0 the wheel ends at this control; with 1 the window goes on to the focus control.
    int32_t wheelAnswer = 0;
};

class RootWindowInput : public testing::Test {
protected:
    RootWindowInput() {
        bed.factory->RegisterControlCreateFunction(u"Test.Recorder", &RecorderControl::Create);
        bed.factory->RegisterControlCreateFunction(u"Test.ToolTip", &RecordedToolTip::Create);
        EXPECT_EQ(bed.window->SetRootControlByName(u"panel"), S_OK);
        ControlTestBed::SelectFirstLooks(*bed.window->GetRootControl());
        // Drops what the setup itself wrote, so a test sees just its own input.
        record.clear();
        RecordedToolTip::lines = &record;
    }
    ~RootWindowInput() override {
        // This body runs before bed is destroyed, so the tool tip has no record to write to while
        // the tree is taken down.
        RecordedToolTip::lines = nullptr;
        record.clear();
    }

    RecorderControl& Get(const char16_t* name) {
        return dynamic_cast<RecorderControl&>(*ControlTestBed::Find(*bed.window->GetRootControl(), name));
    }
    RCPtr<LControl> Ref(const char16_t* name) { return RCPtr<LControl>(&Get(name)); }
    // A button event as the OS window sends it: the pointer and the held buttons are those of the event.
    void Button(int32_t kind, int32_t button, PointT<int32_t> point, int32_t held) {
        bed.services.pointer = point;
        bed.services.mouseButtons = held;
        bed.window->OnMouseButton(kind, button, 0, point);
    }
    void Move(PointT<int32_t> point) {
        bed.services.pointer = point;
        bed.window->OnMouseMove(point, 0);
    }
    std::vector<std::string> Take() { return std::exchange(record, {}); }

    ControlTestBed bed{kInputSkin};
};

using Lines = std::vector<std::string>;

TEST_F(RootWindowInput, InputGoesToTheCaptureTheControlUnderThePointerOrTheFocus) {
    // The cases run in order on one window and build on each other: the capture set in the third
    // lasts until the fifth, and the focus given to b in the eighth is what the key case relies
    // on. The case that detaches the services must stay last.
    struct Case {
        const char* what;
        std::function<void()> act;
        Lines expected;
    };
    const Case cases[] = {
        {"a press goes to the control under the pointer",
         [&] {
             Button(0, 1, {15, 25}, 1);
         },
         {"a enter", "a down(1 at 5,5 double 0 held 1)"}},
        {"a release without capture reaches nobody",
         [&] {
             Button(1, 1, {15, 25}, 0);
         },
         {}},
        {"with a capture the press goes there, local to it",
         [&] {
             bed.window->SetCaptureControl(Ref(u"b"));
             // b sits at 100,20, so 40,40 becomes -60,20: a captured press may lie outside the
             // control and have negative coordinates.
             Button(0, 4, {40, 40}, 4);
         },
         {"b down(4 at -60,20 double 0 held 4)"}},
        {"and so does the release",
         [&] {
             Button(1, 4, {120, 30}, 0);
         },
         {"b up(4 at 20,10 double 0 held 0)"}},
        {"a press at a new point is preceded by a move",
         [&] {
             bed.window->ReleaseCaptureControl();
             bed.services.pointer = {0, 0};
             // Calls the window directly, since Button would move the pointer to the same point
             // and no move would be due. Held stays 0, as left by the release before.
             bed.window->OnMouseButton(0, 1, 0, {40, 40});
         },
         {"a move(30,20)", "a down(1 at 30,20 double 0 held 0)"}},
        {"the wheel goes to its target in client coordinates",
         [&] {
             // Not made local to a: 41,41 arrives as it is, where a move would arrive as 31,21.
             bed.window->OnMouseWheel({41, 41}, 0, 1);
         },
         {"a wheel(1 at 41,41)"}},
        {"codes 2 and 3 are horizontal",
         [&] {
             bed.window->OnMouseWheel({41, 41}, 0, 3);
         },
         {"a hwheel(3 at 41,41)"}},
        {"a wheel the target leaves goes to the focus control",
         [&] {
             Get(u"a").wheelAnswer = 1;
             bed.window->SetFocusControl(Ref(u"b"));
             bed.window->OnMouseWheel({41, 41}, 0, 2);
         },
         {"a hwheel(2 at 41,41)", "b hwheel(2 at 41,41)"}},
        {"keys go to the focus control only",
         [&] { bed.window->DispatchKey(LKeyParam::Create(0x20410000, 0, 0, 1)); },
         {"b key"}},
        {"an unknown wheel code and a missing key reach nobody",
         [&] {
             bed.window->OnMouseWheel({41, 41}, 0, 4);
             bed.window->DispatchKey(RCPtr<LKeyParam>());
         },
         {}},
        {"nothing while the window is not active",
         [&] {
             // All four kinds of input are tried at a point over b, which also has the focus, so
             // the window being inactive is the one reason for the silence.
             bed.services.active = false;
             Button(0, 1, {120, 30}, 1);
             Move({120, 30});
             bed.window->OnMouseWheel({120, 30}, 0, 0);
             bed.window->DispatchKey(LKeyParam::Create(0x20410000, 0, 0, 1));
             bed.services.active = true;
         },
         {}},
        {"nothing without services",
         [&] {
             bed.window->DetachServices();
             Button(0, 1, {120, 30}, 1);
             bed.window->DispatchKey(LKeyParam::Create(0x20410000, 0, 0, 1));
         },
         {}},
    };
    for (const Case& test : cases) {
        test.act();
        EXPECT_EQ(Take(), test.expected) << test.what;
    }
}

TEST_F(RootWindowInput, ADoubleClickFlagsItsPressAndReleaseUntilThePlainPressAfter) {
    // A release reaches no control without a capture, so a has to hold it for the releases to be
    // recorded.
    bed.window->SetCaptureControl(Ref(u"a"));
    Take();
    // Kind 2 is the press of a double click, 0 a plain press and 1 a release. Both releases are
    // sent alike, so the window must remember the flag of the press before.
    Button(2, 1, {40, 40}, 1);
    Button(1, 1, {40, 40}, 0);
    Button(0, 1, {40, 40}, 1);
    Button(1, 1, {40, 40}, 0);
    EXPECT_EQ(Take(), (Lines{"a down(1 at 30,20 double 1 held 1)", "a up(1 at 30,20 double 1 held 0)",
                             "a down(1 at 30,20 double 0 held 1)", "a up(1 at 30,20 double 0 held 0)"}));
}

TEST_F(RootWindowInput, DuringACaptureOnlyTheCaptureControlIsHovered) {
    EXPECT_EQ(bed.window->SetCaptureControl(RCPtr<LControl>()), E_INVALIDARG);
    EXPECT_EQ(bed.window->SetCaptureControl(Ref(u"a")), S_OK);
    Move({40, 40});  // over it
    // a keeps getting moves in its own coordinates, 120,30 becoming 110,10, although it is told
    // that the pointer left.
    Move({120, 30}); // over b: none
    Move({41, 41});
    EXPECT_EQ(bed.window->SetCaptureControl(Ref(u"b")), S_OK);
    bed.window->NotifyCaptureLost();
    EXPECT_EQ(Take(), (Lines{"a enter", "a move(30,20)", "a leave", "a move(110,10)", "a enter",
                             "a move(31,21)", "a capture lost", "b capture lost"}));
}

TEST_F(RootWindowInput, TheToolTipFollowsTheHoverAndGoesWithAPressTheWheelOrAKey) {
    // t1 sits at the corner of t at 200,20, so the pointer is at 2,2 in it. The tip is asked of t,
    // the owner of the text, and comes before the enter.
    Move({202, 22}); // t1 uses t's tool tip
    EXPECT_EQ(Take(), (Lines{"t tip", "tool tip shows Eh", "t1 enter", "t1 move(2,2)"}));
    Move({120, 30});
    EXPECT_EQ(Take(), (Lines{"t no tip", "tool tip hides", "t1 leave", "b enter", "b move(20,10)"}));
    Move({230, 40});
    EXPECT_EQ(Take(), (Lines{"t tip", "tool tip shows Eh", "b leave", "t enter", "t move(30,20)"}));
    // The press, the wheel and the key each ask t to hide the tip, even though the first has
    // already hidden it.
    bed.window->OnMouseButton(0, 1, 0, {230, 40});
    bed.window->OnMouseWheel({230, 40}, 0, 0);
    bed.window->SetFocusControl(Ref(u"b"));
    bed.window->DispatchKey(LKeyParam::Create(0x20410000, 0, 0, 1));
    EXPECT_EQ(Take(),
              (Lines{"t no tip", "tool tip hides", "t down(1 at 30,20 double 0 held 0)", "t no tip",
                     "tool tip hides", "t wheel(0 at 230,40)", "t no tip", "tool tip hides", "b key"}));
    // The same tool tip serves every showing.
    EXPECT_EQ(Get(u"t").GetChildren().GetCount(), 2u);
}

TEST_F(RootWindowInput, ButtonsAndPointerAreTheEventsWhileActiveElseTheApplications) {
    bed.services.mouseButtons = 5;
    bed.services.pointer = {7, 8};
    bed.application.mouseButtons = 2;
    bed.application.cursorPosition = {300, 400};
    EXPECT_EQ(bed.window->GetMouseButtons(), 5);
    EXPECT_EQ(bed.window->GetCursorPosition(), (PointT<int32_t>{7, 8}));
    bed.services.active = false;
    EXPECT_EQ(bed.window->GetMouseButtons(), 2);
    // The application's cursor is in screen coordinates and the window starts at 100,50, so
    // 300,400 becomes 200,350.
    EXPECT_EQ(bed.window->GetCursorPosition(), (PointT<int32_t>{200, 350}));
    bed.services.TakeCalls();
    EXPECT_EQ(bed.window->SetCursor(0), 0u);
    EXPECT_EQ(TestSupport::FakeApplication::CursorName(bed.services.cursor), kCursorDefaultArrow);
    bed.window->NotifyTextInputFocus(true, Ref(u"a"));
    EXPECT_EQ(bed.services.TakeCalls().back(), "SetTextInputFocus(true)");
    // Without services the queries give zeros instead of falling back to the application, which
    // still has button state 2.
    bed.window->DetachServices();
    EXPECT_EQ(bed.window->GetMouseButtons(), 0);
    EXPECT_EQ(bed.window->GetCursorPosition(), (PointT<int32_t>{0, 0}));
    EXPECT_EQ(bed.window->SetCursor(7), 0u);
}

TEST_F(RootWindowInput, TabPastTheEndsWrapsInOneWindowAndMovesToTheNextOfSeveral) {
    const RCPtr<LKeyParam> tab = LKeyParam::Create(0x20090000, 0, 0, 1);
    const RCPtr<LKeyParam> shiftTab = LKeyParam::Create(0x22090000, 0x01, 0, 1);
    // With one window the focus leaves the root control and comes back to it, entering from the
    // end that the direction calls for.
    bed.window->CycleFocus(tab);
    bed.window->CycleFocus(shiftTab);
    EXPECT_EQ(Take(), (Lines{"panel focus lost", "panel focus", "panel focus lost", "panel focus backward"}));

    TestSupport::RecordingWindowServices otherServices;
    const RCPtr<LRootWindow> other = LRootWindow::Create(RCPtr<LRenderer>(), &otherServices);
    bed.application.rootWindows = {bed.window.Get(), other.Get()};
    otherServices.active = false;
    // With a second window listed, panel is not touched: the window asks the other whether it is
    // active, and gives it the focus if not.
    bed.window->CycleFocus(shiftTab);
    EXPECT_EQ(otherServices.TakeCalls(), (Lines{"IsActive()", "SetFocus()"}));
    otherServices.active = true;
    bed.window->CycleFocus(tab);
    EXPECT_EQ(otherServices.TakeCalls(), (Lines{"IsActive()"}));
    // A modal window does not even ask the other one, and its own panel is left alone too.
    bed.services.modal = true;
    bed.window->CycleFocus(tab);
    EXPECT_EQ(otherServices.TakeCalls(), Lines{});
    EXPECT_EQ(Take(), Lines{});
    other->DetachServices();
}

} // namespace
} // namespace OV
