#include "tests/Support/ScopedEnvironment.h"
#include "tests/Support/ScriptedProcess.h"
#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace OV::Testing {
namespace {

std::string Text(const RCPtr<LStringTable>& table, const char16_t* key) {
    WString text;
    return table && table->GetString(key, text) ? text.ToUTF8().GetBuffer() : "(none)";
}

// The process over the documents this program carries, whose string tables hold a key in German, French
// and English. Its application ends quietly at start-up; what the application started with is kept.
class LanguageProcess final : public MFCFrameworkAppCore {
public:
    LanguageProcess() : MFCFrameworkAppCore(UTF8String("/opt/flashwell/flashwell")) {}

    uint32_t language = 0;
    std::string greeting;
    std::string copy;

private:
    RCPtr<LApplicationBase> CreateApplication(const RCPtr<LControlFactory>& factory,
                                              const UTF8String&) override {
        const RCPtr<ScriptedApp> app = ScriptedApp::Create(factory, factory->GetFrameworkStringTable());
        app->startupResult = static_cast<OVRESULT>(0x8000A020u);
        return RCPtr<LApplicationBase>(app);
    }
    int QuietExitCode(LApplicationBase& application) override {
        language = application.GetLanguageID();
        greeting = Text(application.GetApplicationStringTable(), u"GREETING");
        copy = Text(application.GetFrameworkStringTable(), u"EDIT_COPY");
        return 7;
    }
    int FailedRunExitCode(LApplicationBase*) override { return 9; }
    int DisplayLostExitCode(LApplicationBase&) override { return 11; }
};

// The language passed to the start-up is the application's and picks the string tables' texts; -1 takes
// the user's. A language the documents lack falls back through its primary language to English.
TEST(LanguageTest, TheLanguagePassedToTheStartUpIsTheApplicationsAndPicksItsTexts) {
    TestSupport::TemporaryFolder runtime;
    TestSupport::ScopedEnvironment folder("XDG_RUNTIME_DIR", runtime.Path().c_str());
    TestSupport::ScopedEnvironment all("LC_ALL", nullptr);
    TestSupport::ScopedEnvironment messages("LC_MESSAGES", nullptr);
    TestSupport::ScopedEnvironment user("LANG", "fr_FR.UTF-8");
    const struct {
        int32_t passed;
        uint32_t language;
        const char* greeting;
        const char* copy;
    } cases[] = {
        {0x0407, 0x0407, "Hallo", "Kopieren"},
        {0x0409, 0x0409, "Hello", "Copy"},
        {0x0411, 0x0411, "Hello", "Copy"},
        {-1, 0x040C, "Bonjour", "Copier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passed);
        LanguageProcess process;
        EXPECT_EQ(process.StartupCore(c.passed), 7);
        EXPECT_EQ(process.language, c.language);
        EXPECT_EQ(process.greeting, c.greeting);
        EXPECT_EQ(process.copy, c.copy);
    }
}

} // namespace
} // namespace OV::Testing
