#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/Result.h"

namespace OV {

class LMenuDescriptor;

// What a control asks of the popup menu it made from the skin's "contextMenu": the popup shows a copy of the
// menu and reports the chosen command to the control.
class IPopupMenu {
public:
    // E_INVALIDARG for no menu.
    virtual OVRESULT SetMenu(const RCPtr<LMenuDescriptor>& menu) = 0;
    // Shows the popup at the pointer, inside the root window.
    virtual OVRESULT ShowAtCursor() = 0;

protected:
    ~IPopupMenu() = default;
};

} // namespace OV
