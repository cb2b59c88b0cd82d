/*
 * Runs dialogs modally on an in-process window system and checks what the modal call returns and
 * in which order the notifications arrive. The fixture loads a skin, starts the application and
 * opens its main window; a test then makes a dialog and, where it is to end, schedules that on the
 * window system's clock before entering the blocking call. The dialog and the listener write to
 * one log, so their entries can be compared in order.
 */
#include "OVFramework/Window/OSWindow.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "tests/Support/NotingDialog.h"
#include "tests/Support/Recorder.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::Testing {
namespace {

using Platform::Window::TwinWindowSystem;

// The main window on the in-process window system and a skin with the 200 x 100 dialog "dialog".
struct ModalDialogTest : testing::Test {
    ModalDialogTest() {
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root><Skins><Skin Name=\"A\">"
            "<SubControl Name=\"mainControl\" Class=\"X\" XPositionToControl=\"Screen\" "
            "YPositionToControl=\"Screen\" "
            "XSizeAbs=\"400\" YSizeAbs=\"311\"/>"
            "<SubControl Name=\"dialog\" Class=\"Test.Dialog\" XPositionToControl=\"Screen\" "
            "YPositionToControl=\"Screen\" XPositionAbs=\"20\" YPositionAbs=\"30\" XSizeAbs=\"200\" "
            "YSizeAbs=\"100\"/></Skin></Skins></Root>\n";
        RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
        factory->LoadSkinDocument(XMLDocument{u"skins.xml", std::vector<char>(text.begin(), text.end())});
        factory->RegisterControlCreateFunction(u"X", &TestControl::Create);
        factory->RegisterControlCreateFunction(u"Test.Dialog", &NotingDialog::Create);
        app = TestApp::Create(factory);
        // The raw pointer is taken before ownership moves to the application, since the tests
        // still schedule and inject through it. It is valid only as long as that window system
        // lives.
        auto system = std::make_unique<TwinWindowSystem>();
        twin = system.get();
        app->UseWindowSystem(std::move(system));
        EXPECT_EQ(app->RunApplicationStartup(), S_OK);
        EXPECT_EQ(app->CreateMainWindow(1), S_OK);
    }

    // A new dialog whose closing and closed notifications go to the log.
    RCPtr<LControl> MakeDialog() {
        RCPtr<LControl> dialog;
        app->GetControlFactory()->CreateControlByName(dialog, u"dialog", RCPtr<LRootWindow>());
        // The cast to a reference throws if the factory made another class, so a wrong
        // registration stops the test here.
        dynamic_cast<NotingDialog&>(*dialog).log = &log;
        listener->Subscribe(dialog, u"NID_DIALOG_CLOSING", 0);
        listener->Subscribe(dialog, u"NID_DIALOG_CLOSED", 0);
        return dialog;
    }

    TestSupport::TemporaryFolder home;
    // Reads the folder's path, so it has to be declared after the folder; destruction then runs
    // the other way round.
    TestSupport::ScopedEnvironment config{"XDG_CONFIG_HOME", home.Path().c_str()};
    TwinWindowSystem* twin = nullptr;
    RCPtr<TestApp> app;
    DeliveryLog log;
    // Keeps the address of the log and is therefore declared after it.
    RCPtr<LRecorder> listener = LRecorder::Create("listener", &log);
};

TEST_F(ModalDialogTest, TheSystemCloseEndsAModalDialogWith2AndItsOwnCloseWithItsResultTheHookLast) {
    const std::vector<std::string> closed{"listener:NID_DIALOG_CLOSING", "listener:NID_DIALOG_CLOSED",
                                          "dialog:OnClosed"};
    const RCPtr<LControl> first = MakeDialog();
    // Scheduled first because the modal call below does not return until the dialog ends. The
    // window is looked up when the callback runs: index 1, after the main window at 0, exists only
    // during the modal run.
    twin->At(twin->Now() + 100, [&] {
        auto* window = dynamic_cast<OSWindow*>(app->GetRootWindow(1)->GetServices());
        twin->Inject({window->GetWindowId(), Platform::Window::WM_SYSCOMMAND, Platform::Window::SC_CLOSE, 0});
    });
    EXPECT_EQ(app->RunModalRootWindow(first, true), 2);
    EXPECT_EQ(log, closed);
    EXPECT_EQ(app->GetRootWindowCount(), 1) << "the dialog's window is gone";

    // The second dialog is compared with the same three entries, so those of the first must go.
    log.clear();
    const RCPtr<LControl> second = MakeDialog();
    twin->At(twin->Now() + 100, [&] { dynamic_cast<LDialog&>(*second).Close(7); });
    EXPECT_EQ(app->RunModalRootWindow(second, true), 7);
    EXPECT_EQ(log, closed);
    listener->UnsubscribeAll();
}

TEST_F(ModalDialogTest, WithoutAWindowToPlaceItOverNoModalWindowRuns) {
    const RCPtr<TestApp> alone = TestApp::Create(app->GetControlFactory());
    alone->UseWindowSystem(std::make_unique<TwinWindowSystem>());
    // Nothing is scheduled to end this dialog, so the call has to return by itself.
    EXPECT_EQ(alone->RunModalRootWindow(MakeDialog(), true), E_FAIL);
    listener->UnsubscribeAll();
}

} // namespace
} // namespace OV::Testing
