#include "FirmwareUpdater/Panel/Application.h"
#include "FirmwareUpdater/Engine/FirmwareUpdateCompletedNotificationData.h"
#include "FirmwareUpdater/Engine/StopSignals.h"
#include "FirmwareUpdater/UI/MainControl.h"
#include "OVFramework/Application/ApplicationBaseWin.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Window/OSWindow.h"
#include "Platform/Shell/LanguageId.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/RecordingWindowServices.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/ScriptedEngine.h"
#include "tests/Support/SignalThisProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace OV::Testing {
namespace {

using Engine = LUpdateEngineInterface;

const std::string kImage = " -ABSOLUTE_FIRMWARE_FILE_PATH=/proc/self/exe";
const std::string kStartupError =
    "Error: The application encountered problems during startup and will now close.\n";
// Without a display, a run that needs the window ends through the start-up error.
const std::string kNoWindow =
    std::string("No window: the X display \"\" cannot be opened (DISPLAY is not set)\n") + kStartupError +
    "Failed Result : OVRESULT = 80004005 : OV::MFCFrameworkApp<LApplication>::Run : "
    "Application/ApplicationBaseWin : Line 349\n";

// Whole program runs over a scripted keyboard: what the run wrote to standard error, and its exit code.
class ApplicationTest : public testing::Test {
protected:
    struct Outcome {
        int exitCode;
        std::string error;
    };

    Outcome Run(const std::string& commandLine) {
        testing::internal::CaptureStderr();
        MFCFrameworkApp<LApplication> process(UTF8String(commandLine.c_str()), [this](auto factory,
                                                                                      auto line) {
            return LApplication::Create(factory, line, [this] {
                RCPtr<ScriptedEngine> engine = ScriptedEngine::Create();
                engine->connected = connected;
                engine->updateNeeded = updateNeeded;
                engine->initializeResult = initializeResult;
                engine->transfer = [this](ScriptedEngine& self) {
                    self.SetUpdateResult(transferResult);
                    return transferResult == Engine::UpdateSent ? S_OK : E_FAIL;
                };
                // The keyboard comes back from its restart with the image's version.
                engine->refresh = [](ScriptedEngine& self) {
                    self.connected = {ScriptedEngine::Device(
                        false, Engine::NoReason, S_OK, FirmwareVersion{{1, 0, 0, 6}, WString(u"1.0.0.6")})};
                    self.EnumerateDevices();
                    self.SetDeviceState(Engine::NormalMode);
                    return S_OK;
                };
                return RCPtr<Engine>(engine);
            });
        });
        const int exitCode = process.StartupCore(Platform::Shell::kEnglishLanguageId);
        return {exitCode, TestSupport::CapturedStandardError()};
    }

    // The settings folders of a run are the test's own.
    TestSupport::TemporaryFolder m_home;
    TestSupport::ScopedEnvironment m_homeVariable{"HOME", m_home.Path().c_str()};
    TestSupport::ScopedEnvironment m_data{"XDG_DATA_HOME", nullptr};
    TestSupport::ScopedEnvironment m_config{"XDG_CONFIG_HOME", nullptr};
    // The single-instance rule of a run is the test's own, and no run may reach a desktop.
    TestSupport::TemporaryFolder m_runtime;
    TestSupport::ScopedEnvironment m_runtimeVariable{"XDG_RUNTIME_DIR", m_runtime.Path().c_str()};
    TestSupport::ScopedEnvironment m_display{"DISPLAY", nullptr};
    TestSupport::ScopedEnvironment m_wayland{"WAYLAND_DISPLAY", nullptr};

