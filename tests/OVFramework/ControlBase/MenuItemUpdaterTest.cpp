/*
 * Checks who keeps whom alive between a control and the updater it hands out. The updater adds one
 * internal reference to the control, which does not keep it alive, so dropping the last outside
 * reference destroys the control even while the updater is held.
 */
#include "ConditionsTestBed.h"

#include "OVFramework/ControlBase/MenuItemUpdater.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

TEST(MenuItemUpdaterTest, TheUpdaterIsMadeOnceAndItsReferenceToTheControlIsInternal) {
    ConditionsTestBed bed;
    const int aliveBefore = ConditionsControl::alive;
    RCPtr<LControl> control = bed.Make(u"lone");
    const int32_t internalBefore = control->GetInternalReferenceCount();
    const RCPtr<LMenuItemUpdater> updater = control->GetMenuItemUpdater();
    ASSERT_TRUE(updater);
    EXPECT_EQ(control->GetMenuItemUpdater(), updater);
    EXPECT_EQ(updater->GetControl(), control);
    EXPECT_EQ(control->GetInternalReferenceCount(), internalBefore + 1);
    LMenuItemInfo information;
    EXPECT_EQ(control->GetMenuItemState(nullptr, 0, u"NID_MENU_FILE_ITEM_1", information), 1);

    control = nullptr;
    EXPECT_EQ(ConditionsControl::alive, aliveBefore) << "the updater does not keep the control";
    // The updater outlives its control here, so its way back must read as null instead of
    // dangling.
    EXPECT_FALSE(updater->GetControl());
}

TEST(MenuItemUpdaterTest, AControlAndItsUpdaterGoTogether) {
    ConditionsTestBed bed;
    const int aliveBefore = ConditionsControl::alive;
    RCPtr<LControl> control = bed.Make(u"lone");
    control->GetMenuItemUpdater();
    control = nullptr;
    EXPECT_EQ(ConditionsControl::alive, aliveBefore); // LeakSanitizer sees to the updater
}

} // namespace
} // namespace OV
