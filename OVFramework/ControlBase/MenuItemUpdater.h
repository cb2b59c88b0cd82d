#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

class LControl;

// What a menu shows of one item; its owner control may change it before the menu shows it.
struct LMenuItemInfo {
    bool enabled = false;
    bool checked = false;
    WString text;
};

// Lets a menu ask its owner control for the state of the menu's items without holding the control: the
// control counts the updater's reference as its own internal one and drops it when it goes.
class LMenuItemUpdater : public virtual LRefCountedObject {
public:
    explicit LMenuItemUpdater(const RCPtr<LControl>& control);

    // Null once the control has gone.
    const RCPtr<LControl>& GetControl() const { return m_control; }
    // Called by the control as it lets go of its internal references.
    void DropControl();

protected:
    ~LMenuItemUpdater() override;

private:
    RCPtr<LControl> m_control;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMenuItemUpdater);