    std::vector<ScriptedEngine::Device> connected{ScriptedEngine::Device(true)};
    bool updateNeeded = true;
    OVRESULT initializeResult = S_OK;
    Engine::UpdateResult transferResult = Engine::UpdateSent;
};

TEST_F(ApplicationTest, ASilentRunEndsQuietlyAndTellsFailureFromSuccess) {
    struct Case {
        const char* name;
        std::vector<ScriptedEngine::Device> keyboards;
        Engine::UpdateResult transfer;
        std::string options;
        int exitCode;
        // The whole of standard error when it is known; else a failed silent run's line or nothing.
        std::string error;
    };
    const Case cases[] = {
        {"sent whole", {ScriptedEngine::Device(true)}, Engine::UpdateSent, kImage + " -SILENT", 1, ""},
        {"transfer failed", {ScriptedEngine::Device(true)}, Engine::UpdateFailed, kImage + " -SILENT", 2, {}},
        {"aborted by the keyboard",
         {ScriptedEngine::Device(true)},
         Engine::UpdateAborted,
         kImage + " -SILENT",
         2,
         {}},
        {"nothing to do", {ScriptedEngine::Device(false)}, Engine::UpdateFailed, kImage + " -SILENT", 1, ""},
        {"no keyboard, silent",
         {},
         Engine::UpdateSent,
         kImage + " -SILENT",
         2,
         kNoWindow + "flashwell: the firmware was not updated: no KD25 was found\n"},
        {"no image, silent",
         {ScriptedEngine::Device(true)},
         Engine::UpdateSent,
         " -ABSOLUTE_FIRMWARE_FILE_PATH=/nonexistent -SILENT",
         2,
         kNoWindow +
             "flashwell: the firmware was not updated: the firmware image /nonexistent was not found\n"},
        {"no keyboard, window wanted", {}, Engine::UpdateSent, kImage, 1, kNoWindow},
        {"automatic, then the window",
         {ScriptedEngine::Device(true)},
         Engine::UpdateSent,
         kImage + " -START_UPDATE_AUTOMATICALLY",
         1,
         kNoWindow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connected = c.keyboards;
        updateNeeded = std::string(c.name) != "nothing to do";
        transferResult = c.transfer;
        const Outcome outcome = Run("/opt/flashwell/flashwell" + c.options);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        if (c.exitCode == 2 && c.error.empty())
            EXPECT_EQ(outcome.error.rfind("flashwell: the firmware was not updated: ", 0), 0u)
                << outcome.error;
        else
            EXPECT_EQ(outcome.error, c.error);
    }
}

TEST_F(ApplicationTest, AFailedStartUpIsReportedWithItsError) {
    initializeResult = E_FAIL;
    const std::string expected = kStartupError +
                                 "Failed Result : OVRESULT = 80004005 : LUpdateProcessor::Initialize : "
                                 "Engine\\UpdateProcessor : Line 119\n";
    for (const auto& [options, exitCode] : {std::pair{kImage, 1}, std::pair{kImage + " -silent", 2}}) {
        SCOPED_TRACE(options);
        const Outcome outcome = Run("flashwell" + options);
        EXPECT_EQ(outcome.exitCode, exitCode);
        EXPECT_EQ(outcome.error, expected);
    }
}

TEST_F(ApplicationTest, ACommandLineThatIsNotUtf8IsRefused) {
    const Outcome outcome = Run("flashwell -SILENT \xC3(" + kImage);
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.error.find("Invalid Argument : the command line is not UTF-8 : "
                                 "LApplication::RunApplicationStartup"),
              std::string::npos)
        << outcome.error;
}

TEST_F(ApplicationTest, StartUpHandsTheCommandLineToTheUpdateProcessor) {
    const RCPtr<LApplication> application = LApplication::Create(
        MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId),
        UTF8String(("flashwell" + kImage).c_str()), [] { return RCPtr<Engine>(ScriptedEngine::Create()); });
    EXPECT_FALSE(application->GetUpdateProcessor());
    // The "application" centre is there before any engine could post to it.
    EXPECT_TRUE(LNotificationCenterManager::GetInstance()->FindCenter(u"application"));
    ASSERT_EQ(application->RunApplicationStartup(), S_OK);
    ASSERT_TRUE(application->GetUpdateProcessor());
    const RCPtr<Engine> engine = application->GetUpdateProcessor()->GetEngine();
    ASSERT_TRUE(engine);
    WString path;
    ASSERT_EQ(engine->GetFirmwareFilePath(path), S_OK);
    EXPECT_EQ(path, WString(u"/proc/self/exe"));
    EXPECT_GT(
        [] {
            RCPtr<LNotification> notification;
            LNotification::Create(notification, u"NID_APPLICATION_TEST");
            notification = nullptr;
            return LNotification::GetPooledCount();
        }(),
        0u);
}

