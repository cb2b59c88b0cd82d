/*
 * Checks what the application object sets up and takes down over its lifetime, and what it offers
 * the framework: skins, fonts, cursors, input state, message boxes, folders and the profile.
 * Creating it installs it as the process-wide services, start-up chooses the skin and makes the
 * subscriptions, and shut-down or the last release lets go of what it holds. Because that state is
 * global, some tests release the notification manager or reset the key states before they end. The
 * window tests record the calls made to a services object and compare them.
 */
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/System/ApplicationStringTables.h"
#include "Platform/Shell/Desktop.h"
#include "Platform/Shell/KeyState.h"
#include "Platform/Shell/ProgramPath.h"
#include "tests/Support/RecordingWindowServices.h"
#include "tests/Support/SanitizerReports.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace OV::Testing {
namespace {

// A notification made and let go: kept for reuse only while recycling is on.
uint32_t PooledAfterOneNotification() {
    RCPtr<LNotification> notification;
    LNotification::Create(notification, u"NID_FRAMEWORK_APP_TEST");
    // Dropped before the count is read, since only a released notification can sit in the pool.
    notification = nullptr;
    return LNotification::GetPooledCount();
}

LApplicationBase::FontSource Font(int32_t height, int32_t weight = 400, bool italic = false,
                                  bool underline = false, bool strikeout = false) {
    return [=] {
        return std::optional(
            Platform::Graphics::SystemFont{"Face", height, weight, italic, underline, strikeout});
    };
}

LApplicationBase::FontSource FailingFont() {
    return [] {
        return std::optional<Platform::Graphics::SystemFont>();
    };
}

TEST(FrameworkAppTest, TheApplicationIsInstalledWithItsCentreAndStringTablesForItsLifetime) {
    const RCPtr<LStringTable> strings = LStringTable::Create({{u"STARTUP_ERROR", u"Start-up failed"}});
    RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}), strings);
    EXPECT_TRUE(LNotificationCenterManager::GetInstance()->FindCenter(u"application"));
    EXPECT_EQ(&GetApplicationServices(), static_cast<IApplicationServices*>(app.Get()));
    EXPECT_EQ(CurrentFrameworkStringTable(), strings);
    EXPECT_EQ(GetApplicationServices().GetFrameworkStringTable(), strings);
    EXPECT_TRUE(GetApplicationServices().GetHotKeyManager());

    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    // Recycling is on by now; otherwise the helper would give 0, as it does after the release
    // below.
    EXPECT_GT(PooledAfterOneNotification(), 0u);

    // Lets the application go, which has to empty the pool and turn recycling off. The first count
    // shows the pool empty, the second that a further notification is not kept.
    app = nullptr;
    EXPECT_EQ(LNotification::GetPooledCount(), 0u);
    EXPECT_EQ(PooledAfterOneNotification(), 0u);
    EXPECT_FALSE(CurrentFrameworkStringTable());
    EXPECT_EQ(GetApplicationServices().GetHotKeyManager(), nullptr) << "the application removed itself";
    // The centres went with the manager; asking again makes an empty one.
    EXPECT_FALSE(LNotificationCenterManager::GetInstance()->FindCenter(u"application"));
    // Asking above made a manager again, so it is released to leave nothing for the next test.
    LNotificationCenterManager::ReleaseInstance();
}

TEST(FrameworkAppTest, TheClipboardIsMadeWithTheApplicationTakesTheEditRequestsAtStartUpAndGoesAtShutdown) {
    RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}), LStringTable::Create({}));
    // A reference of the test's own, so the clipboard can be watched apart from the application,
    // which drops its reference at shut-down.
    const RCPtr<LClipboard> clipboard = GetApplicationServices().GetClipboard();
    ASSERT_TRUE(clipboard);
    EXPECT_EQ(clipboard->GetSubscriptionCount(), 0);
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    EXPECT_EQ(clipboard->GetSubscriptionCount(), 4) << "cut, copy, paste and delete";
    EXPECT_EQ(app->Shutdown(), S_OK);
    EXPECT_EQ(app->GetClipboard(), nullptr);
    EXPECT_EQ(app->GetControlFactory(), nullptr);
    EXPECT_EQ(app->GetHotKeyManager(), nullptr);
    app = nullptr;
    LNotificationCenterManager::ReleaseInstance();
}

