#pragma once

#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/ControlBase/ToolTip.h"

#include "fuzz/TestControl.h"
#include "tests/Support/ControlHarness.h"

#include <string>
#include <string_view>
#include <vector>

namespace OV {

// The one look of the input tests' controls: a black fill, so that hit tests find them.
inline constexpr char kPlainLookDefinitions[] = R"(
  <Colorizers><Colorizer Name="Ink" ColorType="SolidFill" Color="0xFF000000"/></Colorizers>
  <Parts><Part Name="Fill" Width="64" Height="64" ResizeType="Tile" ColorizerName="Ink" ColorizerAlphaMod="1"/></Parts>
  <Looks><Look Name="Plain"><ClientPart Name="Fill" OffsetLeft="0" OffsetTop="0" OffsetRight="0" OffsetBottom="0"/></Look></Looks>
  <LookLists><LookList Name="Plain" NumLooks="1"><Look Name="Plain" Index="0"/></LookList></LookLists>
)";

// A root control that closes as a dialog and records the result.
class TestDialog : public TestControl, public IDialog {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<TestDialog>(out, parent, descriptor);
    }
    void Close(int32_t result) override { closedWith = result; }

    int32_t closedWith = -1;
};

// A tool tip, "Test.ToolTip" where a test registers it, that writes its showing and hiding into the lines
// the test names.
class RecordedToolTip : public TestControl, public IToolTip {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<RecordedToolTip>(out, parent, descriptor);
    }
    void Show() override {
        if (lines)
            lines->push_back("tool tip shows " + std::string(GetText().ToUTF8().GetBuffer()));
    }
    void Hide() override {
        if (lines)
            lines->push_back("tool tip hides");
    }

    static inline std::vector<std::string>* lines = nullptr;
};

// The shared harness with every class of the tests made as a TestControl ("Test.Dialog" as a TestDialog): the
// skins build their trees without the classes' own behaviour.
class ControlTestBed : public TestSupport::ControlHarness {
public:
    explicit ControlTestBed(std::string_view document = {}, const RCPtr<LRenderer>& renderer = {})
        : ControlHarness(document, renderer) {
        RegisterTestClasses();
    }
    ControlTestBed(std::string_view document, GDIPainting painting) : ControlHarness(document, painting) {
        RegisterTestClasses();
    }

    // A top-level control of the current skin, without root window.
    RCPtr<TestControl> Make(const char16_t* name) {
        return DynamicRCPtrCast<TestControl>(ControlHarness::Make(name));
    }

    static TestControl& Child(const RCPtr<LControl>& parent, const char16_t* name) {
        return dynamic_cast<TestControl&>(*parent->FindChildByName(name));
    }

private:
    void RegisterTestClasses() {
        for (const char16_t* name :
             {u"Framework.Panel", u"Framework.Label", u"Framework.Button", u"Framework.ProgressBar",
              u"Framework.MainMenu", u"Framework.ComboMenu", u"Framework.PopupMenu", u"Framework.MenuItem",
              u"Framework.ScrollBar", u"Framework.ScrollChannel", u"FirmwareUpdater.MainControl"})
            Register(name, &TestControl::Create);
        Register(u"Test.Dialog", &TestDialog::Create);
    }
};

} // namespace OV