// A run whose display went away ends as a silent run would: 2 when an update ended without the whole image.
TEST_F(ApplicationTest, ARunWhoseDisplayWentAwayEndsAsASilentRunWould) {
    const struct {
        Engine::UpdateResult result;
        int exitCode;
    } rows[] = {{Engine::NoResult, 1},
                {Engine::UpdateSent, 1},
                {Engine::UpdateFailed, 2},
                {Engine::UpdateAborted, 2}};
    for (const auto& row : rows) {
        const RCPtr<ScriptedEngine> engine = ScriptedEngine::Create();
        const auto create = [&] {
            return LApplication::Create(
                MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId),
                UTF8String(("flashwell" + kImage).c_str()), [&] { return RCPtr<Engine>(engine); });
        };
        EXPECT_EQ(create()->EndDisplayLost(), 1) << "no engine yet";
        const RCPtr<LApplication> application = create();
        ASSERT_EQ(application->RunApplicationStartup(), S_OK);
        engine->SetUpdateResult(row.result);
        EXPECT_EQ(application->EndDisplayLost(), row.exitCode) << row.result;
        application->Shutdown();
    }
}

// A silent run without a keyboard opens the window where there is a display. However the window ends,
// closed or gone with its display, also after an update there failed, the run ends as it would have without
// a display, with 2 and why, unless an update went out whole there (which the window heard, also when the
// engine of the end no longer holds it); a run that asked for the window ends with 1.
TEST_F(ApplicationTest, ASilentRunThatOpenedTheWindowEndsWithTwoUnlessAnUpdateWentOutThere) {
    const std::string whyNot = "flashwell: the firmware was not updated: no KD25 was found\n";
    const struct {
        const char* options;
        Engine::UpdateResult result;
        // The window heard that an update went out whole.
        bool heardSent;
        int exitCode;
        std::string error;
    } rows[] = {
        {" -SILENT", Engine::NoResult, false, 2, whyNot},
        {" -SILENT", Engine::UpdateFailed, false, 2, whyNot},
        {" -SILENT", Engine::UpdateAborted, false, 2, whyNot},
        {" -SILENT", Engine::UpdateSent, false, 1, ""},
        {" -SILENT", Engine::NoResult, true, 1, ""},
        {"", Engine::NoResult, false, 1, ""},
    };
    for (const auto& row : rows) {
        for (const bool displayLost : {false, true}) {
            SCOPED_TRACE(std::string(row.options) + ", result " + std::to_string(row.result) +
                         (row.heardSent ? ", heard sent" : "") +
                         (displayLost ? ", display lost" : ", closed"));
            const RCPtr<ScriptedEngine> engine = ScriptedEngine::Create();
            const RCPtr<LApplication> application =
                LApplication::Create(MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId),
                                     UTF8String(("flashwell" + kImage + row.options).c_str()),
                                     [&] { return RCPtr<Engine>(engine); });
            ASSERT_EQ(application->RunApplicationStartup(), S_OK);
            if (row.result != Engine::NoResult)
                engine->SetUpdateResult(row.result);
            if (row.heardSent) {
                RCPtr<LNotification> completed;
                LNotification::Create(completed, u"NID_FIRMWARE_UPDATE_COMPLETED",
                                      LFirmwareUpdateCompletedNotificationData::Create(true));
                application->Receive(nullptr, completed);
            }
            testing::internal::CaptureStderr();
            EXPECT_EQ(displayLost ? application->EndDisplayLost() : application->EndWindowClosed(),
                      row.exitCode);
            EXPECT_EQ(TestSupport::CapturedStandardError(), row.error);
            application->Shutdown();
        }
    }
}

// The program carries its window icon in the two sizes the window takes.
TEST_F(ApplicationTest, TheMainWindowCarriesTheProgramsIcon) {
    TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", m_home.Path().c_str());
    const RCPtr<LApplication> application = LApplication::Create(
        MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId),
        UTF8String(("flashwell" + kImage).c_str()), [] { return RCPtr<Engine>(ScriptedEngine::Create()); });
    auto system = std::make_unique<Platform::Window::TwinWindowSystem>();
    const Platform::Window::TwinWindowSystem& twin = *system;
    application->UseWindowSystem(std::move(system));
    ASSERT_EQ(application->RunApplicationStartup(), S_OK);
    ASSERT_EQ(application->CreateMainWindow(application->GetRendererType()), S_OK);
    const std::vector<std::string>& requests = twin.GetRequests();
    EXPECT_NE(std::find(requests.begin(), requests.end(), "icons 1 16x16 32x32"), requests.end())
        << testing::PrintToString(requests);
}

