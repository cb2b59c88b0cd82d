#pragma once

#include "FirmwareUpdater/UI/MainControl.h"
#include "FirmwareUpdater/UI/UpdaterApplication.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/ControlBase/XMLDocument.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationNames.h"

#include "tests/Support/ControlHarness.h"
#include "tests/Support/Deadline/Deadline.h"
#include "tests/Support/FakeApplication.h"
#include "tests/Support/FirstSkinWindow.h"
#include "tests/Support/Recorder.h"
#include "tests/Support/ScriptedEngine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace OV::Testing {

// The application of the updater's window: the fake one with an update processor.
class UpdaterFakeApplication final : public TestSupport::FakeApplication, public IUpdaterApplication {
public:
    const RCPtr<LUpdateProcessor>& GetUpdateProcessor() const override { return processor; }

    RCPtr<LUpdateProcessor> processor;
};

// The updater's window over the program's skin and string tables: the framework's own classes of the skin,
// the main control itself, the shared harness's root window painting through the
// GDI+ back end, and an update processor whose engines are scripted by `connected`, `updateNeeded` and the
// keyboard's answers below. The polling's clock is the bed's own: a sleep advances it, and so does every
// probe by `probeTime`.
class MainWindowBed : public TestSupport::ControlHarness {
public:
    using Engine = LUpdateEngineInterface;

    // Without a control name, the program's skin; with one, the skin without that child of the main control.
    explicit MainWindowBed(const std::string& leftOut = {})
        : ControlHarness({}, kGDIPainting, std::make_unique<UpdaterFakeApplication>()),
          updater(static_cast<UpdaterFakeApplication&>(application)) {
        if (leftOut.empty())
            EXPECT_EQ(LoadDocuments(u"::"), S_OK) << "the program's embedded documents";
        else
            LoadWithout(leftOut);
        TestSupport::RegisterSkinClasses(*this);
        Register(u"FirmwareUpdater.MainControl", &LMainControl::Create);
        application.applicationStrings = factory->GetApplicationStringTable();
        updater.processor = LUpdateProcessor::Create([this] { return RCPtr<Engine>(NewEngine()); });
    }
    ~MainWindowBed() {
        if (const RCPtr<Engine> running =
                updater.processor ? updater.processor->GetEngine() : RCPtr<Engine>())
            running->WaitForUpdateEnd(10000);
        if (control)
            control->Close();
        control = nullptr;
        window->ReleaseInternalReferences();
        updater.processor = nullptr;
        engine = nullptr;
        LNotificationCenterManager::ReleaseInstance();
    }
    MainWindowBed(const MainWindowBed&) = delete;
    MainWindowBed& operator=(const MainWindowBed&) = delete;