TEST(FrameworkAppTest, TheFrameworksKeysAreBoundAfterTheApplicationsOwn) {
    const RCPtr<LStringTable> strings =
        LStringTable::Create({{u"GHK.NID_EDIT_COPY_REQ", u"CTRL+C"}, {u"GHK.NID_EDIT_PASTE_REQ", u"CTRL+V"}});
    RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}), strings);
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    const RCPtr<LGlobalHotKeyManager> keys = app->GetHotKeyManager();
    // Control with a letter arrives as a control character, numbered by the letter's place in the
    // alphabet: C is the 3rd and gives 0x03, V the 22nd and gives 0x16.
    EXPECT_EQ(keys->FindCommandForKey(KeyCode(u'\x03', 0, 0)), u"NID_EDIT_COPY_REQ");
    EXPECT_EQ(keys->FindCommandForKey(KeyCode(u'\x16', 0, 0)), u"NID_EDIT_PASTE_REQ");
    EXPECT_EQ(app->Shutdown(), S_OK);
    app = nullptr;
    LNotificationCenterManager::ReleaseInstance();
}

TEST(FrameworkAppTest, AStoredSkinIndexIsClampedToTheSkinsThereAre) {
    // Two skins make 0 and 1 the valid indexes: 5 comes down to 1, and -1 and INT32_MIN go up to
    // 0. With nothing stored the first skin is taken.
    const struct {
        std::optional<int32_t> stored;
        int32_t skin;
    } cases[] = {{std::nullopt, 0}, {1, 1}, {5, 1}, {-1, 0}, {INT32_MIN, 0}};
    for (const auto& c : cases) {
        const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({"One", "Two"}));
        if (c.stored)
            app->settings.integers[{1, u"CurrentSkinIndex"}] = *c.stored;
        ASSERT_EQ(app->RunApplicationStartup(), S_OK);
        EXPECT_EQ(app->GetControlFactory()->GetCurrentSkinIndex(), c.skin) << c.stored.value_or(999);
        EXPECT_EQ((app->settings.integers[{1, u"CurrentSkinIndex"}]), c.skin)
            << "the clamped index is stored";
        ASSERT_TRUE(app->GetDefaultFont());
        EXPECT_EQ(app->GetDefaultFont()->GetName(), WString(u"Skin Face")) << "the skin's font overrides";
    }
}

TEST(FrameworkAppTest, WithoutSkinsOrSettingsNoSkinIsChosenAndNothingStored) {
    const RCPtr<TestApp> noSkins = TestApp::Create(FactoryWithSkins({}));
    ASSERT_EQ(noSkins->RunApplicationStartup(), S_OK);
    EXPECT_FALSE(noSkins->GetDefaultFont());
    EXPECT_TRUE(noSkins->settings.integers.empty());

    const RCPtr<TestApp> noSettings = TestApp::Create(FactoryWithSkins({"One", "Two"}));
    // With settings off the skin still changes in the factory, but the index is not written, so
    // the map stays empty.
    noSettings->userSettings = 0;
    EXPECT_EQ(noSettings->GetCurrentSkinIndex(), 0);
    ASSERT_EQ(noSettings->SetSkin(1), S_OK);
    EXPECT_EQ(noSettings->GetControlFactory()->GetCurrentSkinIndex(), 1);
    EXPECT_TRUE(noSettings->settings.integers.empty());
}