// The program, with the application's clock, which the window's controls read, moved by the test.
class ClockedApplication final : public LApplication {
public:
    static RCPtr<ClockedApplication> Create(const RCPtr<LControlFactory>& factory,
                                            const UTF8String& commandLine,
                                            LUpdateProcessor::EngineFactory createEngine) {
        return RCPtr<ClockedApplication>(
            new ClockedApplication(factory, commandLine, std::move(createEngine)));
    }
    uint32_t GetTickCount() override { return ticks; }

    uint32_t ticks = 0;

private:
    ClockedApplication(const RCPtr<LControlFactory>& factory, const UTF8String& commandLine,
                       LUpdateProcessor::EngineFactory createEngine)
        : LApplication(factory, commandLine, std::move(createEngine), SystemFontSource()) {}
};

// The program over a keyboard in its update mode that needs the image, whose transfer the test scripts; the
// keyboard does not answer after its restart, as a failed probe of the engine reports, so that the
// completion's polling ends at once.
template <class Application = LApplication>
RCPtr<Application> UpdaterWithTransfer(const RCPtr<LControlFactory>& factory,
                                       std::function<OVRESULT(ScriptedEngine&)> transfer,
                                       const std::string& options = "") {
    return Application::Create(factory, UTF8String(("flashwell" + kImage + options).c_str()), [transfer] {
        RCPtr<ScriptedEngine> engine = ScriptedEngine::Create();
        engine->connected = {ScriptedEngine::Device(true)};
        engine->updateNeeded = true;
        engine->transfer = transfer;
        engine->refresh = [](ScriptedEngine& self) {
            self.SetDeviceState(Engine::CannotUpdate);
            return E_FAIL;
        };
        return RCPtr<Engine>(engine);
    });
}

// Hears of the engine's progress after the main control, on the UI thread: it notes what the bar shows then,
// and asks for the exit once the transfer is done.
class BarWatcher final : public LNotificationClient {
public:
    static RCPtr<BarWatcher> Create() { return RCPtr<BarWatcher>(new BarWatcher); }
    void Receive(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>& notification) override {
        if (notification->GetID() == InternNotificationID(u"NID_FIRMWARE_UPDATE_COMPLETED")) {
            RCPtr<LNotification> request;
            GetApplicationNotificationCenter()->Post(LNotification::Create(request, u"NID_APP_EXIT_REQ"));
            return;
        }
        shown.push_back(bar ? bar->GetValue() : -1);
        ++heard;
    }

    RCPtr<LControl> bar;
    std::vector<double> shown;
    std::atomic<int> heard{0};
};

// The engine's worker posts its progress while the window's loop sleeps with nothing to do: each post wakes
// the loop, and the bar shows each fraction in turn.
TEST_F(ApplicationTest, TheEnginesProgressReachesTheBarWhileTheLoopSleepsBetween) {
    TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", m_home.Path().c_str());
    const std::vector<double> fractions{0.25, 0.5, 0.75};
    const RCPtr<BarWatcher> watcher = BarWatcher::Create();
    Platform::Window::TwinWindowSystem* twin = nullptr;
    std::atomic<int> postsWhileAsleep{0};
    const RCPtr<LApplication> application = UpdaterWithTransfer(
        MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId), [&](ScriptedEngine& self) {
            for (size_t index = 0; index < fractions.size(); ++index) {
                if (TestSupport::WaitUntil(
                        [&] { return twin->IsAsleep() && watcher->heard.load() == static_cast<int>(index); }))
                    ++postsWhileAsleep;
                self.PostFirmwareUpdateProgress(0, fractions[index], true, -1, false);
            }
            TestSupport::WaitUntil(
                [&] { return watcher->heard.load() == static_cast<int>(fractions.size()); });
            self.SetUpdateResult(Engine::UpdateSent);
            return S_OK;
        });
    auto system = std::make_unique<Platform::Window::TwinWindowSystem>();
    twin = system.get();
    twin->SetSleepPatience(TestSupport::kPatience);
    application->UseWindowSystem(std::move(system));
    ASSERT_EQ(application->RunApplicationStartup(), S_OK);
    // Before the main control, so that the main control hears first.
    for (const char16_t* name : {u"NID_FIRMWARE_UPDATE_PROGRESS", u"NID_FIRMWARE_UPDATE_COMPLETED"})
        watcher->Subscribe(GetApplicationNotificationCenter(), name, 0);
    ASSERT_EQ(application->CreateMainWindow(application->GetRendererType()), S_OK);
    LRootWindow* root = application->GetRootWindow(0);
    ASSERT_EQ(root->SetRootControlByName(application->GetMainControlName()), S_OK);
    application->GetMainWindow()->Show(Platform::Window::SW_SHOW);
    watcher->bar = root->GetRootControl()->FindChildByName(u"progressBar");
    const RCPtr<LControl> update = root->GetRootControl()->FindChildByName(u"buttonUpdateFirmware");
    twin->At(100, [&] {
        RCPtr<LNotification> click;
        update->Notify(LNotification::Create(click, u"NID_LEFT_CLICK"));
    });
    application->Start();
    EXPECT_EQ(watcher->shown, fractions);
    EXPECT_EQ(postsWhileAsleep.load(), static_cast<int>(fractions.size()));
    watcher->UnsubscribeAll();
    watcher->bar = nullptr;
    application->Shutdown();
}

