#include "OVFramework/ControlBase/InputParams.h"
#include "tests/OVFramework/Application/XInputTest.h"

#include <array>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace OV::Testing {
namespace {

constexpr uint32_t kSideColour = 0xD47F2A;

// The control of the modeless window: opaque, it counts the presses and releases it is given, holding the
// capture from a press to its release as a button does.
class ClickCounter final : public TestControl {
public:
    using TestControl::TestControl;
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<ClickCounter>(out, parent, descriptor);
    }

    bool IsTransparentAt(const PointT<int32_t>&) override { return false; }
    int32_t OnMouseDown(const RCPtr<LMouseButtonParam>&) override {
        ++downs;
        GetRootWindow()->SetCaptureControl(RCPtr<LControl>(this));
        return 0;
    }
    int32_t OnMouseUp(const RCPtr<LMouseButtonParam>&) override {
        ++ups;
        GetRootWindow()->ReleaseCaptureControl();
        return 0;
    }

    int downs = 0;
    int ups = 0;
};

// The main window of a whole run beside which the test opens windows of the 200 x 100 control "side",
// covered in its own colour.
struct ModelessWindowX11Test : XInputTest {
    static RCPtr<LControlFactory> Factory() {
        RCPtr<LControlFactory> factory = FactoryWithMainControl(
            true, "0xFF2A7FD4", FillLook("Side", "0xFFD47F2A"),
            "<SubControl Name=\"side\" Class=\"Side\" XSizeToControl=\"Self\" XSizeAbs=\"200\" "
            "YSizeToControl=\"Self\" YSizeAbs=\"100\"><Skin Name=\"side\" LookList=\"Side\"/></SubControl>");
        factory->RegisterControlCreateFunction(u"Side", &ClickCounter::Create);
        return factory;
    }

    // A side control placed beside the main window, opened in a modeless window: its root window's index.
    int32_t OpenSide(ScriptedProcess& process) {
        RCPtr<LControl> control;
        process.app->GetControlFactory()->CreateControlByName(control, u"side", RCPtr<LRootWindow>());
        side = dynamic_cast<ClickCounter*>(control.Get());
        control->SetRect({420, 20}, {200, 100});
        return process.app->CreateModelessRootWindow(control, true, true, false);
    }
    static ::Window SideWindow(ScriptedProcess& process) {
        LRootWindow* root = process.app->GetRootWindow(1);
        auto* window = root ? dynamic_cast<OSWindow*>(root->GetServices()) : nullptr;
        return window ? window->GetWindowId() : 0;
    }
    // Whether the server has the window among its top-level windows.
    bool OnServer(::Window window) {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(look, DefaultRootWindow(look), &root, &parent, &children, &count);
        const bool found = std::find(children, children + count, window) != children + count;
        if (children)
            XFree(children);
        return found;
    }
    // The window is shown and shows the side control's colour at its corners and middle.
    bool ShowsSide(::Window window) {
        XWindowAttributes attributes{};
        if (window == 0 || !XGetWindowAttributes(look, window, &attributes) ||
            attributes.map_state != IsViewable)
            return false;
        for (const auto& [x, y] : std::array<std::array<int, 2>, 3>{{{0, 0}, {100, 50}, {199, 99}}})
            if (TestSupport::WindowPixel(look, window, x, y) != kSideColour)
                return false;
        return true;
    }

    ClickCounter* side = nullptr;
};

// A modeless window opens beside the main window, which runs on: it shows and paints its control, takes a
// click, and goes with the window manager's close, leaving the main window; a second one goes with the main
// window, whose placement alone is kept.
TEST_F(ModelessWindowX11Test, AModelessWindowRunsBesideTheMainWindowAndClosesAloneOrWithIt) {
    ScriptedProcess process(Factory());
    ::Window first = 0;
    ::Window second = 0;
    const auto always = [](OSWindow&) {
        return true;
    };
    const std::vector<Step> steps = {
        {[&](OSWindow&) {
             EXPECT_EQ(OpenSide(process), 1);
             first = SideWindow(process);
         },
         [&] { return ShowsSide(first); }, true},
        {[&](OSWindow&) {
             MoveTo(420 + 100, 20 + 50);
             Click(1);
         },
         [&] {
             return side->downs == 1 && side->ups == 1;
         }},
        {[&](OSWindow&) { TestSupport::SendWindowClose(look, first); },
         [&] { return process.app->GetRootWindowCount() == 1 && !OnServer(first); }, true},
        {[&](OSWindow&) {
             EXPECT_EQ(OpenSide(process), 1);
             second = SideWindow(process);
         },
         [&] { return ShowsSide(second); }, true},
    };
    ASSERT_TRUE(RunStepsWhile(process, always, steps));
    EXPECT_EQ(process.app->GetRootWindowCount(), 0);
    EXPECT_EQ(process.app->GetMainWindow(), nullptr);
    XSync(look, False);
    EXPECT_FALSE(OnServer(second)) << "the modeless window went with the main window";
    const std::optional<WindowPlacement> placement = StoredPlacement(process);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->normal, (RectT<int32_t>{0, 0, 400, 311}));
}

} // namespace
} // namespace OV::Testing