TEST(FrameworkAppTest, EveryWindowTakesTheNewSkinUnderTheWaitCursor) {
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({"One", "Two"}));
    TestSupport::RecordingWindowServices services;
    // The cursor in place before the change. Seeing 7 again in the second call shows that the old
    // cursor is put back, not replaced by the arrow.
    services.cursor = 7;
    const RCPtr<LRootWindow> window = LRootWindow::Create(nullptr, &services);
    app->AddRootWindow(window);
    ASSERT_EQ(app->SetSkin(1), S_OK);
    std::vector<std::string> cursors;
    for (const std::string& call : services.TakeCalls())
        if (call.starts_with("SetCursor("))
            cursors.push_back(call);
    EXPECT_EQ(cursors,
              (std::vector<std::string>{"SetCursor(" + std::to_string(app->LoadCursor(kCursorWait)) + ")",
                                        "SetCursor(7)"}));
    // The window was given a plain pointer to the local services, so it is detached from them, and
    // removed from the application, before they leave scope.
    window->DetachServices();
    app->RemoveRootWindow(window);
}

// The main control, writing down the focus calls and each skin it is given.
class SkinFocusRecorder final : public TestControl {
public:
    using TestControl::TestControl;
    // Has the signature that the factory's registration takes, so the factory can build the
    // recorder for the control type it is registered under.
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<SkinFocusRecorder>(out, parent, descriptor);
    }
    // The two focus calls are only noted and not passed on to TestControl, so its focus handling
    // plays no part in the recorded order.
    OVRESULT SetFocus(bool) override { return calls.push_back("focus"), S_OK; }
    int32_t OnFocusLost() override { return calls.push_back("focus lost"), 0; }
    OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) override {
        calls.push_back("skin");
        return TestControl::ApplyDescriptor(descriptor);
    }
    // Static because the factory makes the control and the test holds no pointer to it. The list
    // therefore survives from case to case and has to be cleared.
    static inline std::vector<std::string> calls;
};

// An active window gives up its focus for the skin's change and takes it back after; an inactive one is only
// given the skin. Both are repainted whole.
TEST(FrameworkAppTest, AWindowTakesTheNewSkinKeepingItsFocusAndIsRepaintedWhole) {
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active" : "inactive");
        const RCPtr<LControlFactory> factory = FactoryWithSkins({"One", "Two"});
        factory->RegisterControlCreateFunction(u"X", &SkinFocusRecorder::Create);
        const RCPtr<TestApp> app = TestApp::Create(factory);
        TestSupport::RecordingWindowServices services;
        services.active = active;
        const RCPtr<LRootWindow> window = LRootWindow::Create(nullptr, &services);
        app->AddRootWindow(window);
        ASSERT_EQ(window->SetRootControlByName(u"mainControl"), S_OK);
        // Setting the root control can already add entries, so both records are emptied to leave
        // just those of the skin change.
        SkinFocusRecorder::calls.clear();
        services.TakeCalls();

        ASSERT_EQ(app->SetSkin(1), S_OK);
        // The skin has to sit between the lost focus and the last focus, so that the control is
        // not changed while it holds the focus. In an inactive window no focus call may appear at
        // all, or a skin change would give the control a focus it did not have.
        EXPECT_EQ(SkinFocusRecorder::calls,
                  active ? (std::vector<std::string>{"focus", "focus lost", "skin", "focus"})
                         : std::vector<std::string>{"skin"});
        const std::vector<std::string> calls = services.TakeCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "InvalidateRect(0, 0, 400, 311)"), calls.end())
            << testing::PrintToString(calls);
        window->DetachServices();
        app->RemoveRootWindow(window);
    }
}

