/*
 * Checks that hover, tool tip, capture and focus stay right when the controls change under them:
 * hidden, scrolled, reached through a child, or dropped by another skin. The fixture shows the
 * main control of the first skin and keeps references to it and to top. The state is read back
 * from the controls' computed conditions, from the window, and from the lines that the tool tip
 * writes into tips.
 */
#include "ControlTestBed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

// In "main": "top" over "low" below it; "parent", which has a tool tip, holding "uses", which uses it, and
// "own", which has none. The second skin drops "top".
const std::string kTrackingSkin = std::string(R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <StringTable ID="Framework.Panel|parent"><String ID="TOOLTIP"><Locale LCID="9">Tip</Locale></String></StringTable>
)") + kPlainLookDefinitions + R"(  <Skins>
    <Skin Name="first">
      <SubControl Name="main" Class="Framework.Panel">
        <Skin Name="main" LookList="Plain"/>
        <SubControl Name="top" Class="Framework.Panel" TabStop="1" XPositionAbs="10" YPositionAbs="10" XSizeAbs="40" YSizeAbs="30"><Skin Name="top" LookList="Plain"/></SubControl>
        <SubControl Name="low" Class="Framework.Panel" TabStop="2" XPositionAbs="10" YPositionAbs="60" XSizeAbs="40" YSizeAbs="30"><Skin Name="low" LookList="Plain"/></SubControl>
        <SubControl Name="parent" Class="Framework.Panel" TabStop="-1" XPositionAbs="200" YPositionAbs="10" XSizeAbs="100" YSizeAbs="100">
          <Skin Name="parent" LookList="Plain"/>
          <SubControl Name="uses" Class="Framework.Panel" XSizeAbs="20" YSizeAbs="20">
            <Skin Name="uses" LookList="Plain"/>
            <CreateParamList><CreateParam ID="USE_PARENT_TOOLTIP">true</CreateParam></CreateParamList>
          </SubControl>
          <SubControl Name="own" Class="Framework.Panel" XPositionAbs="50" XSizeAbs="20" YSizeAbs="20"><Skin Name="own" LookList="Plain"/></SubControl>
        </SubControl>
      </SubControl>
      <SubControl Name="toolTip" Class="Test.ToolTip" XSizeAbs="40" YSizeAbs="10"/>
    </Skin>
    <Skin Name="second">
      <SubControl Name="main" Class="Framework.Panel">
        <Skin Name="main" LookList="Plain"/>
        <SubControl Name="low" Class="Framework.Panel" TabStop="2" XPositionAbs="10" YPositionAbs="60" XSizeAbs="40" YSizeAbs="30"><Skin Name="low" LookList="Plain"/></SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>)";

class RootWindowTrackingTest : public testing::Test {
protected:
    RootWindowTrackingTest() { RecordedToolTip::lines = &tips; }
    ~RootWindowTrackingTest() override { RecordedToolTip::lines = nullptr; }

    // Static and given the bed, as it runs in the initializer of main, while the fixture is still
    // being built. The tool tip class is registered before the controls are shown.
    static LControl& Show(ControlTestBed& bed) {
        bed.Register(u"Test.ToolTip", &RecordedToolTip::Create);
        LControl& main = bed.Show(u"main");
        ControlTestBed::SelectFirstLooks(main);
        return main;
    }
    // The controls that the pointer is over.
    std::vector<std::string> Hovered() {
        std::vector<std::string> names;
        for (const char16_t* name : {u"main", u"top", u"low", u"parent", u"uses", u"own"}) {
            // Found by name at each call, since a control may be missing after a skin change and
            // is then skipped.
            LControl* control = ControlTestBed::Find(main, name);
            if (control && (control->ComputeConditions() & LControl::kPointerOver))
                names.push_back(control->GetName().ToUTF8().GetBuffer());
        }
        return names;
    }
    std::string Focus() {
        const RCPtr<LControl> focus = bed.window->GetFocusControl();
        return focus ? focus->GetName().ToUTF8().GetBuffer() : "none";
    }

    // The order of these four matters: tips outlives the bed, and main and top are found in a bed
    // that exists.
    std::vector<std::string> tips;
    ControlTestBed bed{kTrackingSkin};
    LControl& main = Show(bed);
    LControl& top = bed.Find(u"top");
};

using Lines = std::vector<std::string>;

TEST_F(RootWindowTrackingTest, TheHoverMovesToWhatIsUnderAStillPointerAfterHidingOrScrolling) {
    bed.Move({20, 20});
    // main also lies under the pointer but is not reported; the topmost control alone counts as
    // hovered.
    EXPECT_EQ(Hovered(), Lines{"top"});
    top.SetVisible(false);
    EXPECT_EQ(Hovered(), Lines{"main"}) << "hidden";
    top.SetVisible(true);
    bed.Move({20, 20});
    EXPECT_EQ(Hovered(), Lines{"top"});
    // Scrolling by 50 moves low from y 60 to 10, so its height of 30 covers the pointer at y 20,
    // while top goes to -40. No move is sent.
    main.SetScrollOffset({0, 50});
    EXPECT_EQ(Hovered(), Lines{"low"}) << "scrolled";
}

TEST_F(RootWindowTrackingTest, AChildThatUsesItsParentsToolTipMakesTheParentItsOwner) {
    struct Step {
        PointT<int32_t> to;
        Lines expected;
    };
    const Step steps[] = {
        {{205, 15}, {"tool tip shows Tip"}}, // over "uses"
        {{240, 80}, {}},                     // over "parent": the same owner
        {{255, 15}, {"tool tip hides"}},     // over "own", which has no text of its own
        {{205, 15}, {"tool tip shows Tip"}},
        {{100, 200}, {"tool tip hides"}}, // over "main"
    };
    for (const Step& step : steps) {
        bed.Move(step.to);
        // Empties tips for the next step, so a step with no lines expected shows that the tip was
        // neither hidden nor shown again.
        EXPECT_EQ(std::exchange(tips, {}), step.expected) << step.to.x << "," << step.to.y;
    }
}

TEST_F(RootWindowTrackingTest, AControlThatTakesItsOwnCaptureAgainKeepsIt) {
    bed.Press({20, 20});
    // The press has given top the capture already; taking it again must not run the loss that a
    // change of holder brings, as that would end the press.
    EXPECT_EQ(bed.window->SetCaptureControl(RCPtr<LControl>(&top)), S_OK);
    EXPECT_EQ(bed.window->GetCaptureControl().Get(), &top);
    EXPECT_TRUE(top.ComputeConditions() & LControl::kCapture) << "no loss told";
    bed.Listen(top, {u"NID_LEFT_CLICK"});
    bed.Release({20, 20});
    EXPECT_EQ(bed.TakeNotifications(), Lines{"top:NID_LEFT_CLICK"}) << "the press still holds";
    EXPECT_FALSE(bed.window->GetCaptureControl());
}

TEST_F(RootWindowTrackingTest, ASkinChangeThatDropsTheFocusedControlLetsItGo) {
    ASSERT_EQ(Focus(), "top");
    bed.factory->SetCurrentSkinIndex(1);
    ASSERT_EQ(bed.factory->ApplySkinToControl(RCPtr<LControl>(&main)), S_OK);
    EXPECT_EQ(Focus(), "none");
    EXPECT_FALSE(main.ComputeConditions() & LControl::kContainsFocus) << "nothing left in it has the focus";
    // low is the tab stop left in the second skin, so the focus goes there when it is restored;
    // until then the window has none.
    bed.window->RestoreFocus();
    EXPECT_EQ(Focus(), "low");
}

} // namespace
} // namespace OV
