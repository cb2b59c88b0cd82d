/*
 * Tests a token that is dragged with the pointer, can be dropped on a bin with a text, and goes
 * away after its release. The bin notes the events that reach it, and the services hold the
 * current cursor. Removal takes two steps: the release hides the token, and the next idle pass
 * takes it out of the window. A token therefore lasts for one drag, so the last test builds a new
 * window for each case.
 */
#include "tests/OVFramework/Controls/PanelsSkin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using PanelsSkin::DropBin;
using PanelsSkin::PanelsWindow;
using TestSupport::ControlHarness;
using TestSupport::FakeApplication;

class FileDropperTest : public PanelsWindow, public testing::Test {
protected:
    std::u16string Cursor() const { return FakeApplication::CursorName(harness.services.cursor); }
    // Searches the tree anew, without using the token reference, which must not be touched after
    // the removal.
    bool TokenIsThere() const { return ControlHarness::Find(window, u"token") != nullptr; }

    LControl& window = *harness.window->GetRootControl();
    LFileDropper& token = Get<LFileDropper>(u"token");
    DropBin& bin = Get<DropBin>(u"bin");
};

TEST_F(FileDropperTest, APressDragsTheTokenAtOnce) {
    EXPECT_TRUE(token.IsNotFocusableFlagSet());
    EXPECT_EQ(token.GetDropText(), WString());
    // The token starts at (300, 220), so the press is (5, 5) into it. That offset is kept: with
    // the pointer at (200, 100) it lies at (195, 95).
    harness.Press({305, 225});
    EXPECT_EQ(token.GetDragMode(), 1);
    EXPECT_EQ(token.GetDragThreshold(), 0);
    harness.Move({306, 225});
    EXPECT_EQ(token.GetRect(), (RectT<double>{301, 220, 20, 20}));
    harness.Move({200, 100});
    EXPECT_EQ(token.GetRect(), (RectT<double>{195, 95, 20, 20}));
    EXPECT_TRUE(bin.events.empty());
}

TEST_F(FileDropperTest, OverABinTheTokenIsEnteredPassedDroppedWithItsTextAndLeftThenItGoes) {
    token.SetDropText(u"/home/kd25/update.led");
    harness.Press({305, 225});
    // The first move onto the bin brings both enter and over, the second just another over.
    harness.Move({270, 270});
    EXPECT_EQ(Cursor(), u"UI_CURSOR_DROP_MOVE");
    harness.Move({275, 270});
    EXPECT_EQ(bin.events, (std::vector<std::string>{"enter", "over", "over"}));
    harness.Move({200, 270});
    EXPECT_EQ(Cursor(), u"UI_CURSOR_NO_DROP");
    harness.Move({275, 270});
    EXPECT_EQ(Cursor(), u"UI_CURSOR_DROP_MOVE");
    harness.Release({275, 270});
    EXPECT_EQ(bin.events, (std::vector<std::string>{"enter", "over", "over", "leave", "enter", "over",
                                                    "drop /home/kd25/update.led", "leave"}));
    EXPECT_EQ(Cursor(), u"UI_CURSOR_ARROW");
    EXPECT_FALSE(token.IsShowing(true));
    harness.Idle();
    EXPECT_FALSE(TokenIsThere());
}

TEST_F(FileDropperTest, ReleasedAnywhereTheTokenIsGoneAfterTheNextIdlePass) {
    struct Case {
        const char* name;
        PointT<int32_t> release;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"where it was pressed", {305, 225}, {}},
        {"in the window", {100, 280}, {}},
        // The pressed button grabs the pointer for the window: the release outside still comes to the token.
        {"outside the window", {-40, 500}, {}},
        {"over the bin and off it", {100, 280}, {"enter", "over", "leave"}},
    };
    for (const Case& test : cases) {
        PanelsWindow panels;
        LControl& root = *panels.harness.window->GetRootControl();
        DropBin& target = panels.Get<DropBin>(u"bin");
        panels.harness.Press({305, 225});
        // Only the last case expects events; it passes over the bin and leaves it before the
        // release, so there is no drop.
        if (!test.events.empty())
            panels.harness.Move({270, 270});
        panels.harness.Move(test.release);
        panels.harness.Release(test.release);
        // A removal inside the release itself, before the idle pass, would fail here.
        EXPECT_NE(ControlHarness::Find(root, u"token"), nullptr) << test.name;
        panels.harness.Idle();
        EXPECT_EQ(ControlHarness::Find(root, u"token"), nullptr) << test.name;
        EXPECT_EQ(target.events, test.events) << test.name;
        EXPECT_EQ(std::u16string(FakeApplication::CursorName(panels.harness.services.cursor)),
                  u"UI_CURSOR_ARROW")
            << test.name;
    }
}

} // namespace
} // namespace OV