// The window of the program's skin over the classes that start-up registers, held as the main window holds
// it, for the application's lifetime after start-up.
struct MainControlWindow {
    MainControlWindow(LApplication& application, const RCPtr<LControlFactory>& factory)
        : application(application), window(LRootWindow::Create(RCPtr<LRenderer>(), &services)) {
        RCPtr<LControl> made;
        factory->CreateControlByName(made, u"mainControl", window);
        control = DynamicRCPtrCast<LMainControl>(made);
        window->SetRootControl(made);
        application.AddRootWindow(window);
    }
    ~MainControlWindow() {
        application.RemoveRootWindow(window);
        window->SetRootControl(RCPtr<LControl>());
    }
    MainControlWindow(const MainControlWindow&) = delete;
    MainControlWindow& operator=(const MainControlWindow&) = delete;

    void Click(const char16_t* button) {
        RCPtr<LNotification> click;
        control->FindChildByName(button)->Notify(LNotification::Create(click, u"NID_LEFT_CLICK"));
    }

    LApplication& application;
    TestSupport::RecordingWindowServices services;
    const RCPtr<LRootWindow> window;
    RCPtr<LMainControl> control;
};

TEST_F(ApplicationTest, AnExitRequestIsDroppedWhileTheMainControlTransfers) {
    std::atomic<bool> release{false};
    const RCPtr<LControlFactory> factory =
        MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId);
    const RCPtr<LApplication> application = UpdaterWithTransfer(factory, [&release](ScriptedEngine& self) {
        TestSupport::WaitUntil([&release] { return release.load(); });
        self.SetUpdateResult(Engine::UpdateSent);
        return S_OK;
    });
    ASSERT_EQ(application->RunApplicationStartup(), S_OK);
    {
        MainControlWindow main(*application, factory);
        ASSERT_TRUE(main.control);
        EXPECT_TRUE(application->CanExit());

        main.Click(u"buttonUpdateFirmware");
        EXPECT_FALSE(application->CanExit());
        main.Click(u"buttonExit");
        application->ProcessNotifications(false);
        EXPECT_FALSE(application->IsExitRequested());

        release = true;
        // The completion's polling ends at the first failed probe.
        EXPECT_TRUE(TestSupport::WaitUntil([&] {
            application->ProcessNotifications(false);
            return application->CanExit();
        }));
    }
    application->Shutdown();
}

