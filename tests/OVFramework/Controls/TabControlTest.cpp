/*
 * Drives a tab control made from the skin document in TabStatusSkin and checks which button is on,
 * which page shows and what is announced. The fixture registers the classes, shows "window" and
 * then subscribes a recorder, which logs deliveries and stores the announced page's name. Tests
 * select through the control's methods or by clicks in window coordinates, and compare the outcome
 * with the string built by Shown().
 */
#include "tests/OVFramework/Controls/TabStatusSkin.h"

#include "tests/Support/Golden.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

class TabControlTest : public testing::Test {
protected:
    TabControlTest() {
        TabStatusSkin::RegisterClasses(harness);
        TestSupport::ControlHarness::SelectFirstLooks(harness.Show(u"window"));
        tabs->Subscribe(RCPtr<LNotificationDistributor>(&Tabs()), u"NID_TAB_SELECTED", 0);
        tabs->action = [this](LRecorder&, const RCPtr<LNotification>& notification) {
            // Missing data and data that is not a control both cast to null, so a tab without a
            // page is stored as "none".
            auto* page = dynamic_cast<LControl*>(notification->GetData().Get());
            pages.push_back(page ? page->GetName().ToUTF8().GetBuffer() : "none");
        };
    }
    // The recorder's action captures this, so it is cut off before the members it writes to are
    // destroyed.
    ~TabControlTest() override { tabs->UnsubscribeAll(); }

    // Looked up anew on every call, because a test may show another root with its own "tabs". A
    // control of another type makes the reference cast throw.
    LTabControl& Tabs() const { return dynamic_cast<LTabControl&>(harness.Find(u"tabs")); }

    // The buttons that are on and the pages that show, in tab order.
    std::string Shown() const {
        std::string shown;
        LControl& tabControl = Tabs();
        // Button names, with a capital in "Three"; the pages below use "three". Button and page
        // "two" together give "[two] two".
        for (const char16_t* name : {u"one", u"two", u"Three"}) {
            if (LControl* button =
                    TestSupport::ControlHarness::Find(*tabControl.FindChildByName(u"buttonHolder"), name);
                button && button->GetValue() == 1.0) {
                shown += '[';
                shown += WString(name).ToUTF8().GetBuffer();
                shown += ']';
            }
        }
        const RCPtr<LControl> holder = tabControl.FindChildByName(u"pageHolder");
        for (const char16_t* name : {u"one", u"two", u"three"}) {
            if (holder->FindChildByName(name)->IsShowing(false)) {
                shown += ' ';
                shown += WString(name).ToUTF8().GetBuffer();
            }
        }
        return shown;
    }

    void Click(int32_t x) {
        harness.Press({x, 20});
        harness.Release({x, 20});
    }

    TestSupport::ControlHarness harness{TabStatusSkin::Document(), TestSupport::ControlHarness::kGDIPainting};
    DeliveryLog log;
    RCPtr<LRecorder> tabs = LRecorder::Create("tabs", &log);
    // The names of the announced pages.
    std::vector<std::string> pages;
};

TEST_F(TabControlTest, TheFirstTabInTabOrderStartsSelectedAndOnlyClicksAnnounceATab) {
    EXPECT_EQ(Tabs().GetSelectedTabName(), u"one");
    EXPECT_EQ(Shown(), "[one] one");
    struct Case {
        int32_t index;
        OVRESULT result;
        const char* shown;
    };
    // The rows run in order on one control, so a refused index must leave the tab of the row
    // before: -1 and 3 both keep "two".
    const Case cases[] = {
        {1, S_OK, "[two] two"}, {-1, E_FAIL, "[two] two"}, {3, E_FAIL, "[two] two"},
        {2, S_OK, "[Three]"},   {0, S_OK, "[one] one"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Tabs().SelectTabByIndex(test.index), test.result) << test.index;
        EXPECT_EQ(Shown(), test.shown) << test.index;
    }
    EXPECT_EQ(Tabs().SelectTab(u"two"), S_OK);
    EXPECT_TRUE(log.empty());
}

TEST_F(TabControlTest, AClickSelectsItsTabAndAnnouncesThePageEvenWhenItIsSelectedAlready) {
    // The control's left edge 10, the button's offset 84 and half its width of 80 give 134, the
    // middle of "two".
    Click(10 + 84 + 40);
    Click(10 + 84 + 40);
    EXPECT_EQ(Shown(), "[two] two");
    EXPECT_EQ(pages, (std::vector<std::string>{"two", "two"}));
}

TEST_F(TabControlTest, NamesAreCaseSensitiveSoATabWithoutItsPageHidesEveryPage) {
    Click(10 + 168 + 40);
    EXPECT_EQ(Shown(), "[Three]");
    EXPECT_EQ(pages, std::vector<std::string>{"none"});
    EXPECT_EQ(Tabs().FindPageIndex(u"Three"), -1);
    EXPECT_EQ(Tabs().FindPageIndex(u"three"), 2);
}

TEST_F(TabControlTest, WithoutAHolderSelectingFailsAndNoPageIsFound) {
    for (const char16_t* root : {u"noPages", u"noButtons"}) {
        harness.Show(root);
        EXPECT_EQ(Tabs().SelectTab(u"one"), E_FAIL);
        EXPECT_EQ(Tabs().SelectTabByIndex(0), E_FAIL);
        // "noPages" has no page holder to search, while "noButtons" still has its pages and finds
        // "one" at 0.
        EXPECT_EQ(Tabs().FindPageIndex(u"one"), WString(root) == u"noPages" ? -1 : 0);
        EXPECT_EQ(Tabs().GetSelectedTabName(), u"");
    }
}

TEST_F(TabControlTest, ANewSkinKeepsTheSelectedTab) {
    // The second tab is chosen because a fall back to the first would otherwise go unnoticed.
    Tabs().SelectTab(u"two");
    EXPECT_EQ(harness.factory->ApplySkinToControl(harness.window->GetRootControl()), S_OK);
    EXPECT_EQ(Shown(), "[two] two");
}

TEST_F(TabControlTest, TheSecondTabSelectedAndAStatusLine) {
    Click(10 + 84 + 40);
    dynamic_cast<LStatusBar&>(harness.Find(u"status")).SetStatusText(u"Page two of three");
    harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*harness.Picture(), "tab_status", TestSupport::kTextTolerance));
}

} // namespace
} // namespace OV
