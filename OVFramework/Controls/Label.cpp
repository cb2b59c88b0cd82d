#include "OVFramework/Controls/Label.h"

namespace OV {

OVRESULT LLabel::LayoutParts() {
    SetNotFocusable(true);
    return S_OK;
}

const WString& LLabel::GetToolTipText() const {
    return IsLabelTextTooWide() ? GetText() : LControl::GetToolTipText();
}

bool LLabel::TextNeedsRoom() const {
    // String tables hold blanks for a text with nothing to say.
    return !GetText().Trim().IsEmpty();
}

} // namespace OV