// A stop by signal during the transfer, or one that comes after the click and before the transfer's start:
// the window holds the exit while it shows the stop for a second of the application's clock, then ends it
// itself, and the run ends as a silent one stopped so does, with 2 and its line.
TEST_F(ApplicationTest, AStopBySignalHoldsTheWindowForASecondAndTheRunEndsWithTwo) {
    for (const bool transferring : {true, false}) {
        SCOPED_TRACE(transferring ? "during the transfer" : "before the transfer");
        const RCPtr<LControlFactory> factory =
            MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId);
        RCPtr<ClockedApplication> application;
        application =
            UpdaterWithTransfer<ClockedApplication>(factory, [&, transferring](ScriptedEngine& self) {
                // From the signal watcher's thread, as a signal does.
                if (transferring)
                    application->RequestStop(SIGTERM);
                self.SetUpdateResult(self.IsAbortRequested() ? Engine::UpdateFailed : Engine::UpdateSent);
                self.SetDeviceState(Engine::CannotUpdate);
                return E_ABORT;
            });
        application->UseWindowSystem(std::make_unique<Platform::Window::TwinWindowSystem>());
        ASSERT_EQ(application->RunApplicationStartup(), S_OK);
        {
            MainControlWindow main(*application, factory);
            ASSERT_TRUE(main.control);
            if (!transferring)
                application->RequestStop(SIGTERM);
            main.Click(u"buttonUpdateFirmware");
            ASSERT_TRUE(TestSupport::WaitUntil([&] {
                application->ProcessNotifications(false);
                return main.control->IsShowingStop();
            }));
            EXPECT_EQ(application->GetUpdateProcessor()->GetEngine()->GetUpdateResult(false),
                      transferring ? Engine::UpdateFailed : Engine::NoResult);
            // The signal's own request, and any other, waits for the end of the pause.
            EXPECT_FALSE(application->CanExit());
            main.Click(u"buttonExit");
            application->ticks += LMainControl::kStopShownFor - 1;
            application->ProcessNotifications(true);
            application->ProcessNotifications(false);
            EXPECT_FALSE(application->IsExitRequested());
            application->ticks += 1;
            application->ProcessNotifications(true);
            application->ProcessNotifications(false);
            EXPECT_TRUE(application->IsExitRequested());
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(application->EndWindowClosed(), 2);
        EXPECT_EQ(TestSupport::CapturedStandardError(),
                  "flashwell: the firmware was not updated: the update was stopped by SIGTERM\n");
        application->Shutdown();
    }
}

// A silent run whose transfer waits for the block in flight after a first signal gets a second one; the
// keyboard withholds that block's acknowledgement, which the run would wait for before it ended in order.
void RunASilentUpdateStoppedTwice() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (const int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &standard, nullptr);
    const StopSignals stops(&LApplication::StopBeforeStartup);
    const RCPtr<LApplication> application = UpdaterWithTransfer(
        MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId),
        [](ScriptedEngine& self) {
            TestSupport::SignalThisProcess(SIGTERM);
            TestSupport::WaitUntil([&self] { return self.IsAbortRequested(); });
            TestSupport::SignalThisProcess(SIGINT);
            TestSupport::WaitUntil([] { return false; });
            self.SetUpdateResult(Engine::UpdateFailed);
            return E_FAIL;
        },
        " -SILENT");
    application->RunApplicationStartup();
    application->Shutdown();
}

// The second signal ends the program at once, with the first stop's line and exit code. In a child process,
// which it ends.
TEST_F(ApplicationTest, ASecondSignalEndsASilentRunAtOnceWithTheFirstStopsLineAndTwo) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunASilentUpdateStoppedTwice(), testing::ExitedWithCode(2),
                testing::Eq("flashwell: the firmware was not updated: the update was stopped by SIGTERM\n"));
}

// A silent run without a keyboard, which opened the window where there is a display, and where an update may
// have gone out whole, gets a signal and then a second one of another kind.
void RunASilentRunInItsWindowStoppedTwice(bool updateSent) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (const int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &standard, nullptr);
    const StopSignals stops(&LApplication::StopBeforeStartup);
    const RCPtr<LApplication> application =
        LApplication::Create(MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId),
                             UTF8String(("flashwell" + kImage + " -SILENT").c_str()),
                             [] { return RCPtr<Engine>(ScriptedEngine::Create()); });
    if (application->RunApplicationStartup() != S_OK)
        std::_Exit(3);
    if (updateSent) {
        RCPtr<LNotification> completed;
        LNotification::Create(completed, u"NID_FIRMWARE_UPDATE_COMPLETED",
                              LFirmwareUpdateCompletedNotificationData::Create(true));
        application->Receive(nullptr, completed);
    }
    TestSupport::SignalThisProcess(SIGTERM);
    if (!TestSupport::WaitUntil([&] { return application->GetUpdateProcessor()->GetStopSignal() != 0; }))
        std::_Exit(4);
    TestSupport::SignalThisProcess(SIGINT);
    TestSupport::WaitUntil([] { return false; });
    std::_Exit(5);
}

