/*
 * Checks that texts posted to a status bar from other threads wait for the UI thread, and that of
 * several waiting texts only the latest reaches the label. The test's own thread plays the UI
 * thread: it shows the window, runs the idle passes, sets texts and reads the label, while the
 * workers only post. The skin's label is replaced by one that notes what it is given, so a test
 * can compare the whole sequence of texts and not just the last one.
 */
#include "OVFramework/Controls/StatusBar.h"

#include "tests/OVFramework/Controls/TabStatusSkin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace OV {
namespace {

// The text a worker of the test below posts as its post.
std::string WorkerText(int worker, int post) {
    // Worker 3's post 17 gives "w3.17". The dot keeps the numbers apart: without it, worker 1's
    // post 11 and worker 11's post 1 would read the same.
    std::string text = "w";
    text += std::to_string(worker);
    text += '.';
    text += std::to_string(post);
    return text;
}

// A label that notes every text it is given; the UI thread alone gives texts.
class NotingLabel : public LLabel {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<NotingLabel>(out, parent, descriptor);
    }
    NotingLabel(const RCPtr<LControl>& parent, const WString& name) : LLabel(parent, name) {}

    OVRESULT SetValueFromText(const WString& text) override {
        // Noted before the base class handles it, so a text that repeats the one shown is in the
        // list too.
        texts.push_back(text.ToUTF8().GetBuffer());
        return LLabel::SetValueFromText(text);
    }

    std::vector<std::string> texts;
};

class StatusBarTest : public testing::Test {
protected:
    StatusBarTest() {
        // The first registration of a class name holds.
        harness.Register(u"Framework.Label", &NotingLabel::Create);
        // Comes second for that reason: with a plain label in the window, the cast in Label()
        // would throw.
        TabStatusSkin::RegisterClasses(harness);
        harness.Show(u"window");
    }

    LStatusBar& Status() const { return dynamic_cast<LStatusBar&>(harness.Find(u"status")); }
    NotingLabel& Label() const { return dynamic_cast<NotingLabel&>(harness.Find(u"label1")); }
    std::string Shown() const { return Label().GetText().ToUTF8().GetBuffer(); }

    // Posts the texts from a thread of their own, in order, and waits for it.
    void PostFromWorker(std::vector<std::u16string> texts) {
        // Held until after the join, so the worker's copy is not the last reference and giving it
        // back cannot destroy the control on the worker.
        RCPtr<LStatusBar> status(&Status());
        std::thread worker([status, texts = std::move(texts)]() mutable {
            for (const std::u16string& text : texts)
                EXPECT_EQ(status->PostStatusText(text.c_str()), S_OK);
            // The worker gives its reference back itself: the control dies on the UI thread.
            status = nullptr;
        });
        // Once this returns, every post has been made, so what a test checks next does not depend
        // on timing.
        worker.join();
    }

    TestSupport::ControlHarness harness{TabStatusSkin::Document()};
};

TEST_F(StatusBarTest, KeepsTheHeightOfItsLastLayout) {
    EXPECT_EQ(Status().GetHeight(), 24);
    // A new skin lays the status bar out again, taller.
    harness.factory->SetCurrentSkinIndex(1);
    ASSERT_EQ(harness.factory->ApplySkinToControl(harness.window->GetRootControl()), S_OK);
    // Makes sure the new layout really gave 30, so that a failure of the next check points at
    // GetHeight and not at the skin.
    ASSERT_EQ(Status().GetRect().height, 30);
    EXPECT_EQ(Status().GetHeight(), 30);
}

TEST_F(StatusBarTest, OfTwoPostsBeforeAnIdlePassOnlyTheSecondIsShown) {
    // Forgets what the label was given while the window was built.
    Label().texts.clear();
    PostFromWorker({u"first", u"second"});
    EXPECT_EQ(Shown(), "Ready") << "nothing before the idle pass";
    harness.Idle();
    // Two posts, one call to the label: "second" replaced "first" while both waited.
    EXPECT_EQ(Label().texts, std::vector<std::string>{"second"});
    EXPECT_EQ(Status().GetQueuedCount(), 0u);
}

