/*
 * Starts an application on a factory given no skins, then walks the framework's class table beside
 * the expected names, checking each row's name, line number and registered create function.
 */
#include "tests/Support/ControlClassNames.h"
#include "tests/Support/TestApp.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace OV::Testing {
namespace {

// The framework's control classes in registration order.
const std::span<const char16_t* const> kFrameworkClassNames(TestSupport::kControlClassNames,
                                                            TestSupport::kFrameworkClassCount);

TEST(FrameworkClassesTest, EveryClassResolvesInOrderAtItsLine) {
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}));
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    const LControlFactory& factory = *app->GetControlFactory();

    const auto& classes = LFrameworkApp::GetFrameworkClasses();
    // A mismatch ends the test here, because the loop uses one index for both lists and could read
    // past the expected names.
    ASSERT_EQ(classes.size(), kFrameworkClassNames.size());
    // One below the lowest line accepted: a first row at 93 passes, and a second 93 would fail the
    // strict comparison.
    int previousLine = 92;
    for (size_t index = 0; index < classes.size(); ++index) {
        const LFrameworkApp::FrameworkClass& row = classes[index];
        EXPECT_EQ(std::u16string(row.name), kFrameworkClassNames[index]);
        EXPECT_GT(row.line, previousLine);
        EXPECT_LE(row.line, 130);
        previousLine = row.line;
        ControlCreateFunction creator = nullptr;
        EXPECT_EQ(factory.GetControlCreateFunction(row.name, creator), S_OK);
        EXPECT_EQ(creator, row.creator);
    }
    // The loop only keeps the lines rising within 93 to 130, gaps allowed; these two checks pin
    // the ends.
    EXPECT_EQ(classes.front().line, 93);
    EXPECT_EQ(classes.back().line, 130);
}

} // namespace
} // namespace OV::Testing
