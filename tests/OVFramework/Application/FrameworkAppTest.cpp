#include "OVFramework/Application/FrameworkApp.h"
#include "OVFramework/System/ApplicationStringTables.h"
#include "OVFramework/Notification/Notification.h"
#include "Platform/Shell/ProgramPath.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

class TestApp : public LFrameworkApp {
public:
    static RCPtr<TestApp> Create(const RCPtr<LStringTable>& strings) {
        return RCPtr<TestApp>(new TestApp(strings));
    }

private:
    using LFrameworkApp::LFrameworkApp;
};

// A notification made and let go: kept for reuse only while recycling is on.
uint32_t PooledAfterOneNotification() {
    RCPtr<LNotification> notification;
    LNotification::Create(notification, u"NID_FRAMEWORK_APP_TEST");
    notification = nullptr;
    return LNotification::GetPooledCount();
}

TEST(FrameworkAppTest, TheApplicationCentreAndTheStringTablesLiveAsLongAsTheApplication) {
    const RCPtr<LStringTable> strings = LStringTable::Create({{u"STARTUP_ERROR", u"Start-up failed"}});
    RCPtr<TestApp> app = TestApp::Create(strings);
    EXPECT_TRUE(LNotificationCenterManager::GetInstance()->FindCenter(u"application"));
    EXPECT_EQ(CurrentFrameworkStringTable(), strings);

    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    EXPECT_GT(PooledAfterOneNotification(), 0u);

    app = nullptr;
    EXPECT_EQ(LNotification::GetPooledCount(), 0u);
    EXPECT_EQ(PooledAfterOneNotification(), 0u);
    EXPECT_FALSE(CurrentFrameworkStringTable());
    // The centres went with the manager; asking again makes an empty one.
    EXPECT_FALSE(LNotificationCenterManager::GetInstance()->FindCenter(u"application"));
    LNotificationCenterManager::ReleaseInstance();
}

TEST(FrameworkAppTest, TheApplicationFolderIsTheProgramsFolder) {
    EXPECT_EQ(LFrameworkApp::GetApplicationFolder(), WString(Platform::Shell::ProgramFolder().c_str()));
}

} // namespace
} // namespace OV