// The second signal ends a silent run that opened the window as it ends one without: at once, with the first
// stop's line and 2; after an update went out whole there, with 1 and no line, as the run was to end. In a
// child process, which it ends.
TEST_F(ApplicationTest, ASecondSignalEndsASilentRunInItsWindowAtOnceAsItWasToEnd) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunASilentRunInItsWindowStoppedTwice(false), testing::ExitedWithCode(2),
                testing::Eq("flashwell: the firmware was not updated: the update was stopped by SIGTERM\n"));
    EXPECT_EXIT(RunASilentRunInItsWindowStoppedTwice(true), testing::ExitedWithCode(1), testing::Eq(""));
}

// The moments of a silent update's start from a keyboard in its normal mode, in their order.
enum class StartPoint { BeforeStartUp, EngineMade, EnteringUpdateMode, WaitingForTheRestart, Transfer };

// A silent update from a keyboard in its normal mode gets SIGTERM at a point of its start; or the signal came
// before the start, and the watcher's thread, held up on the way, hands it on only at that point. Each waits
// there until the signal was taken. The transfer goes on until it is asked to stop. Ends with the run's exit
// code, or 9 when the image went out whole.
void RunASilentUpdateStoppedAt(StartPoint point, bool handedOnLate) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &standard, nullptr);
    std::atomic<bool> read{false};
    std::atomic<bool> handOn{!handedOnLate};
    const StopSignals stops([&](int signal) {
        LApplication::StopBeforeStartup(signal);
        read = true;
        TestSupport::WaitUntil([&] { return handOn.load(); });
    });
    RCPtr<LApplication> application;
    std::atomic<bool> reached{false};
    const auto at = [&](StartPoint here) {
        if (here != point || reached.exchange(true))
            return;
        if (handedOnLate)
            handOn = true;
        else
            TestSupport::SignalThisProcess(SIGTERM);
        TestSupport::WaitUntil([&] { return application->GetUpdateProcessor()->GetStopSignal() != 0; });
    };
    std::atomic<bool> sentWhole{false};
    application = LApplication::Create(
        MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId),
        UTF8String(("flashwell" + kImage + " -SILENT").c_str()), [&] {
            at(StartPoint::EngineMade);
            RCPtr<ScriptedEngine> engine = ScriptedEngine::Create();
            engine->connected = {ScriptedEngine::Device(false)};
            engine->updateNeeded = true;
            engine->enterUpdateMode = [&](ScriptedEngine& self) {
                at(StartPoint::EnteringUpdateMode);
                self.SetDeviceState(Engine::EnteringUpdateMode);
                return S_OK;
            };
            engine->refresh = [&](ScriptedEngine& self) {
                at(StartPoint::WaitingForTheRestart);
                self.connected = {ScriptedEngine::Device(true)};
                self.EnumerateDevices();
                self.SetDeviceState(Engine::ReadyToUpdate);
                return S_OK;
            };
            engine->transfer = [&](ScriptedEngine& self) {
                at(StartPoint::Transfer);
                const bool stopped = TestSupport::WaitUntil([&self] { return self.IsAbortRequested(); });
                self.SetUpdateResult(stopped ? Engine::UpdateFailed : Engine::UpdateSent);
                sentWhole = !stopped;
                return stopped ? E_ABORT : S_OK;
            };
            return RCPtr<Engine>(engine);
        });
    if (point == StartPoint::BeforeStartUp || handedOnLate) {
        TestSupport::SignalThisProcess(SIGTERM);
        TestSupport::WaitUntil([&] { return read.load(); });
    }
    if (!LFrameworkApp::IsQuietExitResult(application->RunApplicationStartup()))
        std::_Exit(3);
    const int exitCode = application->EndQuietly();
    application->Shutdown();
    std::_Exit(sentWhole ? 9 : exitCode);
}

// However late the signal is read in the start, it stops the run: no update goes out, and the run ends with
// 2 and the signal's line. In child processes: the signal ends the program's dialogs, which no other case of
// the process could open after it.
TEST_F(ApplicationTest, ASignalAtAnyPointOfASilentRunsStartStopsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::pair<StartPoint, const char*> points[] = {
        {StartPoint::BeforeStartUp, "before the start-up"},
        {StartPoint::EngineMade, "engine made"},
        {StartPoint::EnteringUpdateMode, "entering the update mode"},
        {StartPoint::WaitingForTheRestart, "waiting for the restart"},
        {StartPoint::Transfer, "transfer"}};
    for (const auto& [point, name] : points) {
        for (const bool handedOnLate : {false, true}) {
            if (point == StartPoint::BeforeStartUp && handedOnLate)
                continue;
            SCOPED_TRACE(std::string(name) + (handedOnLate ? ", handed on late" : ""));
            EXPECT_EXIT(
                RunASilentUpdateStoppedAt(point, handedOnLate), testing::ExitedWithCode(2),
                testing::Eq("flashwell: the firmware was not updated: the update was stopped by SIGTERM\n"));
        }
    }
}