TEST_F(StatusBarTest, ASetTextAppliesWhatWasQueuedFirstAndKeepsItsOwnRepaintingAtOnce) {
    Label().texts.clear();
    // The result is thrown away: a RedrawNow() found below must come from this test's own steps.
    harness.services.TakeCalls();
    PostFromWorker({u"queued 1", u"queued 2"});
    // Setting first gives the label the latest waiting text, then its own. Were the queue left
    // alone, the idle pass below would put "queued 2" over "mine".
    EXPECT_EQ(Status().SetStatusText(u"mine"), S_OK);
    harness.Idle();
    EXPECT_EQ(Label().texts, (std::vector<std::string>{"queued 2", "mine"}));
    EXPECT_EQ(Shown(), "mine");
    const std::vector<std::string> calls = harness.services.TakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "RedrawNow()"), calls.end());
    // The status bar's own text is the label's string, whatever it shows.
    EXPECT_EQ(Status().GetStatusText(), u"Ready");
    EXPECT_TRUE(Status().IsNotFocusableFlagSet());
}

TEST_F(StatusBarTest, WorkersPostingWhileTheUIThreadDrainsAndSetsShowOnlyTextsThatWerePostedOrSet) {
    constexpr int kWorkers = 4;
    constexpr int kPosts = 200;
    // Holds the workers back until all four exist, so that their posts overlap with the loop of
    // idle passes.
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int worker = 0; worker < kWorkers; ++worker) {
        workers.emplace_back([&go, worker, status = RCPtr<LStatusBar>(&Status())]() mutable {
            while (!go.load())
                std::this_thread::yield();
            for (int post = 0; post < kPosts; ++post) {
                EXPECT_EQ(status->PostStatusText(WString(WorkerText(worker, post).c_str())), S_OK);
            }
            status = nullptr;
        });
    }
    go.store(true);
    for (int pass = 0; pass < 100; ++pass) {
        harness.Idle();
        if (pass % 10 == 0)
            Status().SetStatusText(WString(("ui." + std::to_string(pass)).c_str()));
    }
    // Joined before the last idle pass, so nothing can be posted after it and the queue must end
    // empty.
    for (std::thread& worker : workers)
        worker.join();
    harness.Idle();
    // Which posts get shown depends on timing, so the test only asks that each text is one of the
    // 811 possible: "Ready", 4 x 200 posts and 10 set texts. A text mixed from two posts would not
    // be among them.
    std::set<std::string> possible{"Ready"};
    for (int worker = 0; worker < kWorkers; ++worker)
        for (int post = 0; post < kPosts; ++post)
            possible.insert(WorkerText(worker, post));
    for (int pass = 0; pass < 100; pass += 10)
        possible.insert("ui." + std::to_string(pass));
    for (const std::string& text : Label().texts)
        EXPECT_TRUE(possible.contains(text)) << text;
    EXPECT_EQ(Status().GetQueuedCount(), 0u);
}

TEST_F(StatusBarTest, OnceClosedAPostFailsAndWhatWasQueuedIsDropped) {
    const RCPtr<LStatusBar> status(&Status());
    const NotingLabel& label = Label();
    PostFromWorker({u"still open"});
    status->Close();
    // No idle pass ran since the post, so it is Close that emptied the queue. The label still
    // reading "Ready" at the end shows that the text was dropped and not applied.
    EXPECT_EQ(status->GetQueuedCount(), 0u);
    std::thread worker([status] { EXPECT_EQ(status->PostStatusText(u"closed"), E_FAIL); });
    worker.join();
    EXPECT_EQ(label.GetText(), u"Ready");
}

TEST_F(StatusBarTest, WithoutItsLabelTheStatusBarShowsNothingAndSettingFails) {
    harness.Show(u"mute");
    // Posting only queues the text, so it succeeds without a label; setting needs the label at
    // once and reports the failure.
    EXPECT_EQ(Status().PostStatusText(u"posted"), S_OK);
    harness.Idle();
    EXPECT_EQ(Status().SetStatusText(u"set"), E_FAIL);
    EXPECT_EQ(Status().GetStatusText(), u"");
}

} // namespace
} // namespace OV
