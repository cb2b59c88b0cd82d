#include "OVFramework/Application/ApplicationBaseWin.h"
#include "tests/OVFramework/Application/TestApp.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV::Testing {
namespace {

// An application whose start-up, idle passes and exit request the test sets, recording what the process
// asked of it.
class ScriptedApp final : public LApplicationBase {
public:
    static RCPtr<ScriptedApp> Create(const RCPtr<LControlFactory>& factory) {
        return RCPtr<ScriptedApp>(new ScriptedApp(factory));
    }

    OVRESULT RunApplicationStartup() override {
        calls.push_back("startup");
        if (raise)
            throw std::runtime_error("the engine is gone");
        return startupResult;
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
        return workRemains;
    }
    bool IsExitRequested() const override { return exitRequested; }

    WString GetSettingsVersion() const override { return u"1_0_0"; }
    WString GetMainControlName() const override { return u"mainControl"; }
    int32_t GetRendererType() const override { return 1; }
    int32_t GetIniFileHandle(int32_t) override { return 0; }

    std::vector<std::string> calls;
    OVRESULT startupResult = S_OK;
    bool raise = false;
    bool workRemains = true;
    bool exitRequested = false;

private:
    explicit ScriptedApp(const RCPtr<LControlFactory>& factory)
        : LApplicationBase(factory, nullptr, UTF8String("test"), LApplicationBase::SystemFontSource()) {}
};

// The process around a ScriptedApp; quiet exits answer 7 and failed runs 9, so that the test sees which
// path ended the run.
class ScriptedProcess final : public MFCFrameworkAppCore {
public:
    ScriptedProcess() : MFCFrameworkAppCore(UTF8String("/opt/flashwell/flashwell")) {}

    using MFCFrameworkAppCore::SetCurrentApplication;

    RCPtr<ScriptedApp> app = ScriptedApp::Create(FactoryWithSkins({"Skin"}));

private:
    RCPtr<LApplicationBase> CreateApplication(const RCPtr<LControlFactory>&, const UTF8String&) override {
        return RCPtr<LApplicationBase>(app);
    }
    int QuietExitCode(LApplicationBase&) override { return 7; }
    int FailedRunExitCode(LApplicationBase*) override { return 9; }
};

struct Ended {
    int exitCode;
    std::string error;
};

Ended RunProcess(ScriptedProcess& process) {
    testing::internal::CaptureStderr();
    const int exitCode = process.Run();
    return {exitCode, testing::internal::GetCapturedStderr()};
}

const std::string kBox = "Error: The application encountered problems during startup and will now close.\n";

TEST(ApplicationBaseWinTest, RunEndsEveryPathWithShutdownAndItsExitCode) {
    // No display: the main window cannot be made.
    TestSupport::ScopedEnvironment display("DISPLAY", nullptr);
    TestSupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    const struct {
        const char* name;
        OVRESULT startupResult;
        bool raise;
        int exitCode;
        std::vector<std::string> calls;
        std::string error;
    } cases[] = {
        {"quiet exit", static_cast<OVRESULT>(0x8000A020u), false, 7, {"startup", "shutdown"}, ""},
        {"start-up failed",
         E_FAIL,
         false,
         9,
         {"startup", "shutdown"},
         kBox + "Failed Result : OVRESULT = 80004005 : OV::MFCFrameworkApp<LApplication>::Run : "
                "Application/ApplicationBaseWin : Line 368\n"},
        {"start-up raised", S_OK, true, 9, {"startup", "shutdown"}, kBox + "the engine is gone\n"},
        {"no main window",
         S_OK,
         false,
         9,
         {"startup", "window 1", "shutdown"},
         "No window: the X display \"\" cannot be opened (DISPLAY is not set)\n" + kBox +
             "Failed Result : OVRESULT = 80004005 : OV::MFCFrameworkApp<LApplication>::Run : "
             "Application/ApplicationBaseWin : Line 349\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedProcess process;
        process.app->startupResult = c.startupResult;
        process.app->raise = c.raise;
        const Ended ended = RunProcess(process);
        EXPECT_EQ(ended.exitCode, c.exitCode);
        EXPECT_EQ(process.app->calls, c.calls);
        EXPECT_EQ(ended.error, c.error);
        EXPECT_FALSE(process.app->GetControlFactory()) << "shut down";
    }
}

TEST(ApplicationBaseWinTest, OnIdleRunsAtMostThreePassesAndNoneAfterTheExitRequest) {
    ScriptedProcess process;
    EXPECT_FALSE(process.OnIdle(0)) << "no application runs";
    process.SetCurrentApplication(process.app);
    int count = 0;
    while (process.OnIdle(count))
        ++count;
    EXPECT_EQ(process.app->calls, (std::vector<std::string>{"first pass", "pass", "pass"}));

    process.app->calls.clear();
    process.app->workRemains = false;
    EXPECT_FALSE(process.OnIdle(0));
    EXPECT_EQ(process.app->calls, std::vector<std::string>{"first pass"}) << "no work left, no further pass";

    process.app->calls.clear();
    process.app->workRemains = true;
    process.app->exitRequested = true;
    EXPECT_FALSE(process.OnIdle(0));
    EXPECT_TRUE(process.app->calls.empty());
    process.SetCurrentApplication(nullptr);
}

TEST(ApplicationBaseWinTest, TheStartupBoxTakesTheFrameworkTablesTexts) {
    const std::runtime_error error("Runtime Error : what went wrong");
    const struct {
        const char* name;
        RCPtr<LStringTable> strings;
        std::string expected;
    } cases[] = {
        {"no table", nullptr, kBox},
        {"neither text", LStringTable::Create({{u"OTHER", u"x"}}), kBox},
        {"both texts",
         LStringTable::Create({{u"STARTUP_ERROR", u"Kaputt."}, {u"STARTUP_ERROR_CAPTION", u"Fehler"}}),
         "Fehler: Kaputt.\n"},
        {"the text only", LStringTable::Create({{u"STARTUP_ERROR", u"Kaputt."}}), "Error: Kaputt.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        MFCFrameworkAppCore::ShowStartupError(c.strings, error);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected + "Runtime Error : what went wrong\n");
    }
}

// This test program carries no documents, so loading fails: the box, and the process ends with -1 before
// any application exists.
TEST(ApplicationBaseWinTest, DocumentsThatDoNotLoadEndTheProcessWithMinusOne) {
    TestSupport::TemporaryFolder runtime;
    TestSupport::ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    TestSupport::ScopedEnvironment display("DISPLAY", nullptr);
    TestSupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    ScriptedProcess process;
    testing::internal::CaptureStderr();
    EXPECT_EQ(process.StartupCore(0x0409), -1);
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find(kBox + "Failed Result : OVRESULT = 80004005 : OV::MFCFrameworkApp<LApplication>::"
                                "InitApplication : Application/ApplicationBaseWin : Line 0\n"),
              std::string::npos)
        << error;
    EXPECT_TRUE(process.app->calls.empty());
    EXPECT_FALSE(process.GetControlFactory()) << "released at the end";
    EXPECT_EQ(process.GetLanguageId(), 0x0409);
}

} // namespace
} // namespace OV::Testing
