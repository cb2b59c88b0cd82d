#pragma once

#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/ControlBase/XMLDocument.h"

#include "fuzz/TestControl.h"
#include "tests/Support/FakeApplication.h"
#include "tests/Support/PlainControls.h"
#include "tests/Support/RecordingWindowServices.h"

#include <string_view>
#include <vector>

namespace OV {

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

// The application of "Sprayline" with a factory that read one document as its strings and its skins, every
// class of the tests made as a TestControl ("Test.Dialog" as a TestDialog), and a root window over recording
// services that draws with the renderer given, if any. The window goes first, the application last.
class ControlTestBed {
public:
    explicit ControlTestBed(std::string_view document = {}, const RCPtr<LRenderer>& renderer = {})
        : window(LRootWindow::Create(renderer, &services)) {
        if (!document.empty()) {
            const XMLDocument skin{u"fixture", std::vector<char>(document.begin(), document.end())};
            factory->LoadStringTableDocuments(&skin, nullptr, 0x0409);
            factory->LoadSkinDocument(skin);
        }
        TestSupport::RegisterPlainControlClasses(*factory);
        factory->RegisterControlCreateFunction(u"Test.Dialog", &TestDialog::Create);
        application.factory = factory;
    }

    // A top-level control of the current skin, without root window.
    RCPtr<TestControl> Make(const char16_t* name) {
        RCPtr<LControl> control;
        factory->CreateControlByName(control, name, RCPtr<LRootWindow>());
        return DynamicRCPtrCast<TestControl>(control);
    }

    static TestControl& Child(const RCPtr<LControl>& parent, const char16_t* name) {
        return dynamic_cast<TestControl&>(*parent->FindChildByName(name));
    }
    static LControl* Find(LControl& control, const char16_t* name) {
        return TestSupport::FindControl(control, name);
    }
    static void SelectFirstLooks(LControl& control) { TestSupport::SelectFirstLooks(control); }

    RCPtr<LControlFactory> factory{new LControlFactory(u"Sprayline")};
    TestSupport::FakeApplication application;
    TestSupport::RecordingWindowServices services;
    RCPtr<LRootWindow> window;
};

} // namespace OV
