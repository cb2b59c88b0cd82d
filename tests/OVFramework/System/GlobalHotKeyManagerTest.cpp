/*
 * Checks the table that binds key codes to command names, and the posting of a command when its
 * key is typed. Bindings come from the entries of a string table under a prefix or are added one
 * at a time, and lookups run both from command to keys and from key to command. Posting just
 * queues a notification at the receiver; the subscribed clients get it when the centre manager
 * processes its queues. The shared centre manager is released after each test, so no subscription
 * or queued notification reaches the next one.
 */
#include "OVFramework/System/GlobalHotKeyManager.h"

#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/System/KeyCodeText.h"

#include "PrintableKeyCode.h"
#include "tests/Support/PrintableString.h"
#include "tests/Support/Recorder.h"

#include <gtest/gtest.h>

#include <vector>

namespace OV {
namespace {

// Copies the codes in their stored order, so that a comparison with a vector also checks the
// order. The callback returns true to keep the walk going.
std::vector<KeyCode> CodesOf(const Array<KeyCode>& codes) {
    std::vector<KeyCode> result;
    codes.Walk([&](uint32_t, const KeyCode& code) {
        result.push_back(code);
        return true;
    });
    return result;
}

// A manager that posts into the "application" centre, as the application's own does.
class GlobalHotKeyManagerTest : public testing::Test {
protected:
    // The members would be destroyed only after this body has run. They are cleared by hand, in
    // reverse order of creation, so that the fixture holds no reference when the shared instance
    // is released.
    ~GlobalHotKeyManagerTest() override {
        hotKeys = nullptr;
        application = nullptr;
        centers = nullptr;
        LNotificationCenterManager::ReleaseInstance();
    }