    // The documents from their sources, the skin without the child of that name; no images are found.
    void LoadWithout(const std::string& leftOut) {
        const std::string folder = OV_PANEL_SOURCE_FOLDER;
        factory->LoadStringTables(WString((folder + "/StringTables.xml").c_str()),
                                  WString((folder + "/FrameworkStrings.xml").c_str()), 0x0409);
        std::ifstream file(folder + "/Skins.xml");
        std::string skin{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const size_t start = skin.rfind("<SubControl", skin.find("Name=\"" + leftOut + "\""));
        // The element with the children it has.
        size_t end = start + 1;
        for (int depth = 1; depth > 0;) {
            const size_t open = skin.find("<SubControl", end);
            end = skin.find("</SubControl>", end);
            if (open < end) {
                ++depth;
                end = open + 1;
            } else {
                --depth;
                end += std::string_view("</SubControl>").size();
            }
        }
        skin.erase(start, end - start);
        factory->LoadSkinDocument(XMLDocument{u"skin", std::vector<char>(skin.begin(), skin.end())});
        application.frameworkStrings = factory->GetFrameworkStringTable();
    }

    // Start-up with the sample image (this program's file) and the options, then the window, then what
    // start-up posted.
    void Open(const std::u16string& options = u"", const std::u16string& image = u"/proc/self/exe") {
        const std::u16string line = u"flashwell -ABSOLUTE_FIRMWARE_FILE_PATH=" + image + u" " + options;
        updater.processor->Initialize(WString(line.c_str()));
        Build();
        Pump();
    }
    void Build() {
        RCPtr<LControl> made;
        factory->CreateControlByName(made, u"mainControl", window);
        control = DynamicRCPtrCast<LMainControl>(made);
        ASSERT_TRUE(control);
        if (realWaits)
            return;
        control->SetWaits({[this](std::chrono::milliseconds time) {
                               ++sleeps;
                               now += time;
                           },
                           [this] {
                               return now;
                           }});
    }
    // Every notification queued, as idle time delivers them, also those that a delivery queued.
    void Pump() {
        const RCPtr<LNotificationCenter> center = GetApplicationNotificationCenter();
        for (int pass = 0; pass < 100; ++pass) {
            LNotificationCenterManager::GetInstance()->ProcessAll(false);
            window->ProcessIdle(false);
            if (center->GetQueuedCount() == 0 && window->GetQueuedCount() == 0)
                return;
        }
        ADD_FAILURE() << "notifications keep coming";
    }
    // What a button sends when it is clicked.
    void Click(const char16_t* button) {
        RCPtr<LNotification> click;
        LNotification::Create(click, NID_LEFT_CLICK);
        control->FindChildByName(button)->Notify(click);
    }
    // What a menu posts to its root window.
    void Command(const char16_t* id) {
        RCPtr<LNotification> command;
        LNotification::Create(command, id);
        window->Post(command);
        Pump();
    }
    // The keyboard found in its update mode, the window open and the transfer started; the transfer stands at
    // the fraction with the seconds to go, as its progress says, until release.
    void OpenTransferring(double fraction, int32_t seconds, std::atomic<bool>& release) {
        connected = {ScriptedEngine::Device(true, Engine::NoReason, S_OK, Version(5))};
        Open();
        engine->transfer = [fraction, seconds, &release](ScriptedEngine& self) {
            self.PostFirmwareUpdateProgress(0, fraction, false, seconds, false);
            TestSupport::WaitUntil([&release] { return release.load(); });
            self.SetUpdateResult(Engine::UpdateSent);
            return S_OK;
        };
        Click(u"buttonUpdateFirmware");
        EXPECT_TRUE(TestSupport::WaitUntil([&] {
            Pump();
            return control->FindChildByName(u"progressBar")->GetValue() == fraction;
        })) << "no progress";
    }
    // The transfer has ended and its completion is delivered.
    void FinishTransfer() {
        DeliveryLog log;
        const RCPtr<LRecorder> recorder = LRecorder::Create("bed", &log);
        recorder->Subscribe(GetApplicationNotificationCenter(), u"NID_FIRMWARE_UPDATE_COMPLETED", 0);
        EXPECT_TRUE(TestSupport::WaitUntil([&] {
            Pump();
            return !log.empty();
        })) << "no completion";
        recorder->UnsubscribeAll();
    }

    // The children shown that the engine's state decides: all but the menu bar, which always shows.
    std::set<std::string> Visible() const {
        std::set<std::string> names;
        const LControl::ChildControlList& children = control->GetChildren();
        for (uint32_t index = 0; index < children.GetCount(); ++index) {
            const RCPtr<LControl>& child = children.GetAt(index, LControl::kInsertionOrder);
            if (child->GetLayout() && child->GetLayout()->visible && child->GetName() != u"mainMenu")
                names.insert(child->GetName().ToUTF8().GetBuffer());
        }
        return names;
    }
    // The engine brought to the update result r, the device state d and the file state f, and the window
    // refreshed as the engine's notifications would.
    void ShowState(int32_t r, int32_t d, int32_t f) {
        engine->SetDeviceState(static_cast<Engine::DeviceState>(d));
        engine->SetFirmwareFileState(static_cast<Engine::FirmwareFileState>(f));
        engine->SetUpdateResult(static_cast<Engine::UpdateResult>(r));
        control->RefreshAll(r, d, f);
    }
    // The window laid out at the control's size, as it is when shown.
    void ShowWindow() {
        if (window->GetRootControl() != control)
            window->SetRootControl(control);
    }
    // Where the child lies in the main control once the window has laid the control out.
    RectT<double> Place(const std::string& child) {
        ShowWindow();
        return control->FindChildByName(WString(UTF8String(child.c_str())))->GetRect();
    }
    std::string Text(const std::string& child) const {
        return control->FindChildByName(WString(UTF8String(child.c_str())))->GetText().ToUTF8().GetBuffer();
    }

    RCPtr<ScriptedEngine> NewEngine() {
        engine = ScriptedEngine::Create();
        engine->connected = connected;
        engine->updateNeeded = updateNeeded;
        // The keyboard restarts into its update mode after `refreshesUntilUpdateMode` probes.
        engine->enterUpdateMode = [this](ScriptedEngine& self) {
            self.SetDeviceState(Engine::EnteringUpdateMode);
            return S_OK;
        };
        engine->refresh = [this](ScriptedEngine& self) {
            ++probes;
            now += probeTime;
            if (self.GetDeviceState() == Engine::EnteringUpdateMode) {
                if (probes >= refreshesUntilUpdateMode)
                    self.SetDeviceState(Engine::ReadyToUpdate);
                return S_OK;
            }
            if (++resetProbes < refreshesUntilBack)
                return S_OK;
            // Back from the restart after a transfer with the image's version.
            self.connected = {ScriptedEngine::Device(false, Engine::NoReason, S_OK, Version(6))};
            self.updateNeeded = false;
            self.EnumerateDevices();
            self.SetDeviceState(Engine::NormalMode);
            return S_OK;
        };
        return engine;
    }

    static FirmwareVersion Version(uint32_t last) {
        const std::u16string text = u"1.0.0." + std::u16string(1, static_cast<char16_t>(u'0' + last));
        return FirmwareVersion{{1, 0, 0, last}, WString(text.c_str())};
    }

    std::vector<ScriptedEngine::Device> connected{
        ScriptedEngine::Device(false, Engine::NoReason, S_OK, Version(5))};
    bool updateNeeded = true;
    int refreshesUntilUpdateMode = 1;
    int refreshesUntilBack = 1;
    std::chrono::milliseconds probeTime{0};

    int probes = 0;
    int resetProbes = 0;
    int sleeps = 0;
    std::chrono::steady_clock::time_point now{};

    // Real sleeps and the steady clock in the polling, as the program has them.
    bool realWaits = false;

    UpdaterFakeApplication& updater;
    RCPtr<ScriptedEngine> engine;
    RCPtr<LMainControl> control;
};

} // namespace OV::Testing