// However many windows take the new skin, the wait cursor shows once, over the whole change.
TEST(FrameworkAppTest, ASkinChangeShowsTheWaitCursorOnceForAllItsWindows) {
    const RCPtr<LControlFactory> factory = FactoryWithSkins({"One", "Two"});
    factory->RegisterControlCreateFunction(u"X", &SkinFocusRecorder::Create);
    const RCPtr<TestApp> app = TestApp::Create(factory);
    TestSupport::RecordingWindowServices services[3];
    std::vector<RCPtr<LRootWindow>> windows;
    for (TestSupport::RecordingWindowServices& service : services) {
        windows.push_back(LRootWindow::Create(nullptr, &service));
        app->AddRootWindow(windows.back());
        ASSERT_EQ(windows.back()->SetRootControlByName(u"mainControl"), S_OK);
        service.TakeCalls();
    }

    ASSERT_EQ(app->SetSkin(1), S_OK);
    const std::string wait = "SetCursor(" + std::to_string(LoadCursorByName(kCursorWait)) + ")";
    int64_t shown = 0;
    // The counts of all three recorders are added up, which leaves open which window shows the
    // cursor. Switching it for each window would give 3.
    for (TestSupport::RecordingWindowServices& service : services) {
        const std::vector<std::string> calls = service.TakeCalls();
        shown += std::count(calls.begin(), calls.end(), wait);
    }
    EXPECT_EQ(shown, 1);
    for (const RCPtr<LRootWindow>& window : windows) {
        window->DetachServices();
        app->RemoveRootWindow(window);
    }
}

TEST(FrameworkAppTest, AFontSourceThatFailsFailsTheStartUpBeforeTheExitRequestIsSubscribed) {
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({"One"}), nullptr, FailingFont());
    WString name = u"x";
    float size = 1;
    int32_t style = 1;
    EXPECT_EQ(app->GetDefaultFont(name, size, style), E_FAIL);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_EQ(size, 0);
    EXPECT_EQ(style, 0);
    // The same missing font comes out in two ways: SetSkin raises, while RunApplicationStartup
    // below returns E_FAIL, so the raise does not leave start-up.
    try {
        app->SetSkin(0);
        ADD_FAILURE() << "nothing raised";
    } catch (const std::exception& error) {
        EXPECT_NE(std::string(error.what())
                      .find("OV::LFrameworkApp::SetSkin : Application\\FrameworkApp : Line 225"),
                  std::string::npos)
            << error.what();
    }
    EXPECT_EQ(app->RunApplicationStartup(), E_FAIL);
    // The font fails ahead of the exit-request subscription, so a failed start-up leaves no
    // subscription to undo. The working application below shows the count of 1 that start-up
    // otherwise reaches.
    EXPECT_EQ(app->GetSubscriptionCount(), 0);

    const RCPtr<TestApp> working = TestApp::Create(FactoryWithSkins({"One"}));
    ASSERT_EQ(working->RunApplicationStartup(), S_OK);
    EXPECT_EQ(working->GetSubscriptionCount(), 1) << "the exit request";
}

TEST(FrameworkAppTest, TheSystemFontInPointsAndStyleBits) {
    // Heights become points at three quarters, 72 to 96, with the sign dropped: -12 and 12 give 9,
    // -16 gives 12. Bold starts at weight 700, so 699 is not bold. Bold, italic, underline and
    // strikeout together fill the four low bits, which makes 15.
    const struct {
        LApplicationBase::FontSource source;
        float size;
        int32_t style;
    } cases[] = {
        {Font(-12), 9.0f, 0},
        {Font(12, 700), 9.0f, LFont::kBold},
        {Font(-16, 699, true), 12.0f, LFont::kItalic},
        {Font(-12, 900, true, true, true), 9.0f, 15},
    };
    for (const auto& c : cases) {
        const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}), nullptr, c.source);
        WString name;
        float size = 0;
        int32_t style = -1;
        ASSERT_EQ(app->GetDefaultFont(name, size, style), S_OK);
        EXPECT_EQ(name, WString(u"Face"));
        EXPECT_FLOAT_EQ(size, c.size);
        EXPECT_EQ(style, c.style);
    }
    // The desktop's own font always answers.
    WString name;
    float size = 0;
    int32_t style = -1;
    ASSERT_EQ(TestApp::Create(FactoryWithSkins({}))->GetDefaultFont(name, size, style), S_OK);
    EXPECT_FALSE(name.IsEmpty());
    EXPECT_FLOAT_EQ(size, 9.0f);
    EXPECT_EQ(style, 0);
}