    // The order of these three members matters: each initializer relies on the one before it.
    RCPtr<LNotificationCenterManager> centers = LNotificationCenterManager::GetInstance();
    RCPtr<LNotificationCenter> application = GetApplicationNotificationCenter();
    RCPtr<LGlobalHotKeyManager> hotKeys = LGlobalHotKeyManager::Create(application->GetPostingReceiver());
};

TEST_F(GlobalHotKeyManagerTest, LoadingBindsTheEntriesUnderThePrefix) {
    // The command is the part after the last dot, so "GHK.X.NID_APP_EXIT_REQ" binds
    // NID_APP_EXIT_REQ. "GHKX.Y" stays out because a dot must follow the prefix, and "GHK."
    // because no command is left.
    const RCPtr<LStringTable> table = LStringTable::Create({
        {u"GHK.X.NID_APP_EXIT_REQ", u"CTRL+VKEY_F4"},
        {u"GHK.NID_EDIT_COPY_REQ", u"CTRL+[3]"},
        {u"GHK.B.NID_SECOND", u"Alt Q"},
        {u"GHK.A.NID_FIRST", u"ALT+Q"}, // the smaller identifier keeps the key
        {u"GHKX.Y", u"F"},
        {u"LHK.Y", u"G"},
        {u"GHK.NID_UNNAMED_KEY", u"VKEY_NOPE"},
        {u"GHK.", u"Z"},
    });
    // Entries that cannot be bound are passed over, and the load still returns S_OK.
    ASSERT_EQ(hotKeys->LoadBindings(table, u"GHK"), S_OK);
    EXPECT_EQ(CodesOf(hotKeys->GetKeyCodes(u"NID_APP_EXIT_REQ")), std::vector{KeyCode(0x21730000, 0, 0)});
    EXPECT_EQ(CodesOf(hotKeys->GetKeyCodes(u"NID_EDIT_COPY_REQ")), std::vector{KeyCode(3, 0, 0)});
    // "Alt Q" and "ALT+Q" mean the same key. GHK.B stands first in the table, yet GHK.A wins, so
    // the order of the identifiers decides and not that of the entries.
    EXPECT_EQ(hotKeys->FindCommandForKey(KeyCode(0x04000051, 0, 0)), u"NID_FIRST");
    // Covers the loser of the shared key, another prefix, an unknown key name, an empty name and
    // null; the lookups answer each with nothing found.
    const char16_t* const unbound[] = {u"NID_SECOND", u"Y", u"NID_UNNAMED_KEY", u"", nullptr};
    for (const char16_t* command : unbound) {
        EXPECT_FALSE(hotKeys->HasCommand(command)) << (command ? Printable(command) : "(null)");
        EXPECT_FALSE(hotKeys->HasKeyCodes(command)) << (command ? Printable(command) : "(null)");
        EXPECT_EQ(hotKeys->GetKeyCodes(command).GetCount(), 0u) << (command ? Printable(command) : "(null)");
    }
    for (const char16_t key : {u'F', u'G', u'Z'})
        EXPECT_EQ(hotKeys->FindCommandForKey(KeyCode(key, 0)), u"") << char(key);
    EXPECT_EQ(hotKeys->LoadBindings(nullptr, u"GHK"), E_INVALIDARG);
}

TEST_F(GlobalHotKeyManagerTest, AfterRemoveAllALoadBindsTheSameKeysAgain) {
    const RCPtr<LStringTable> table = LStringTable::Create({{u"GHK.X.NID_APP_EXIT_REQ", u"CTRL+VKEY_F4"}});
    ASSERT_EQ(hotKeys->LoadBindings(table, u"GHK"), S_OK);
    hotKeys->RemoveAll();
    EXPECT_FALSE(hotKeys->HasCommand(u"NID_APP_EXIT_REQ"));
    // The lookup by key must be emptied as well. A leftover there would make the second load treat
    // the key as taken.
    EXPECT_EQ(hotKeys->FindCommandForKey(KeyCode(0x21730000, 0, 0)), u"");
    ASSERT_EQ(hotKeys->LoadBindings(table, u"GHK"), S_OK);
    EXPECT_EQ(hotKeys->FindCommandForKey(KeyCode(0x21730000, 0, 0)), u"NID_APP_EXIT_REQ");
}

TEST_F(GlobalHotKeyManagerTest, AKeyBelongsToOneCommandAndACommandMayHaveSeveralKeys) {
    EXPECT_EQ(hotKeys->AddBinding(KeyCode(u'a', 0), u"NID_TEST_FIRST"), S_OK);
    EXPECT_EQ(hotKeys->AddBinding(KeyCode(0x20740000, 0, 0), u"NID_TEST_FIRST"), S_OK);
    // Shift does not make a different key of a character, so this one already belongs to the first
    // command. Alt does, which is why the next call succeeds.
    EXPECT_EQ(hotKeys->AddBinding(KeyCode(u'a', KeyCode::kShiftFlag), u"NID_TEST_SECOND"), E_INVALIDARG);
    EXPECT_EQ(hotKeys->AddBinding(KeyCode(u'a', KeyCode::kAltFlag), u"NID_TEST_SECOND"), S_OK);
    EXPECT_EQ(hotKeys->AddBinding(KeyCode(u'b', 0), u""), E_INVALIDARG);
    EXPECT_EQ(hotKeys->AddBinding(KeyCode(u'b', 0), nullptr), E_INVALIDARG);
    EXPECT_EQ(hotKeys->AddBinding(KeyCode(), u"NID_TEST_THIRD"), E_INVALIDARG);
    // Keys come back in the order they were added, and the first of them is the one
    // GetFirstKeyCode returns.
    EXPECT_EQ(CodesOf(hotKeys->GetKeyCodes(u"NID_TEST_FIRST")),
              (std::vector{KeyCode(u'a', 0), KeyCode(0x20740000, 0, 0)}));
    EXPECT_EQ(hotKeys->GetFirstKeyCode(u"NID_TEST_FIRST"), KeyCode(u'a', 0));
    // Ctrl is disregarded for a character just as Shift is.
    EXPECT_EQ(hotKeys->FindCommandForKey(KeyCode(u'a', KeyCode::kCtrlFlag)), u"NID_TEST_FIRST");
    EXPECT_EQ(hotKeys->FindCommandForKey(KeyCode(u'a', KeyCode::kAltFlag)), u"NID_TEST_SECOND");
    EXPECT_FALSE(hotKeys->HasCommand(u"NID_TEST_THIRD"));
}

TEST_F(GlobalHotKeyManagerTest, ATypedBoundKeyReachesTheCentresClientsAfterProcessing) {
    ASSERT_EQ(hotKeys->LoadBindings(LStringTable::Create({{u"GHK.NID_TEST_SAVE_REQ", u"CTRL+S"}}), u"GHK"),
              S_OK);
    DeliveryLog log;
    const RCPtr<LRecorder> client = LRecorder::Create("A", &log);
    client->Subscribe(application, u"NID_TEST_SAVE_REQ", 0);
    bool withoutData = false;
    client->action = [&](LRecorder&, const RCPtr<LNotification>& notification) {
        withoutData = notification->GetData().IsNull();
    };
    // CTRL+S is bound as control character 0x13, S being the 19th letter. The typed code carries
    // further modifier bits and still matches.
    EXPECT_EQ(hotKeys->PostCommandForKey(KeyCode(0x01000013, 0x04, 0)), S_OK);
    // The client hears nothing until ProcessAll runs, and its action is called from there.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(centers->ProcessAll(false));
    EXPECT_EQ(log, DeliveryLog{"A:NID_TEST_SAVE_REQ"});
    EXPECT_TRUE(withoutData);
    EXPECT_EQ(client->lastSender, static_cast<LNotificationDistributor*>(application.Get()));
    // The action refers to local variables of this test, so the client leaves the centre before
    // they go.
    client->UnsubscribeAll();
}

TEST_F(GlobalHotKeyManagerTest, AnUnboundKeyPostsNothing) {
    ASSERT_EQ(hotKeys->AddBinding(KeyCode(0x13, 0, 0), u"NID_TEST_SAVE_REQ"), S_OK);
    EXPECT_EQ(hotKeys->PostCommandForKey(KeyCode(u'S', KeyCode::kShiftFlag)), S_FALSE);
    // An empty key code is treated as unbound, not as an error.
    EXPECT_EQ(hotKeys->PostCommandForKey(KeyCode()), S_FALSE);
    EXPECT_EQ(application->GetQueuedCount(), 0u);
}

TEST_F(GlobalHotKeyManagerTest, WithoutAReceiverABoundKeyFailsAndSendsNothing) {
    const RCPtr<LGlobalHotKeyManager> alone = LGlobalHotKeyManager::Create(nullptr);
    EXPECT_TRUE(alone->GetReceiver().IsNull());
    ASSERT_EQ(alone->AddBinding(KeyCode(0x13, 0, 0), u"NID_TEST_SAVE_REQ"), S_OK);
    // A null receiver is accepted at creation and matters only here. A bound key without a
    // receiver gives E_FAIL, while an unbound one gives S_FALSE as usual.
    EXPECT_EQ(alone->PostCommandForKey(KeyCode(0x01000013, 0, 0)), E_FAIL);
    EXPECT_EQ(alone->PostCommandForKey(KeyCode(0x14, 0, 0)), S_FALSE);
    EXPECT_EQ(hotKeys->GetReceiver(), application->GetPostingReceiver());
}

TEST_F(GlobalHotKeyManagerTest, AMenuShowsTheFirstKeyOfItsCommand) {
    ASSERT_EQ(hotKeys->LoadBindings(LStringTable::Create({{u"GHK.NID_TEST_SAVE_REQ", u"CTRL+S"}}), u"GHK"),
              S_OK);
    EXPECT_EQ(KeyCodeToText(hotKeys->GetFirstKeyCode(u"NID_TEST_SAVE_REQ")), u"Ctrl+S");
    EXPECT_EQ(hotKeys->GetFirstKeyCode(u"NID_TEST_OPEN_REQ"), KeyCode());
    EXPECT_EQ(KeyCodeToText(hotKeys->GetFirstKeyCode(u"NID_TEST_OPEN_REQ")), u"");
    // Starts with a recognisable value, because a failed lookup must leave the caller's key code
    // untouched.
    KeyCode kept(u'k', 0);
    EXPECT_FALSE(hotKeys->LookUpFirstKeyCode(u"NID_TEST_OPEN_REQ", kept));
    EXPECT_EQ(kept, KeyCode(u'k', 0));
    EXPECT_TRUE(hotKeys->LookUpFirstKeyCode(u"NID_TEST_SAVE_REQ", kept));
    EXPECT_EQ(kept, KeyCode(0x13, 0, 0));
}

} // namespace
} // namespace OV
