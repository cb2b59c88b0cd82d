#include "OVFramework/Controls/PopupMenu.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/System/GlobalHotKeyManager.h"
#include "tests/OVFramework/Controls/MenuSkin.h"
#include "tests/Support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

using MenuSkin::MenuOwner;
using MenuSkin::MenuWindow;
using MenuSkin::Text;

constexpr uint32_t kDown = 0x20280000;
constexpr uint32_t kLeft = 0x20250000;
constexpr uint32_t kRight = 0x20270000;
constexpr uint32_t kEscape = 0x201B0000;
constexpr uint32_t kEnter = 0x200D0000;

TEST(PopupMenuTest, ShowsTheOwnersMenuWithHotKeysStatesAndHeight) {
    MenuWindow window;
    LPopupMenu& popup = window.Open({40, 20});
    ASSERT_TRUE(popup.IsShowing(true));
    ASSERT_EQ(popup.GetItemCount(), 8);
    const char* hotKeys[] = {"", "Ctrl+C", "Ctrl+V", "", "Ctrl+F", "", "", ""};
    for (int32_t index = 0; index < 8; ++index)
        EXPECT_EQ(Text(popup.GetMenu()->GetItem(index)->GetHotKeyText()), hotKeys[index]) << index;
    // The separator and the item the owner disabled are never the caret; the checked one shows its mark.
    EXPECT_FALSE(popup.IsItemSelectable(3));
    EXPECT_FALSE(popup.IsItemSelectable(7));
    EXPECT_TRUE(popup.IsItemChecked(6));
    EXPECT_TRUE(popup.IsItemMarked(5));
    const double nonClient = popup.GetRect().height - popup.GetClientRect(-1).height;
    EXPECT_EQ(popup.GetRect().height - nonClient, 7 * popup.GetItemHeight() + 7);
    EXPECT_EQ(popup.GetItemRect(3).height, 7);
}

TEST(PopupMenuTest, PaintsHoveredCheckedAndSeparatedItemsWithSubmenusBothWays) {
    MenuWindow window;
    LPopupMenu& popup = window.Open({60, 30});
    window.harness.Key(kDown);
    window.harness.Move(window.ItemPoint(popup, 5));
    window.harness.Idle(300);
    LPopupMenu& view = *popup.GetOpenSubPopup();
    window.harness.Move(window.ItemPoint(view, 2));
    window.harness.Idle(300);
    LPopupMenu& more = *view.GetOpenSubPopup();
    window.harness.Move(window.ItemPoint(more, 1));
    window.harness.Paint();
    EXPECT_TRUE(TestSupport::MatchesGolden(*window.harness.Picture(), "popup_menu_open", TestSupport::kTextTolerance));
}

} // namespace
} // namespace OV
