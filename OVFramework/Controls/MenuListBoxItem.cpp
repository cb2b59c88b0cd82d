/*
 * Passes the look to the base class and discards its answer.
 */
#include "OVFramework/Controls/MenuListBoxItem.h"

namespace OV {

bool LMenuListBoxItem::SelectItemLook(int32_t lookIndex, bool exclusive) {
    LCheckedListBoxItem::SelectItemLook(lookIndex, exclusive);
    return true;
}

} // namespace OV
