/*
 * Drives the clipboard service from both sides. Edit requests go in as notifications and come out
 * as operations on the focused control, while content is written to and read from a memory
 * clipboard that logs the calls, can be changed as another program would change it, and can be
 * made to fail. The fixture installs that clipboard, the application, the active window and the
 * focus before it initialises the service. Many checks compare object identity, because the
 * service gives back the object it holds until the system clipboard has changed.
 */
#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationNames.h"
#include "Platform/Window/MemoryClipboard.h"

#include "fuzz/TestControl.h"
#include "tests/Support/FakeApplication.h"
#include "tests/Support/RecordingWindowServices.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace OV {
namespace {

using Platform::Window::MemoryClipboard;

// A control that takes edit commands, as the text box does: it allows the operations the test lists and
// records the ones performed.
class EditControl : public TestControl {
public:
    using TestControl::TestControl;
    bool CanPerformEdit() const override { return true; }
    bool CanPerformEditOperation(int32_t operation) const override {
        // An operation is looked up as its digit, so "012" allows 0 to 2 and refuses paste, which
        // is 3. This works for one-digit operations.
        return allowed.find(char('0' + operation)) != std::string::npos;
    }
    OVRESULT PerformEdit(int32_t operation) override {
        performed.push_back(operation);
        // A result that names the operation, such as 0x13 for paste, shows that the caller passed
        // on this control's own answer.
        return 0x10 + operation;
    }

    std::string allowed = "0123";
    std::vector<int32_t> performed;
};

RCPtr<LRefCountedObject> Text(const char16_t* text) {
    return LStringContent::Create(WString(text));
}

std::u16string TextOf(const RCPtr<LRefCountedObject>& content) {
    const RCPtr<LStringContent> text = DynamicRCPtrCast<LStringContent>(content);
    // Built from the stored length and not up to a terminator, so a zero character left inside the
    // text would show in a comparison.
    return text ? std::u16string(text->GetBuffer(), static_cast<size_t>(text->GetLength())) : u"<not text>";
}

// The application with its main root window active, the memory clipboard as the system's, and the service
// initialised on the "application" centre.
struct ClipboardTest : testing::Test {
    TestSupport::FakeApplication application;
    TestSupport::RecordingWindowServices services;
    RCPtr<LRootWindow> window = LRootWindow::Create(RCPtr<LRenderer>(), &services);
    RCPtr<LControl> form{new TestControl(RCPtr<LControl>(), u"form")};
    RCPtr<EditControl> edit{new EditControl(form, u"edit")};
    MemoryClipboard system;
    RCPtr<LClipboard> clipboard = LClipboard::Create();
    // The log entry of an opening owned by the main window: its owner is the address of the window
    // services, written in decimal.
    const std::string open = "open " + std::to_string(reinterpret_cast<uintptr_t>(&services));

    void SetUp() override {
        Platform::Window::SetSystemClipboard(&system);
        application.rootWindows = {window.Get()};
        application.activeRootWindow = window.Get();
        application.clipboard = clipboard;
        // The focus control is one of the window's tree.
        window->SetRootControl(form);
        // Edit requests start from the active window's focus control, so the tests begin with one
        // that accepts them.
        window->SetFocusControl(edit);
        ASSERT_EQ(clipboard->Initialize(), S_OK);
    }
    void TearDown() override {
        // The service hands its text over when its last reference goes, so both references are
        // dropped while the memory clipboard is still installed. The global pointer is cleared
        // next, before the member it points to is destroyed.
        application.clipboard = nullptr;
        clipboard = nullptr;
        Platform::Window::SetSystemClipboard(nullptr);
        LNotificationCenterManager::ReleaseInstance();
    }