// Where the end of a run hangs: as soon as its start-up returned, after its exit code was answered and it was
// shut down, or after the application went.
enum class Hang { AfterTheStartUp, AfterTheShutDown, AfterTheApplication };

// A silent update that goes out whole, fails, or is stopped by a first signal, whose end then hangs where the
// test says while signals come until there were two.
void RunASilentUpdateWhoseEndHangs(Engine::UpdateResult result, bool stopped, Hang hang) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (const int signal : {SIGTERM, SIGINT})
        ::sigaction(signal, &standard, nullptr);
    const StopSignals stops(&LApplication::StopBeforeStartup);
    RCPtr<LApplication> application = LApplication::Create(
        MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId),
        UTF8String(("flashwell" + kImage + " -SILENT").c_str()), [result, stopped] {
            RCPtr<ScriptedEngine> engine = ScriptedEngine::Create();
            engine->connected = {ScriptedEngine::Device(true)};
            engine->updateNeeded = true;
            engine->transfer = [result, stopped](ScriptedEngine& self) {
                if (stopped) {
                    TestSupport::SignalThisProcess(SIGTERM);
                    TestSupport::WaitUntil([&self] { return self.IsAbortRequested(); });
                }
                self.SetUpdateResult(result);
                return result == Engine::UpdateSent ? S_OK : E_FAIL;
            };
            // The keyboard comes back from its restart with the image's version.
            engine->refresh = [](ScriptedEngine& self) {
                self.connected = {ScriptedEngine::Device(false, Engine::NoReason, S_OK,
                                                         FirmwareVersion{{1, 0, 0, 6}, WString(u"1.0.0.6")})};
                self.EnumerateDevices();
                self.SetDeviceState(Engine::NormalMode);
                return S_OK;
            };
            return RCPtr<Engine>(engine);
        });
    if (!LFrameworkApp::IsQuietExitResult(application->RunApplicationStartup()))
        std::_Exit(3);
    if (hang != Hang::AfterTheStartUp) {
        application->EndQuietly();
        application->Shutdown();
    }
    if (hang == Hang::AfterTheApplication)
        application = nullptr;
    for (const int signal : {SIGTERM, SIGINT}) {
        if (!(stopped && signal == SIGTERM))
            TestSupport::SignalThisProcess(signal);
    }
    TestSupport::WaitUntil([] { return false; });
    std::_Exit(5);
}

// Once a silent run's end is decided, no signal changes it: a second one ends the hanging end at once with
// the decided exit code and the one line said already. In child processes, which it ends.
TEST_F(ApplicationTest, ASecondSignalEndsASilentRunsHangingEndAtOnceAsDecided) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string notUpdated = "flashwell: the firmware was not updated: ";
    const std::string failed =
        notUpdated +
        "the update failed: the firmware image could not be read, or the keyboard did not take it\n";
    const struct {
        const char* name;
        Engine::UpdateResult result;
        bool stopped;
        Hang hang;
        int exitCode;
        std::string error;
    } rows[] = {
        {"sent whole, after the start-up", Engine::UpdateSent, false, Hang::AfterTheStartUp, 1, ""},
        {"failed, after the shut-down", Engine::UpdateFailed, false, Hang::AfterTheShutDown, 2, failed},
        {"stopped, after the start-up", Engine::UpdateFailed, true, Hang::AfterTheStartUp, 2,
         notUpdated + "the update was stopped by SIGTERM\n"},
        {"sent whole, after the application", Engine::UpdateSent, false, Hang::AfterTheApplication, 1, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EXIT(RunASilentUpdateWhoseEndHangs(row.result, row.stopped, row.hang),
                    testing::ExitedWithCode(row.exitCode), testing::Eq(row.error));
    }
}

} // namespace
} // namespace OV::Testing