TEST(FrameworkAppTest, CursorsByNameFromTheSystemTable) {
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}));
    // An unknown name, the drop-move cursor and a null name give the arrow, so a caller need not
    // check for a missing cursor.
    const struct {
        const char16_t* name;
        uintptr_t cursor;
    } cases[] = {
        {kCursorArrow, Platform::Shell::kCursorArrow},
        {kCursorDefaultArrow, Platform::Shell::kCursorArrow},
        {u"UI_CURSOR_IBEAM", Platform::Shell::kCursorIBeam},
        {kCursorNoDrop, Platform::Shell::kCursorNo},
        {kCursorHelp, Platform::Shell::kCursorHelp},
        {u"UI_CURSOR_UNKNOWN", Platform::Shell::kCursorArrow},
        {kCursorDropMove, Platform::Shell::kCursorArrow},
        {nullptr, Platform::Shell::kCursorArrow},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadCursorByName(c.name), c.cursor);
}

TEST(FrameworkAppTest, InputStateIsTheDispatchedEventsAndTheHeadlessDesktop) {
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}));
    IApplicationServices& services = GetApplicationServices();
    EXPECT_EQ(services.GetMouseButtons(), 0u) << "nothing is down before the first event";
    // Each state is the pair down, toggled. Keys 0x01 and 0x02 down give 5 and not 3, so the
    // button mask has bits of its own and is not the key codes joined. 0x14 is toggled but not
    // down and adds nothing to it.
    Platform::Shell::SetKeyState(0x01, {true, false});
    Platform::Shell::SetKeyState(0x02, {true, false});
    Platform::Shell::SetKeyState(0x14, {false, true});
    EXPECT_EQ(services.GetMouseButtons(), 5u);
    bool down = false;
    bool toggled = false;
    EXPECT_EQ(services.GetKeyState(0x14, down, toggled), S_OK);
    EXPECT_FALSE(down);
    EXPECT_TRUE(toggled);
    // Key states are global to the process and would show up in later tests.
    for (const int32_t key : {0x01, 0x02, 0x14})
        Platform::Shell::SetKeyState(key, {});

    RectT<int32_t> area;
    services.GetWorkArea(area);
    EXPECT_EQ(area, (RectT<int32_t>{0, 0, 1024, 768}));
    // Starts away from the origin, so that 0, 0 can only have been written by the call.
    PointT<int32_t> pointer{5, 5};
    services.GetCursorPos(pointer);
    EXPECT_EQ(pointer, (PointT<int32_t>{0, 0}));
    EXPECT_EQ(app->SetCursorPos(10, 10), E_FAIL);
    EXPECT_EQ(app->SetStatusText(u"Loading Skin...", true), E_FAIL);
    EXPECT_EQ(app->ResetStatusText(true), E_FAIL);
    EXPECT_EQ(services.GetMeasurementRenderer(), nullptr);
    EXPECT_EQ(services.GetRootWindowCount(), 0);
}

TEST(FrameworkAppTest, AMessageBoxShowsALoneSurrogateAsTheReplacementCharacter) {
    const TestSupport::ScopedEnvironment x11("DISPLAY", nullptr);
    const TestSupport::ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}));
    // 0xD800 has no low half after it and 0xDC00 no high half before it, so each becomes U+FFFD,
    // which is EF BF BD in UTF-8. 0xD83D with 0xDE00 is a proper pair, U+1F600, and gives the four
    // bytes F0 9F 98 80. The closing 0 ends the string.
    const char16_t text[] = {u'a', 0xD800, u'b', 0xD83D, 0xDE00, 0xDC00, 0};
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetApplicationServices().ShowMessageBox(text, u"Caption", 0x10), 1);
    // The expected literal is split before the b, because a hex escape takes in each hex digit
    // that follows and would swallow it.
    EXPECT_EQ(TestSupport::CapturedStandardError(), "Caption: a\xEF\xBF\xBD"
                                                    "b\xF0\x9F\x98\x80\xEF\xBF\xBD\n");
}

