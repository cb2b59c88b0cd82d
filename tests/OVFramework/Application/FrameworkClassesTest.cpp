#include "tests/OVFramework/Application/TestApp.h"
#include "tests/Support/ControlClassNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <span>
#include <stdexcept>
#include <string>

namespace OV::Testing {
namespace {

// The framework's control classes in registration order.
const std::span<const char16_t* const> kFrameworkClassNames(TestSupport::kControlClassNames,
                                                            TestSupport::kFrameworkClassCount);

// The classes whose controls are built; each control that lands joins the table.
const std::set<std::u16string> kBuilt{u"Framework.Button",
                                      u"Framework.ScrollBar",
                                      u"Framework.ScrollChannel",
                                      u"Framework.ComboSlider.DropDownPanel",
                                      u"Framework.Label",
                                      u"Framework.Panel",
                                      u"Framework.ProgressBar",
                                      u"Framework.TextBox",
                                      u"Framework.NumericUpDown",
                                      u"Framework.OverlayButton",
                                      u"Framework.ListBox",
                                      u"Framework.listboxNoScroll",
                                      u"Framework.ListBoxItem",
                                      u"Framework.ToolTip",
                                      u"Framework.Slider",
                                      u"Framework.Knob",
                                      u"Framework.CheckedListBox",
                                      u"Framework.CheckedListBoxItem",
                                      u"Framework.ListBoxWithIcons",
                                      u"Framework.TabControl",
                                      u"Framework.StatusBar",
                                      u"Framework.listbox2ColumnSortable",
                                      u"Framework.ComboBox",
                                      u"Framework.ComboTextBox",
                                      u"Framework.FileDropper",
                                      u"Framework.SplitterH",
                                      u"Framework.SplitterV",
                                      u"Framework.LevelMeter",
                                      u"Framework.PopupMenu",
                                      u"Framework.MenuItem",
                                      u"Framework.ComboMenu",
                                      u"Framework.MainMenu"};

// The classes whose controls are not built yet.
const std::set<std::u16string> kNotBuiltYet = [] {
    std::set<std::u16string> names(kFrameworkClassNames.begin(), kFrameworkClassNames.end());
    for (const std::u16string& name : kBuilt)
        names.erase(name);
    return names;
}();

TEST(FrameworkClassesTest, RegisteredClassesKeepTheirOrderAndLinesAndResolveTheOthersDoNot) {
    const RCPtr<TestApp> app = TestApp::Create(FactoryWithSkins({}));
    ASSERT_EQ(app->RunApplicationStartup(), S_OK);
    const LControlFactory& factory = *app->GetControlFactory();

    auto next = kFrameworkClassNames.begin();
    int previousLine = 92;
    for (const LFrameworkApp::FrameworkClass& row : LFrameworkApp::GetFrameworkClasses()) {
        const std::u16string name(row.name);
        next = std::find_if(next, kFrameworkClassNames.end(), [&](const char16_t* n) { return name == n; });
        ASSERT_NE(next, kFrameworkClassNames.end()) << "out of order or unknown";
        ++next;
        EXPECT_GT(row.line, previousLine);
        EXPECT_LE(row.line, 130);
        previousLine = row.line;
        EXPECT_FALSE(kNotBuiltYet.contains(name)) << "registered, so no longer waiting";
        ControlCreateFunction creator = nullptr;
        EXPECT_EQ(factory.GetControlCreateFunction(row.name, creator), S_OK);
        EXPECT_EQ(creator, row.creator);
    }
    EXPECT_EQ(LFrameworkApp::GetFrameworkClasses().size() + kNotBuiltYet.size(), kFrameworkClassNames.size());
    for (const std::u16string& name : kNotBuiltYet) {
        ControlCreateFunction creator = nullptr;
        EXPECT_THROW(factory.GetControlCreateFunction(name.c_str(), creator), std::runtime_error);
    }
}

} // namespace
} // namespace OV::Testing
