#pragma once

namespace OV {

// Controls for the layout tests: a panel with a plain, a named and a docked child; a box framed by its look
// whose minimum is its children; labels whose text box grows with the control or not; a control with two
// looks; a font tree.
inline constexpr char kLayoutSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <Colorizers><Colorizer Name="Ink" ColorType="SolidFill" Color="0xFF000000"/></Colorizers>
  <Parts><Part Name="Fill" Width="64" Height="64" ResizeType="Tile" ColorizerName="Ink" ColorizerAlphaMod="1"/></Parts>
  <Looks>
    <Look Name="Framed"><ClientPart Name="Fill" OffsetLeft="2" OffsetTop="3" OffsetRight="-2" OffsetBottom="-3"/></Look>
    <Look Name="Inset">
      <TextProperties TextLeftRel="0" TextLeftAbs="4" TextRightRel="1" TextRightAbs="-4" TextTopRel="0" TextTopAbs="0" TextBottomRel="1" TextBottomAbs="0" TextHAlign="0" TextVAlign="0" TextForegroundPart="Fill"/>
    </Look>
    <Look Name="Fixed">
      <TextProperties TextLeftRel="0" TextLeftAbs="4" TextRightRel="0" TextRightAbs="30" TextTopRel="0" TextTopAbs="0" TextBottomRel="0" TextBottomAbs="13" TextHAlign="0" TextVAlign="0" TextForegroundPart="Fill"/>
    </Look>
  </Looks>
  <LookLists>
    <LookList Name="Framed" NumLooks="1"><Look Name="Framed" Index="0"/></LookList>
    <LookList Name="Inset" NumLooks="1"><Look Name="Inset" Index="0"/></LookList>
    <LookList Name="Fixed" NumLooks="1"><Look Name="Fixed" Index="0"/></LookList>
    <LookList Name="Pair" NumLooks="2"><Look Name="Framed" Index="0"/><Look Name="Framed" Index="1"/></LookList>
  </LookLists>
  <Skins>
    <Skin Name="layout">
      <SubControl Name="panel" Class="Framework.Panel" XPositionToControl="Screen" YPositionToControl="Screen" XSizeToControl="Self" XSizeAbs="400" YSizeToControl="Self" YSizeAbs="311">
        <SubControl Name="left" Class="Framework.Panel" XPositionAbs="10" YPositionAbs="20" XSizeAbs="50" YSizeAbs="30"/>
        <SubControl Name="pinned" Class="Framework.Panel" YIsDocked="True" YPositionAbs="100" XSizeAbs="10" YSizeAbs="10"/>
        <SubControl Name="next" Class="Framework.Panel" XPositionToControl="left" XPositionRel="1" XSizeAbs="5" YSizeAbs="5"/>
        <SubControl Name="last" Class="Framework.Panel" XPositionToControl="next" XPositionRel="1" XSizeAbs="5" YSizeAbs="5"/>
      </SubControl>
      <SubControl Name="box" Class="Framework.Panel" XSizeAbs="10" YSizeAbs="10" XMinSizeToControl="Children" XMinSizeRel="1" YMinSizeToControl="Children" YMinSizeRel="1">
        <Skin Name="box" LookList="Framed"/>
        <SubControl Name="c1" Class="Framework.Panel" XSizeAbs="50" YSizeAbs="20"/>
        <SubControl Name="c2" Class="Framework.Panel" XPositionAbs="60" YPositionAbs="10" XSizeAbs="40" YSizeAbs="30"/>
      </SubControl>
      <SubControl Name="anchored" Class="Framework.Panel" XPlacementAnchor="1" XSizeAbs="10" YSizeAbs="10" XMinSizeToControl="c1" XMinSizeRel="1" YMinSizeToControl="Self" YMinSizeAbs="50">
        <SubControl Name="c1" Class="Framework.Panel" XSizeAbs="50" YSizeAbs="20"/>
      </SubControl>
      <SubControl Name="label" Class="Framework.Label" XSizeAbs="20" YSizeAbs="10"><Skin Name="label" LookList="Inset"/></SubControl>
      <SubControl Name="fixedLabel" Class="Framework.Label" XSizeAbs="20" YSizeAbs="10"><Skin Name="fixedLabel" LookList="Fixed"/></SubControl>
      <SubControl Name="pair" Class="Framework.Panel"><Skin Name="pair" LookList="Pair"/></SubControl>
      <SubControl Name="fonts" Class="Framework.Panel" FontName="Verdana" FontSize="10">
        <Skin Name="fonts"/>
        <SubControl Name="same" Class="Framework.Label" FontInheritsFromParent="True"><Skin Name="same"/></SubControl>
        <SubControl Name="half" Class="Framework.Label" FontInheritsFromParent="True" FontSize="1.5" FontSizeIsRelative="True"><Skin Name="half"/></SubControl>
        <SubControl Name="own" Class="Framework.Label" FontInheritsFromParent="True" FontName="Courier" FontSize="9" FontStyle="1"><Skin Name="own"/></SubControl>
        <SubControl Name="plain" Class="Framework.Label"><Skin Name="plain"/></SubControl>
      </SubControl>
    </Skin>
  </Skins>
</Root>)";

} // namespace OV
