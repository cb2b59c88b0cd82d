#pragma once

namespace OV {

// Two skins of one application: the first with a control of each kind the life-cycle tests need, the second
// with "main" changed.
inline constexpr char kLifeCycleSkin[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Root>
  <Application Name="Sprayline"/>
  <StringTable ID="Sprayline|main">
    <String ID="LABEL"><Locale LCID="9">Main</Locale></String>
    <String ID="GHK.NID_TEST_COMMAND"><Locale LCID="9">CTRL+E</Locale></String>
  </StringTable>
  <StringTable ID="Framework.Panel|keep">
    <String ID="LABEL"><Locale LCID="9">kept</Locale></String>
    <String ID="TOOLTIP"><Locale LCID="9">tip</Locale></String>
    <String ID="LHK.NID_LOCAL"><Locale LCID="9">CTRL+L</Locale></String>
  </StringTable>
  <Skins>
    <Skin Name="first">
      <SubControl Name="main" Class="Framework.Panel">
        <SubControl Name="keep" Class="Framework.Panel"><SubControl Name="inner" Class="Framework.Label"/></SubControl>
        <SubControl Name="drop" Class="Framework.Panel"/>
      </SubControl>
      <SubControl Name="twins" Class="Framework.Panel">
        <SubControl Name="a" Class="Framework.Label"/>
        <SubControl Name="twin" Class="Framework.Label"/>
        <SubControl Name="twin" Class="Framework.Panel"><SubControl Name="inner" Class="Framework.Label"/></SubControl>
        <SubControl Name="b" Class="Framework.Label"/>
      </SubControl>
      <SubControl Name="params" Class="Framework.Panel">
        <SubControl Name="blankTrue" Class="Framework.Label" TabStop="3">
          <CreateParamList><CreateParam ID="NOT_FOCUSABLE"> TRUE	
 </CreateParam></CreateParamList>
        </SubControl>
        <SubControl Name="false" Class="Framework.Label" TabStop="-4">
          <CreateParamList><CreateParam ID="NOT_FOCUSABLE">false</CreateParam></CreateParamList>
        </SubControl>
        <SubControl Name="absentNegative" Class="Framework.Label" TabStop="-1"/>
        <SubControl Name="absent" Class="Framework.Label" TabStop="2"/>
        <SubControl Name="smallest" Class="Framework.Label" TabStop="-2147483648">
          <CreateParamList><CreateParam ID="NOT_FOCUSABLE">False</CreateParam></CreateParamList>
        </SubControl>
        <SubControl Name="deferred" Class="Framework.Label">
          <CreateParamList><CreateParam ID="DEFER_CREATE"> true </CreateParam></CreateParamList>
        </SubControl>
        <SubControl Name="flags" Class="Framework.Label">
          <CreateParamList>
            <CreateParam ID="WANTS_TAB">True</CreateParam>
            <CreateParam ID="USE_PARENT_TOOLTIP">TRUE</CreateParam>
          </CreateParamList>
        </SubControl>
        <SubControl Name="quarter" Class="Framework.Label">
          <CreateParamList><CreateParam ID="INITIAL_VALUE">0.25x</CreateParam></CreateParamList>
        </SubControl>
        <SubControl Name="word" Class="Framework.Label">
          <CreateParamList><CreateParam ID="INITIAL_VALUE">abc</CreateParam></CreateParamList>
        </SubControl>
        <SubControl Name="notANumber" Class="Framework.Label">
          <CreateParamList><CreateParam ID="INITIAL_VALUE">nan</CreateParam></CreateParamList>
        </SubControl>
      </SubControl>
      <SubControl Name="dialog" Class="Test.Dialog"/>
    </Skin>
    <Skin Name="second">
      <SubControl Name="main" Class="Framework.Panel">
        <SubControl Name="fresh" Class="Framework.Panel"/>
        <SubControl Name="keep" Class="Framework.Panel" IsVisible="False"/>
      </SubControl>
    </Skin>
  </Skins>
</Root>
)";

} // namespace OV
