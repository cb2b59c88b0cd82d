/*
 * Checks what the updater's application object gives the rest of the program: cursors by name,
 * handles of settings files, and a start-up that stops when its font cannot be read.
 * RecordedApplication puts a recorder behind the virtual getter of the settings manager, so the
 * handle tests can see the path, version and product of each open. The fixture points the home,
 * data and config variables into a temporary folder before a test body creates its application,
 * which is why paths are compared by their endings.
 */
#include "FirmwareUpdater/Panel/Application.h"
#include "OVFramework/Application/ApplicationBaseWin.h"
#include "Platform/Shell/Desktop.h"
#include "Platform/Shell/LanguageId.h"
#include "tests/Support/RecordingIniFileManager.h"
#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace OV::Testing {
namespace {

// The updater's application with its settings manager recorded.
class RecordedApplication final : public LApplication {
public:
    // The constructor is private, so a test can hold the object only through a counted pointer.
    static RCPtr<RecordedApplication> Create(FontSource fontSource = SystemFontSource()) {
        return RCPtr<RecordedApplication>(new RecordedApplication(std::move(fontSource)));
    }
    // The pointer leads into this object and is good only as long as the application lives.
    IIniFileManager* GetIniFileManager() override { return &settings; }

    TestSupport::RecordingIniFileManager settings;

private:
    explicit RecordedApplication(FontSource fontSource)
        : LApplication(MFCFrameworkAppCore::LoadDocuments(Platform::Shell::kEnglishLanguageId),
                       UTF8String("flashwell"), &LUpdateEngineInterface::Create, std::move(fontSource)) {}
};

class UpdaterApplicationServicesTest : public testing::Test {
protected:
    // Must stay the first member: the guards below read its path while they are built, and it is
    // destroyed after them.
    TestSupport::TemporaryFolder m_home;
    TestSupport::ScopedEnvironment m_homeVariable{"HOME", m_home.Path().c_str()};
    TestSupport::ScopedEnvironment m_data{"XDG_DATA_HOME", (m_home / "data").c_str()};
    TestSupport::ScopedEnvironment m_config{"XDG_CONFIG_HOME", (m_home / "config").c_str()};
};

TEST_F(UpdaterApplicationServicesTest, TheUpdatersCursorsByIdentityTheRestFromTheSystem) {
    const RCPtr<RecordedApplication> application = RecordedApplication::Create();
    // Holds the same characters at another address, which shows that the cursor constants are
    // matched by pointer and not by text.
    const std::u16string dropMoveText = kCursorDropMove;
    const struct {
        const char16_t* name;
        // Zero is the expected answer for a known name without a cursor; an unknown name gets the
        // arrow instead.
        uintptr_t cursor;
    } cases[] = {
        {kCursorDropMove, Platform::Shell::kCursorResourceDropMove},
        {kCursorDropCopy, Platform::Shell::kCursorResourceDropCopy},
        {kCursorRotate, 0},
        {kCursorSplitH, 0},
        {kCursorSplitV, 0},
        {kCursorMag, 0},
        {kCursorMagPlus, 0},
        {kCursorMagMinus, 0},
        // The same text in another place is not the constant.
        {dropMoveText.c_str(), Platform::Shell::kCursorArrow},
        {kCursorWait, Platform::Shell::kCursorWait},
        {u"UI_CURSOR_NONE_SUCH", Platform::Shell::kCursorArrow},
    };
    // The message takes the first three characters, so each name in the table needs at least
    // three.
    for (const auto& c : cases)
        EXPECT_EQ(LoadCursorByName(c.name), c.cursor) << std::string(c.name, c.name + 3);
}

TEST_F(UpdaterApplicationServicesTest, SettingsFilesAreOpenedOnceAndAgainAfterAFailedOpen) {
    const RCPtr<RecordedApplication> application = RecordedApplication::Create();
    TestSupport::RecordingIniFileManager& settings = application->settings;
    // One open fails, then opens succeed. The recorder logs the failed one too, so it uses up
    // number 1 and the next try returns 2.
    settings.failOpens = 1;
    EXPECT_EQ(application->GetIniFileHandle(1), 0);
    EXPECT_EQ(application->GetIniFileHandle(1), 2) << "a failed open is tried again";
    // The handle is kept: this call adds no entry to the opens.
    EXPECT_EQ(application->GetIniFileHandle(1), 2);
    EXPECT_EQ(application->GetIniFileHandle(0), 3);
    // Indexes outside 0 and 1 give 0 without an open, so the count below stays at three.
    EXPECT_EQ(application->GetIniFileHandle(2), 0);
    EXPECT_EQ(application->GetIniFileHandle(-1), 0);
    ASSERT_EQ(settings.opens.size(), 3u);
    const std::u16string user = u"/config/Tandrel/Flashwell/UserSettings.ini";
    const std::u16string machine = u"/data/Tandrel/Flashwell/AppSettings.ini";
    // Entry 0 is the failed try for the same file; the loop below still checks its version and
    // product.
    EXPECT_TRUE(settings.opens[1].path.ends_with(user));
    EXPECT_TRUE(settings.opens[2].path.ends_with(machine));
    for (const auto& open : settings.opens) {
        EXPECT_EQ(open.version, u"1_0_0");
        EXPECT_EQ(open.product, u"Flashwell");
    }
}

TEST_F(UpdaterApplicationServicesTest, AFontThatCannotBeReadFailsTheStartUpBeforeTheUpdateProcessor) {
    const RCPtr<RecordedApplication> application =
        RecordedApplication::Create([] { return std::optional<Platform::Graphics::SystemFont>(); });
    EXPECT_EQ(application->RunApplicationStartup(), E_FAIL);
    // No processor may exist yet, which proves that the font is read before it is created.
    EXPECT_FALSE(application->GetUpdateProcessor());
}

// A folder that cannot be made must not become a settings file in the root folder.
TEST_F(UpdaterApplicationServicesTest, WithoutItsFolderNoSettingsFileIsOpened) {
    // A plain file stands where the config folder should be, so no folder can be made beneath it.
    TestSupport::WriteFileText(m_home / "file", "x");
    const TestSupport::ScopedEnvironment config("XDG_CONFIG_HOME", (m_home / "file").c_str());
    const RCPtr<RecordedApplication> application = RecordedApplication::Create();
    EXPECT_EQ(application->GetIniFileHandle(1), 0);
    // Failed opens are recorded as well, so an empty list means that no open was even tried.
    EXPECT_TRUE(application->settings.opens.empty());
}

} // namespace
} // namespace OV::Testing