TEST(FrameworkAppTest, SystemTimeIsACalendarTime) {
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}));
    int32_t parts[8] = {};
    ASSERT_EQ(app->GetSystemTime(parts), S_OK);
    EXPECT_GE(parts[0], 2024);
    EXPECT_TRUE(parts[1] >= 1 && parts[1] <= 12);
    EXPECT_TRUE(parts[2] >= 0 && parts[2] <= 6);
    EXPECT_TRUE(parts[7] >= 0 && parts[7] <= 999);
}

TEST(FrameworkAppTest, FoldersFromTheEnvironmentWithTheCompanyAndProduct) {
    const TestSupport::TemporaryFolder home;
    const TestSupport::ScopedEnvironment homeVariable("HOME", home.Path().c_str());
    const TestSupport::ScopedEnvironment data("XDG_DATA_HOME", (home / "data").c_str());
    const TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", (home / "config").c_str());
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}));
    // The folder is worked out from the environment on each call and not remembered, which is what
    // lets the change of XDG_CONFIG_HOME further down take effect.
    const auto folder = [&](int32_t id) {
        return std::string(app->GetFolder(id).ToUTF8().GetBuffer());
    };
    EXPECT_EQ(folder(0), Platform::Shell::ProgramFolder());
    EXPECT_EQ(folder(1), "::");
    EXPECT_EQ(folder(2), home / "data/Tandrel/Flashwell");
    EXPECT_EQ(folder(3), home / "config/Tandrel/Flashwell");
    EXPECT_EQ(folder(4), home.Path());
    EXPECT_TRUE(std::filesystem::is_directory(home / "data/Tandrel/Flashwell"));
    for (const int32_t id : {5, -1}) {
        try {
            app->GetFolder(id);
            ADD_FAILURE() << "nothing raised for " << id;
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(),
                         "Out of Range : Unknown Path ID. : OV::MFCFrameworkApp<LApplication>::GetFolder "
                         ": Application\\ApplicationBaseWin : Line 0");
        }
    }
    // A zero byte, which would end a C string, and the highest byte value; both have to come back
    // from the ini file unchanged.
    const std::vector<uint8_t> placement = {0x00, 0xFF};
    ASSERT_TRUE(app->WriteProfileBinary("Window", "WP", placement));
    EXPECT_EQ(app->GetProfileBinary("Window", "WP"), placement);
    EXPECT_TRUE(std::filesystem::exists(home / "config/Tandrel/Flashwell/Profile.ini"));

    // A base that cannot hold folders gives no folder, and no profile.
    TestSupport::WriteFileText(home / "file", "x");
    // Overrides the earlier setting of the same variable. No folder can be made beneath a plain
    // file, so the path comes back empty, the write returns false and the read gives no value, all
    // without an exception.
    const TestSupport::ScopedEnvironment fileConfig("XDG_CONFIG_HOME", (home / "file").c_str());
    EXPECT_EQ(folder(3), "");
    EXPECT_FALSE(app->WriteProfileBinary("Window", "WP", placement));
    EXPECT_EQ(app->GetProfileBinary("Window", "WP"), std::nullopt);
}

TEST(FrameworkAppTest, TheApplicationFolderIsTheProgramsFolder) {
    // Static, so it answers without an application having been made.
    EXPECT_EQ(LFrameworkApp::GetApplicationFolder(), WString(Platform::Shell::ProgramFolder().c_str()));
}

} // namespace
} // namespace OV::Testing
