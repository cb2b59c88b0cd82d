#pragma once

#include "OVFramework/Controls/CheckedListBoxItem.h"

namespace OV {

// The item control of a popup menu ("Framework.MenuItem"): a checked list box item whose "checkBox" shows the
// item's check mark and whose "hotKeyLabel" shows its key.
class LMenuListBoxItem : public LCheckedListBoxItem {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LMenuListBoxItem>(out, parent, descriptor);
    }

    LMenuListBoxItem(const RCPtr<LControl>& parent, const WString& name)
        : LCheckedListBoxItem(parent, name) {}

    // The popup chooses the check box's look itself, so the item's look always counts as shown.
    bool SelectItemLook(int32_t lookIndex, bool exclusive) override;

protected:
    ~LMenuListBoxItem() override = default;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMenuListBoxItem);