    void Request(const char16_t* name) {
        RCPtr<LNotification> notification;
        LNotification::Create(notification, name);
        GetApplicationNotificationCenter()->Post(notification);
        // Posting only queues the notification; this delivers it, so the control has performed the
        // edit when the helper returns.
        LNotificationCenterManager::GetInstance()->ProcessAll(false);
    }
};

TEST_F(ClipboardTest, EachEditRequestReachesTheFocusedControlAsItsOperation) {
    const struct {
        const char16_t* request;
        int32_t operation;
    } rows[] = {
        {NID_EDIT_CUT_REQ, 1}, {NID_EDIT_COPY_REQ, 2}, {NID_EDIT_PASTE_REQ, 3}, {NID_EDIT_DELETE_REQ, 0}};
    for (const auto& row : rows) {
        edit->performed.clear();
        Request(row.request);
        EXPECT_EQ(edit->performed, std::vector<int32_t>{row.operation}) << row.operation;
    }
}

TEST_F(ClipboardTest, AnEditGoesToTheNearestControlThatTakesEditCommandsOrNowhere) {
    // A child of the edit control that takes no edit commands itself: a request focused here has
    // to climb to its parent. The plain control hangs under the form, so no ancestor of it takes
    // any.
    const RCPtr<LControl> inside{new TestControl(edit, u"inside")};
    const RCPtr<LControl> plain{new TestControl(form, u"plain")};
    enum class Arrangement { Focused, ChildFocused, NoActiveWindow, NoFocus, NoEditCommands, PasteRefused };
    const struct {
        Arrangement arrangement;
        bool performed;
    } rows[] = {
        {Arrangement::Focused, true},         {Arrangement::ChildFocused, true},
        {Arrangement::NoActiveWindow, false}, {Arrangement::NoFocus, false},
        {Arrangement::NoEditCommands, false}, {Arrangement::PasteRefused, false},
    };
    for (const auto& row : rows) {
        const int at = static_cast<int>(row.arrangement);
        application.activeRootWindow =
            row.arrangement == Arrangement::NoActiveWindow ? nullptr : window.Get();
        window->SetFocusControl(row.arrangement == Arrangement::ChildFocused     ? inside
                                : row.arrangement == Arrangement::NoFocus        ? RCPtr<LControl>()
                                : row.arrangement == Arrangement::NoEditCommands ? plain
                                                                                 : RCPtr<LControl>(edit));
        edit->allowed = row.arrangement == Arrangement::PasteRefused ? "012" : "0123";
        edit->performed.clear();

        EXPECT_EQ(clipboard->CanPerformEdit(LClipboard::kPaste), row.performed) << at;
        // 0x13 is the edit control's own result, 1 the answer when no control performed the edit.
        EXPECT_EQ(clipboard->PerformEdit(LClipboard::kPaste), row.performed ? 0x13 : 1) << at;
        Request(NID_EDIT_PASTE_REQ);
        // Two operations: the direct call and the posted request.
        EXPECT_EQ(edit->performed.size(), row.performed ? 2u : 0u) << at;
    }
}

TEST_F(ClipboardTest, ACopyPlacesBothTextFormsAndReadsBackAsTheSameObject) {
    const RCPtr<LRefCountedObject> copied = Text(u"Grüße, € 1");
    EXPECT_EQ(clipboard->SetContent(copied), S_OK);
    EXPECT_EQ(system.calls, (std::vector<std::string>{open, "empty", "text", "close"}));
    // The literal is split because a hexadecimal escape takes in every hex digit after it; the "e"
    // would otherwise become part of \x9F.
    EXPECT_EQ(system.utf8, "Gr\xC3\xBC\xC3\x9F"
                           "e, \xE2\x82\xAC 1")
        << "the whole text in UTF-8";
    EXPECT_EQ(system.latin1, "Gr\xFC\xDF"
                             "e, ? 1")
        << "Latin-1, with '?' for what it cannot hold";
    EXPECT_FALSE(system.marker);
    // Equal pointers: the service returns the object it was given and does not build a new one
    // from the system's text.
    EXPECT_EQ(clipboard->GetContent(), copied);
    system.ReadByOther();
    EXPECT_EQ(clipboard->GetContent(), copied);
}

TEST_F(ClipboardTest, LoneSurrogatesGoOutAsReplacementCharacters) {
    // A high surrogate with no low one after it, and a low one with no high one before it. Each
    // becomes U+FFFD, the bytes EF BF BD in UTF-8, and "?" in Latin-1.
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    ASSERT_EQ(clipboard->SetContent(Text(lone)), S_OK);
    EXPECT_EQ(system.utf8, "a\xEF\xBF\xBD"
                           "b\xEF\xBF\xBD");
    EXPECT_EQ(system.latin1, "a?b?");
}

TEST_F(ClipboardTest, AnotherProgramsTextIsANewObjectThatStaysWhileTheClipboardIsUnchanged) {
    clipboard->SetContent(Text(u"ours"));
    system.SetByOther("theirs", "theirs");
    const RCPtr<LRefCountedObject> read = clipboard->GetContent();
    EXPECT_EQ(TextOf(read), u"theirs");
    // A second read without a change in between gives the same object, so callers may compare
    // contents by pointer.
    EXPECT_EQ(clipboard->GetContent(), read);
    system.SetByOther("again", "again");
    // The first object is still held by `read`, so the new one cannot have been given its address
    // by chance.
    EXPECT_NE(clipboard->GetContent(), read);
}

TEST_F(ClipboardTest, TextIsReadFromItsUtf8FormElseFromLatin1) {
    // The first row's Latin-1 form has lost letters, so the right result shows that UTF-8 is
    // preferred. In the third, the stray byte FF and the unfinished C3 at the end each become one
    // U+FFFD. In the fourth, seven bytes with a zero in the middle are read up to that zero, as
    // "one".
    const struct {
        std::optional<std::string> utf8;
        std::optional<std::string> latin1;
        std::u16string expected;
    } rows[] = {
        {"Gr\xC3\xBC\xC3\x9F"
         "e",
         "Gr?e", u"Grüße"},
        {std::nullopt,
         "Gr\xFC\xDF"
         "e",
         u"Grüße"},
        {"a\xFF"
         "b\xC3",
         std::nullopt, u"a\uFFFDb\uFFFD"},
        {std::string("one\0two", 7), std::nullopt, u"one"},
        {"", std::nullopt, u""},
    };
    for (const auto& row : rows) {
        system.SetByOther(row.utf8, row.latin1);
        EXPECT_EQ(TextOf(clipboard->GetContent()), row.expected) << row.utf8.value_or("<none>");
    }
}

TEST_F(ClipboardTest, AnObjectStaysInsideBehindTheMarker) {
    const RCPtr<LRefCountedObject> object(new LTaggableObject);
    EXPECT_EQ(clipboard->SetContent(object), S_OK);
    // An object has no text form, so the marker alone goes out and tells the service later that
    // the content is its own.
    EXPECT_EQ(system.calls, (std::vector<std::string>{open, "empty", "marker", "close"}));
    EXPECT_FALSE(system.utf8 || system.latin1);
    system.ReadByOther();
    EXPECT_EQ(clipboard->GetContent(), object);
    // The marker keeps the object even when the number has moved on.
    system.SetByOther(std::nullopt, std::nullopt, true);
    EXPECT_EQ(clipboard->GetContent(), object);
}

TEST_F(ClipboardTest, AnotherProgramEmptyingTheClipboardLeavesNothingAndALaterCopyWorks) {
    clipboard->SetContent(Text(u"ours"));
    system.EmptyByOther();
    // With neither text nor marker left on the system clipboard, the held text no longer counts.
    EXPECT_EQ(clipboard->GetContent(), nullptr);
    const RCPtr<LRefCountedObject> copied = Text(u"later");
    EXPECT_EQ(clipboard->SetContent(copied), S_OK);
    EXPECT_EQ(clipboard->GetContent(), copied);
}

TEST_F(ClipboardTest, EmptyingTheClipboardCallsBackIntoTheServiceWhichRefusesTheReentry) {
    std::vector<OVRESULT> reentries;
    system.onDestroyed = [&] {
        // Runs whenever the memory clipboard reports its content destroyed. During the service's
        // own write the nested call is refused with 1, so it cannot clear the content being set;
        // at other times it clears what is held.
        reentries.push_back(clipboard->SetContent(nullptr));
    };
    clipboard->SetContent(Text(u"first"));
    const RCPtr<LRefCountedObject> second = Text(u"second");
    EXPECT_EQ(clipboard->SetContent(second), S_OK);
    EXPECT_EQ(reentries, std::vector<OVRESULT>{1}) << "the second write emptied the first";
    EXPECT_EQ(clipboard->GetContent(), second);

    // Another program taking the clipboard: the service drops what it held, as the OS window makes it.
    system.SetByOther(std::nullopt, std::nullopt, true);
    // This emptying came from outside a write, so the call was accepted. The held content is gone,
    // and the marker now on the clipboard has nothing to stand for.
    EXPECT_EQ(reentries, (std::vector<OVRESULT>{1, S_OK}));
    EXPECT_EQ(clipboard->GetContent(), nullptr);
}

TEST_F(ClipboardTest, AFailedWriteGivesEFailAndTheContentIsHeldAllTheSame) {
    // An opening that fails, then a placement that fails, once for text and once for an object's
    // marker.
    const struct {
        bool failOpen;
        bool failPlace;
        bool object;
    } rows[] = {{true, false, false}, {false, true, false}, {false, true, true}};
    for (const auto& row : rows) {
        // A successful write first, so that returning the older content after the failure would be
        // noticed.
        ASSERT_EQ(clipboard->SetContent(Text(u"before")), S_OK);
        system.failOpen = row.failOpen;
        system.failPlace = row.failPlace;
        const RCPtr<LRefCountedObject> content =
            row.object ? RCPtr<LRefCountedObject>(new LTaggableObject) : Text(u"after");
        EXPECT_EQ(clipboard->SetContent(content), E_FAIL);
        EXPECT_EQ(clipboard->GetContent(), content);
        // The next row begins with a write that must succeed.
        system.failOpen = system.failPlace = false;
    }
}

TEST_F(ClipboardTest, AClipboardThatDoesNotOpenLeavesTheHeldContent) {
    const RCPtr<LRefCountedObject> ours = Text(u"ours");
    clipboard->SetContent(ours);
    system.SetByOther("theirs", "theirs");
    system.failOpen = true;
    // The change cannot be read while the clipboard stays shut, so the held content is the answer.
    // The failed attempt does not count as having seen the change: the read below still finds the
    // new text.
    EXPECT_EQ(clipboard->GetContent(), ours);
    system.failOpen = false;
    EXPECT_EQ(TextOf(clipboard->GetContent()), u"theirs");
}

TEST_F(ClipboardTest, WithoutASystemClipboardWritesFailAndTheContentIsHeld) {
    Platform::Window::SetSystemClipboard(nullptr);
    const RCPtr<LRefCountedObject> ours = Text(u"ours");
    EXPECT_EQ(clipboard->SetContent(ours), E_FAIL);
    EXPECT_EQ(clipboard->GetContent(), ours);
}

TEST_F(ClipboardTest, WithoutARootWindowTheClipboardOpensWithoutOwner) {
    application.rootWindows.clear();
    clipboard->SetContent(Text(u"ours"));
    // The active window is still set, so the owner comes from the list of root windows, and an
    // empty list gives 0.
    EXPECT_EQ(system.calls.front(), "open 0");
}

TEST_F(ClipboardTest, AFailedRegistrationRaisesItsLineAndLeavesAnInertService) {
    const RCPtr<LClipboard> inert = LClipboard::Create();
    try {
        // With no distributor to register on, initialising throws. The expected message contains a
        // line number as text, so it is part of what must stay the same.
        inert->Initialize(RCPtr<LNotificationDistributor>());
        FAIL() << "no exception";
    } catch (const FailedResultException& error) {
        EXPECT_STREQ(error.what(), "Failed Result : OVRESULT = 80070057 : OV::LClipboard::Initialize : "
                                   "System\\ClipBoard : Line 41");
    }
    // Passed straight to the uninitialised service and not posted, because the fixture's own
    // service would otherwise perform the copy on the focused control.
    inert->Receive(GetApplicationNotificationCenter(), [] {
        RCPtr<LNotification> notification;
        return LNotification::Create(notification, NID_EDIT_COPY_REQ);
    }());
    // The focused control allows copying, so an empty record means the service itself ignored the
    // request.
    EXPECT_TRUE(edit->performed.empty());
}

TEST_F(ClipboardTest, ReleasingTheServiceHandsItsTextOver) {
    clipboard->SetContent(Text(u"ours"));
    // Drops the entries of the copy above, leaving those of the release.
    system.calls.clear();
    // The application and the fixture each hold a reference, so the service goes when the second
    // one is dropped.
    application.clipboard = nullptr;
    clipboard = nullptr;
    EXPECT_EQ(system.calls, std::vector<std::string>{"hand over"});
}

} // namespace
} // namespace OV
