#pragma once

#include "OVFramework/Application/ApplicationBaseWin.h"
#include "OVFramework/Window/OSWindow.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/TestApp.h"

#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV::Testing {

// An application whose start-up, idle passes and exit request the test sets, recording what the process
// asked of it.
class ScriptedApp final : public LApplicationBase {
public:
    static RCPtr<ScriptedApp> Create(const RCPtr<LControlFactory>& factory,
                                     const RCPtr<LStringTable>& frameworkStrings = nullptr) {
        return RCPtr<ScriptedApp>(new ScriptedApp(factory, frameworkStrings));
    }

    OVRESULT RunApplicationStartup() override {
        calls.push_back("startup");
        if (raise)
            throw std::runtime_error("the engine is gone");
        return Failed(startupResult) ? startupResult : LApplicationBase::RunApplicationStartup();
    }
    OVRESULT CreateMainWindow(int32_t rendererType) override {
        calls.push_back("window " + std::to_string(rendererType));
        return LApplicationBase::CreateMainWindow(rendererType);
    }
    OVRESULT Shutdown() override {
        calls.push_back("shutdown");
        return LApplicationBase::Shutdown();
    }
    bool ProcessNotifications(bool firstPass) override {
        calls.push_back(firstPass ? "first pass" : "pass");
        if (firstPass && GetMainWindow())
            GetMessageLoop().KillTimer(GetMainWindow()->GetWindowId(), kLookTimer);
        if (firstPass && onFirstPass)
            onFirstPass();
        return LApplicationBase::ProcessNotifications(firstPass) || workRemains;
    }
    // The next idle period comes within 10 ms, for a test that waits in its passes for what the X server or
    // another process does, which wakes the program for nothing. Otherwise idle periods come as the program
    // has them: after what it handles, and with its timer while it needs passes.
    void LookAgainSoon() {
        if (GetMainWindow())
            GetMessageLoop().SetTimer(GetMainWindow()->GetWindowId(), kLookTimer, 10);
    }
    int32_t ShowMessageBox(const WString& text, const WString&, uint32_t) override {
        messageBoxes.push_back(text.ToUTF8().GetBuffer());
        return 1;
    }
    bool IsExitRequested() const override { return exitRequested; }
    OVRESULT OnCopyData(const WString& text) override {
        handedOver.push_back(text.ToUTF8().GetBuffer());
        return S_OK;
    }

    WString GetSettingsVersion() const override { return u"1_0_0"; }
    WString GetMainControlName() const override { return u"mainControl"; }
    int32_t GetRendererType() const override { return 1; }
    int32_t GetIniFileHandle(int32_t) override { return 0; }

    std::vector<std::string> calls;
    // Runs at each first pass of an idle period, as the loop's work would.
    std::function<void()> onFirstPass;
    OVRESULT startupResult = S_OK;
    bool raise = false;
    // More passes wanted than the application's work asks for.
    bool workRemains = false;
    bool exitRequested = false;
    std::vector<std::string> messageBoxes;
    // The command lines later starts handed over.
    std::vector<std::string> handedOver;

private:
    // A timer of the main window's that the window leaves alone.
    static constexpr uint32_t kLookTimer = 0x7E57;

    ScriptedApp(const RCPtr<LControlFactory>& factory, const RCPtr<LStringTable>& frameworkStrings)
        : LApplicationBase(factory, frameworkStrings, UTF8String("test"),
                           LApplicationBase::SystemFontSource()) {}
};

// The process around a ScriptedApp, with the framework's strings given; quiet exits answer 7 and failed runs
// 9, so that the test sees which path ended the run.
class ScriptedProcess final : public MFCFrameworkAppCore {
public:
    explicit ScriptedProcess(const RCPtr<LControlFactory>& factory = FactoryWithSkins({"Skin"}),
                             const RCPtr<LStringTable>& frameworkStrings = nullptr)
        : MFCFrameworkAppCore(UTF8String("/opt/flashwell/flashwell")),
          app(ScriptedApp::Create(factory, frameworkStrings)) {}

    using MFCFrameworkAppCore::SetCurrentApplication;

    RCPtr<ScriptedApp> app;

private:
    RCPtr<LApplicationBase> CreateApplication(const RCPtr<LControlFactory>&, const UTF8String&) override {
        return RCPtr<LApplicationBase>(app);
    }
    int QuietExitCode(LApplicationBase&) override { return 7; }
    int FailedRunExitCode(LApplicationBase*) override { return 9; }
    int DisplayLostExitCode(LApplicationBase&) override { return 11; }
};

// A run's exit code and what it wrote on standard error.
struct Ended {
    int exitCode;
    std::string error;
};

inline Ended RunProcess(ScriptedProcess& process) {
    testing::internal::CaptureStderr();
    const int exitCode = process.Run();
    return {exitCode, TestSupport::CapturedStandardError()};
}

} // namespace OV::Testing
