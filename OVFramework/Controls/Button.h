#pragma once

#include "OVFramework/ControlBase/Control.h"

namespace OV {

// The push button of the control set ("Framework.Button"), which also serves as check box, radio button and
// auto-repeat button, and as the step buttons and thumb of the scroll bar. Its owners switch on what the skin
// does not set: auto repeat (the scroll bar's step buttons) and the pressed look kept while held off the
// button (the scroll bar's thumb). Looks, clicks, repeats and the simulated click follow with the button's
// own behaviour; until then the control base's stands.
class LButton : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LButton>(out, parent, descriptor);
    }

    LButton(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    // While held, the button sends "NID_BUTTON_AUTOREPEAT" at the press and then repeatedly.
    void SetAutoRepeat(bool autoRepeat) { m_autoRepeat = autoRepeat; }
    bool IsAutoRepeat() const { return m_autoRepeat; }
    // While held, the pressed look stays even with the pointer off the button.
    void SetKeepPressedLook(bool keepPressedLook) { m_keepPressedLook = keepPressedLook; }
    bool KeepsPressedLook() const { return m_keepPressedLook; }

protected:
    ~LButton() override = default;

private:
    bool m_autoRepeat = false;
    bool m_keepPressedLook = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LButton);
