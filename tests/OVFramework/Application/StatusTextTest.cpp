/*
 * Checks how status text set through the application reaches the label of a registered status bar.
 * The text needs both a status bar and a root window, so the test adds them one after the other
 * and later takes the bar away again. Immediate text shows at once, posted text at the bar's idle
 * pass, and a reset brings back the text from the string table.
 */
#include "OVFramework/Controls/Label.h"
#include "OVFramework/Controls/StatusBar.h"
#include "tests/Support/RecordingRenderer.h"
#include "tests/Support/RecordingWindowServices.h"
#include "tests/Support/TestApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV::Testing {
namespace {

// The status bar "status", whose label reads "Ready".
RCPtr<LControlFactory> StatusFactory() {
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root><Application Name=\"Sprayline\"/>"
        "<StringTable ID=\"Framework.StatusBar|label1\"><String ID=\"LABEL\"><Locale "
        "LCID=\"9\">Ready</Locale>"
        "</String></StringTable><Skins><Skin Name=\"A\"><SubControl Name=\"status\" "
        "Class=\"Framework.StatusBar\" "
        "XSizeAbs=\"300\" YSizeAbs=\"24\"><SubControl Name=\"label1\" Class=\"Framework.Label\" "
        "XSizeAbs=\"300\" "
        "YSizeAbs=\"24\"/></SubControl></Skin></Skins></Root>\n";
    const XMLDocument document{u"status.xml", std::vector<char>(text.begin(), text.end())};
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    // The language 0x0409 has the primary language 9 in its low ten bits (0x0409 & 0x3FF), which
    // is the locale of the document's one string.
    factory->LoadStringTableDocuments(&document, nullptr, 0x0409);
    factory->LoadSkinDocument(document);
    return factory;
}

TEST(StatusTextTest, TheApplicationsStatusTextActsOnTheStatusBarItWasGivenOnceThereIsAWindow) {
    const RCPtr<TestApp> app = TestApp::Create(StatusFactory());
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    RCPtr<LControl> control;
    app->GetControlFactory()->CreateControlByName(control, u"status", RCPtr<LRootWindow>());
    const RCPtr<LStatusBar> status = DynamicRCPtrCast<LStatusBar>(control);
    ASSERT_TRUE(status);
    const LControl& label = *status->FindChildByName(u"label1");
    IApplicationServices& services = GetApplicationServices();

    LFrameworkApp::SetStatusBar(status);
    // The bar is registered but no root window exists yet, so even immediate text is refused.
    EXPECT_EQ(services.SetStatusText(u"no window", true), E_FAIL);
    TestSupport::RecordingWindowServices windowServices;
    const RCPtr<LRootWindow> window =
        LRootWindow::Create(TestSupport::RecordingRenderer::Create(), &windowServices);
    app->AddRootWindow(window);

    EXPECT_EQ(services.SetStatusText(u"Loading Skin...", true), S_OK);
    EXPECT_EQ(label.GetText(), u"Loading Skin...");
    EXPECT_EQ(app->SetStatusText(u"Later", false), S_OK);
    EXPECT_EQ(label.GetText(), u"Loading Skin...") << "posted: shown at the status bar's next idle pass";
    // No message loop runs here, so the idle pass that shows the posted text is called by hand.
    status->OnIdle();
    EXPECT_EQ(label.GetText(), u"Later");
    EXPECT_EQ(app->ResetStatusText(true), S_OK);
    EXPECT_EQ(label.GetText(), u"Ready");

    // The bar is set through a static call, so it is cleared before the test ends.
    LFrameworkApp::SetStatusBar(nullptr);
    EXPECT_EQ(app->SetStatusText(u"gone", true), E_FAIL);
    EXPECT_EQ(app->ResetStatusText(false), E_FAIL);
    // The window was created on the local window services, so it leaves the application and lets
    // go of them while they still exist.
    app->RemoveRootWindow(window);
    window->DetachServices();
}

} // namespace
} // namespace OV::Testing
