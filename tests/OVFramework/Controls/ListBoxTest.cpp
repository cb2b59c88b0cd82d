#include "tests/OVFramework/Controls/ListSkin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using ListSkin::ListWindow;
using TestSupport::ControlHarness;

// The test texts are ASCII.
std::string Ascii(const WString& text) {
    std::string out;
    for (const char16_t c : text.GetView())
        out += static_cast<char>(c);
    return out;
}

std::vector<std::string> Texts(const LListBox& list) {
    std::vector<std::string> texts;
    for (int32_t index = 0; index < list.GetItemCount(); ++index)
        texts.push_back(Ascii(list.GetItemText(index)));
    return texts;
}

class ListBoxTest : public ListWindow, public testing::Test {
protected:
    void Fill(LListBox& list, std::initializer_list<const char16_t*> texts) {
        for (const char16_t* text : texts)
            list.AppendItem(LListBox::MakeTextItem(text));
    }

    LListBox& table = List(u"table");
    LListBox& fixed = List(u"fixed");
};

TEST_F(ListBoxTest, AnEmptyTemplateListHasAPoolOfDisabledEmptyControlsCoveringItsClientArea) {
    EXPECT_EQ(table.GetItemCount(), 0);
    EXPECT_EQ(table.GetContentHeight(), 0);
    EXPECT_EQ(table.GetItemHeight(), 20);
    ASSERT_EQ(table.GetItemControlCount(), 5);
    for (int32_t k = 0; k < table.GetItemControlCount(); ++k) {
        const RCPtr<LListBoxItem> item = table.GetItemControl(k);
        EXPECT_FALSE(item->IsEnabled(false));
        EXPECT_TRUE(item->GetText().IsEmpty());
        EXPECT_EQ(item->GetRect().y, 20.0 * k);
        EXPECT_TRUE(item->IsNotFocusableFlagSet());
    }
    EXPECT_EQ(table.FindChildByName(u"templateItem"), RCPtr<LControl>());
}

TEST_F(ListBoxTest, AFixedListTakesItsNumberedChildrenUpToTheFirstGap) {
    EXPECT_EQ(Texts(fixed), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(fixed.GetItemControlCount(), 2);
    EXPECT_TRUE(fixed.GetItemControl(1)->IsEnabled(false));
}

} // namespace
} // namespace OV
