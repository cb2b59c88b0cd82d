/*
 * Checks labels in a window built from an inline skin: they refuse the focus, answer with either
 * the skin's tooltip or their own text, and let their height follow the text. The fixture
 * registers the control classes and shows the window; the tests then find labels by name and drive
 * them through the harness or the LControl interface. The string tables are keyed by window class
 * and label name, so a label's ID links it to its starting text and tooltip.
 */
#include "OVFramework/Controls/Label.h"

#include "fuzz/TestControl.h"
#include "tests/Support/ControlHarness.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

// Labels 100 pixels wide whose text box leaves 4 pixels on each side; "grows" is as high as its text.
constexpr char kLabelSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <StringTable ID="Test.Window|fits">
    <String ID="LABEL"><Locale LCID="9">Short</Locale></String>
    <String ID="TOOLTIP"><Locale LCID="9">A tip</Locale></String>
  </StringTable>
  <StringTable ID="Test.Window|clipped">
    <String ID="LABEL"><Locale LCID="9">A text far too long for its label</Locale></String>
    <String ID="TOOLTIP"><Locale LCID="9">A tip</Locale></String>
  </StringTable>
  <StringTable ID="Test.Window|untipped">
    <String ID="LABEL"><Locale LCID="9">Short</Locale></String>
  </StringTable>
  <Colorizers><Colorizer Name="Text" ColorType="SolidFill" Color="0xFF1E2329"/></Colorizers>
  <Parts><Part Name="Text" Width="64" Height="64" ResizeType="Tile" ColorizerName="Text" ColorizerAlphaMod="1"/></Parts>
  <Looks>
    <Look Name="Label">
      <TextProperties TextLeftRel="0" TextLeftAbs="4" TextRightRel="1" TextRightAbs="-4" TextTopRel="0" TextTopAbs="0" TextBottomRel="1" TextBottomAbs="0" TextHAlign="0" TextVAlign="0" TextForegroundPart="Text"/>
    </Look>
  </Looks>
  <LookLists><LookList Name="Label" NumLooks="1"><Look Name="Label" Index="0"/></LookList></LookLists>
  <Skins>
    <Skin Name="labels">
      <SubControl Name="window" Class="Test.Window" XPositionToControl="Screen" YPositionToControl="Screen" XSizeToControl="Self" XSizeAbs="400" YSizeToControl="Self" YSizeAbs="311">
        <SubControl Name="fits" Class="Framework.Label" TabStop="2" XSizeAbs="100" YSizeAbs="20"><Skin Name="fits" LookList="Label"/></SubControl>
        <SubControl Name="clipped" Class="Framework.Label" YPositionAbs="30" XSizeAbs="100" YSizeAbs="20"><Skin Name="clipped" LookList="Label"/></SubControl>
        <SubControl Name="untipped" Class="Framework.Label" YPositionAbs="60" XSizeAbs="100" YSizeAbs="20"><Skin Name="untipped" LookList="Label"/></SubControl>
        <SubControl Name="grows" Class="Framework.Label" TextOverflowXType="Wrap" TextOverflowYType="Expand" YPositionAbs="90" XSizeAbs="100" YSizeAbs="0"><Skin Name="grows" LookList="Label"/></SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>
)";

class LabelTest : public testing::Test {
protected:
    // Both classes are registered before Show, because the skin refers to them by these strings
    // when its controls are made. The harness member is already constructed when this body runs.
    LabelTest() {
        harness.Register(u"Test.Window", &TestControl::Create);
        harness.Register(u"Framework.Label", &LLabel::Create);
        harness.Show(u"window");
    }

    TestSupport::ControlHarness harness{kLabelSkin, TestSupport::ControlHarness::kGDIPainting};
};

TEST_F(LabelTest, NeverFocusableThoughItsTabStopIsPositiveNorAfterANewSkin) {
    LControl& label = harness.Find(u"fits");
    ASSERT_NE(dynamic_cast<LLabel*>(&label), nullptr);
    EXPECT_TRUE(label.IsNotFocusableFlagSet());
    // The skin asks for TabStop 2 on this label, so a negative value here proves that the label
    // overrides its layout. Applying the skin again could bring the 2 back, which is why both
    // checks are repeated afterwards.
    EXPECT_LT(label.GetLayout()->tabStop, 0);
    EXPECT_EQ(harness.factory->ApplySkinToControl(harness.window->GetRootControl()), S_OK);
    EXPECT_TRUE(label.IsNotFocusableFlagSet());
    EXPECT_LT(label.GetLayout()->tabStop, 0);
    // Neither a click nor a request gives it the focus.
    harness.Press({50, 10});
    harness.Release({50, 10});
    label.SetFocus(true);
    EXPECT_FALSE(label.CanTakeFocus());
    EXPECT_FALSE(label.HasFocus());
}

TEST_F(LabelTest, ATextTooWideForItsLookIsItsOwnToolTip) {
    struct Case {
        const char16_t* label;
        const char16_t* toolTip;
    };
    // The text box runs from 4 to 96, so 92 pixels are left for the text. "Short" fits and the
    // TOOLTIP string is used; "clipped" has the same TOOLTIP string, but its cut text wins over
    // it. "untipped" fits and has no such string, so its tooltip is empty.
    const Case cases[] = {
        {u"fits", u"A tip"},
        {u"clipped", u"A text far too long for its label"},
        {u"untipped", u""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(harness.Find(test.label).GetToolTipText(), test.toolTip)
            << WString(test.label).ToUTF8().GetBuffer();
}

// Blanks are what the string tables hold for a text with nothing to say: a label that grows with its text
// takes no room for them.
TEST_F(LabelTest, ALabelThatGrowsWithItsTextTakesNoRoomForBlanks) {
    LControl& label = harness.Find(u"grows");
    label.SetValueFromText(u"One line");
    // The height of one line is measured instead of written down, as it depends on the font. Were
    // it 0, the expected heights below would all be 0 too and prove nothing, hence the ASSERT.
    const double line = label.GetRect().height;
    ASSERT_GT(line, 0);
    struct Case {
        const char16_t* text;
        double height;
    };
    // One break makes two lines, so the first text needs twice the height. " \n\t" also holds a
    // break but nothing visible, and gives 0 instead of two lines; in " x" one visible character
    // is enough for a full line.
    const Case cases[] = {
        {u"Two\nlines", 2 * line}, {u"  ", 0}, {u" \n\t", 0}, {u"", 0}, {u" x", line},
    };
    for (const Case& test : cases) {
        label.SetValueFromText(test.text);
        EXPECT_EQ(label.GetRect().height, test.height) << WString(test.text).ToUTF8().GetBuffer();
    }
}

TEST_F(LabelTest, ANewTextDecidesTheToolTipAgain) {
    LControl& label = harness.Find(u"fits");
    // The tooltip depends on the current text, not on the one loaded with the skin. The long text
    // replaces "A tip", and the short one brings it back, so the skin's string has to outlive the
    // time it was overridden.
    EXPECT_EQ(label.SetValueFromText(u"Now a text far too long for the label"), S_OK);
    EXPECT_EQ(label.GetToolTipText(), u"Now a text far too long for the label");
    label.SetValueFromText(u"Short again");
    EXPECT_EQ(label.GetToolTipText(), u"A tip");
}

} // namespace
} // namespace OV
