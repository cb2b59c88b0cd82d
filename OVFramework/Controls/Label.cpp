#include "OVFramework/Controls/Label.h"

namespace OV {

OVRESULT LLabel::LayoutParts() {
    SetNotFocusable(true);
    return S_OK;
}

const WString& LLabel::GetToolTipText() const {
    return IsLabelTextTooWide() ? GetText() : LControl::GetToolTipText();
}

} // namespace OV
