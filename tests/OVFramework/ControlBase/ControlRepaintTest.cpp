/*
 * Checks which rectangles a control asks the OS window to repaint when its clipping, look, text or
 * font changes, and that setting an unchanged value asks for none. Each case names a control, a
 * change and the expected rectangles. A helper builds a fresh window for it, applies an optional
 * preparation, discards the calls recorded so far, and then collects the InvalidateRect calls that
 * the change itself causes.
 */
#include "ControlTestBed.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace OV {
namespace {

// A panel whose client area starts at (2, 3), with a control of two looks and a box with a control reaching
// out of it at its bottom right.
constexpr char kRepaintSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <Colorizers><Colorizer Name="Ink" ColorType="SolidFill" Color="0xFF000000"/></Colorizers>
  <Parts><Part Name="Fill" Width="64" Height="64" ResizeType="Tile" ColorizerName="Ink" ColorizerAlphaMod="1"/></Parts>
  <Looks>
    <Look Name="Framed"><ClientPart Name="Fill" OffsetLeft="2" OffsetTop="3" OffsetRight="-2" OffsetBottom="-3"/></Look>
    <Look Name="Plain"><ClientPart Name="Fill" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look>
  </Looks>
  <LookLists>
    <LookList Name="Framed" NumLooks="1"><Look Name="Framed" Index="0"/></LookList>
    <LookList Name="Pair" NumLooks="2"><Look Name="Plain" Index="0"/><Look Name="Plain" Index="1"/></LookList>
  </LookLists>
  <Skins>
    <Skin Name="repaint">
      <SubControl Name="panel" Class="Framework.Panel" XPositionToControl="Screen" YPositionToControl="Screen" XSizeToControl="Self" XSizeAbs="400" YSizeToControl="Self" YSizeAbs="311">
        <Skin Name="panel" LookList="Framed"/>
        <SubControl Name="pair" Class="Framework.Button" XPositionAbs="10" YPositionAbs="20" XSizeAbs="50" YSizeAbs="30"><Skin Name="pair" LookList="Pair"/></SubControl>
        <SubControl Name="box" Class="Framework.Panel" XPositionAbs="100" YPositionAbs="100" XSizeAbs="50" YSizeAbs="50">
          <Skin Name="box" LookList="Pair"/>
          <SubControl Name="corner" Class="Framework.Panel" XPositionAbs="40" YPositionAbs="40" XSizeAbs="30" YSizeAbs="30"><Skin Name="corner" LookList="Pair"/></SubControl>
        </SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>)";

using Change = std::function<void(LControl&)>;

// What a change of the control asks the OS window to repaint, from a freshly shown panel and the control
// prepared.
std::vector<std::string> Repainted(const char16_t* name, const Change& prepare, const Change& change) {
    ControlTestBed bed{kRepaintSkin};
    // Set before the tree is built, so that the controls start with this font. The "font
    // unchanged" case relies on it by passing an equal font made anew.
    bed.application.defaultFont = LFont::Create(u"Arial", 8.25f, 0);
    EXPECT_EQ(bed.window->SetRootControlByName(u"panel"), S_OK);
    ControlTestBed::SelectFirstLooks(*bed.window->GetRootControl());
    LControl& control = *ControlTestBed::Find(*bed.window->GetRootControl(), name);
    if (prepare)
        prepare(control);
    // Throws away the calls of building, look selection and preparation, so that only those of the
    // change remain.
    bed.services.TakeCalls();
    change(control);
    std::vector<std::string> rects;
    for (const std::string& call : bed.services.TakeCalls()) {
        // Matches calls that start with the name. The cut at 14 removes "InvalidateRect" and keeps
        // the bracket, leaving text such as "(12, 23, 50, 30)".
        if (call.rfind("InvalidateRect(", 0) == 0)
            rects.push_back(call.substr(14));
    }
    return rects;
}

// Expected rectangles are in window coordinates. The corner starts at 2 + 100 + 40 = 142 and 3 +
// 100 + 40 = 143. Its box ends at (152, 153), so 10 by 10 of its 30 by 30 pixels remain when
// clipped. The pair starts at 2 + 10 = 12 and 3 + 20 = 23.
TEST(ControlRepaint, ChangesOfTheLookRepaintTheControlAndUnchangedValuesNothing) {
    using Rects = std::vector<std::string>;
    struct Case {
        const char* change;
        const char16_t* control;
        Change apply;
        Rects expected;
        Change prepare = {};
    };
    // The corner, cut by its box when it clips, whole when it does not.
    const Rects clipped{"(142, 143, 10, 10)"}, unclipped{"(142, 143, 30, 30)"}, pair{"(12, 23, 50, 30)"};
    // Switching the clipping either way expects the whole corner, because the part outside the box
    // has to appear or be wiped away.
    const Change noClip = [](LControl& c) {
        c.SetClipToParent(false);
    };
    const Change clip = [](LControl& c) {
        c.SetClipToParent(true);
    };
    // Look 0 is already selected by the helper, so selecting it again repaints nothing, while
    // selecting look 1 yields one rectangle although the weights of two looks are involved. A
    // weight of 1.5 is answered with S_OK yet repaints nothing. Index 2 is refused, since the list
    // has only looks 0 and 1.
    const Case cases[] = {
        {"clip to parent off", u"corner", noClip, unclipped},
        {"clip to parent on again", u"corner", clip, unclipped, noClip},
        {"clip to parent unchanged", u"corner", clip, {}},
        {"look weight", u"pair", [](LControl& c) { EXPECT_EQ(c.SetLookWeight(1, 0.5f, false), S_OK); }, pair},
        {"exclusive look", u"corner", [](LControl& c) { EXPECT_EQ(c.SelectLook(1), S_OK); }, clipped},
        {"look weight unchanged", u"pair", [](LControl& c) { EXPECT_EQ(c.SelectLook(0), S_OK); }, {}},
        {"look weight out of range",
         u"pair",
         [](LControl& c) { EXPECT_EQ(c.SetLookWeight(1, 1.5f, false), S_OK); },
         {}},
        {"look of no index",
         u"pair",
         [](LControl& c) { EXPECT_EQ(c.SetLookWeight(2, 1, false), E_INVALIDARG); },
         {}},
        {"text", u"pair", [](LControl& c) { EXPECT_TRUE(c.SetText(u"Update", false)); }, pair},
        {"text unchanged", u"pair", [](LControl& c) { EXPECT_FALSE(c.SetText(c.GetText(), false)); }, {}},
        {"font", u"pair", [](LControl& c) { EXPECT_EQ(c.SetFont(LFont::Create(u"Arial", 12, 0)), S_OK); },
         pair},
        {"font unchanged",
         u"pair",
         [](LControl& c) { EXPECT_EQ(c.SetFont(LFont::Create(u"Arial", 8.25f, 0)), S_FALSE); },
         {}},
        {"no font", u"pair", [](LControl& c) { EXPECT_EQ(c.SetFont({}), E_INVALIDARG); }, {}},
    };
    // Every case gets its own window, so no change carries over into the next row.
    for (const Case& test : cases)
        EXPECT_EQ(Repainted(test.control, test.prepare, test.apply), test.expected) << test.change;
}

} // namespace
} // namespace OV
