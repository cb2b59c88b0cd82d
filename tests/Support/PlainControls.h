#pragma once

#include "OVFramework/ControlBase/ControlFactory.h"

#include "fuzz/TestControl.h"

namespace TestSupport {

// The program's control classes, each made as a plain TestControl: the skins build their trees without the
// classes' own behaviour.
inline void RegisterPlainControlClasses(OV::LControlFactory& factory) {
    for (const char16_t* name : {u"Framework.Panel", u"Framework.Label", u"Framework.Button",
                                 u"Framework.ProgressBar", u"FirmwareUpdater.MainControl"})
        factory.RegisterControlCreateFunction(name, &OV::TestControl::Create);
}

// The control of the name in the tree, depth first; null for none.
inline OV::LControl* FindControl(OV::LControl& control, const char16_t* name) {
    if (control.GetName() == name)
        return &control;
    for (uint32_t index = 0; index < control.GetChildren().GetCount(); ++index) {
        if (OV::LControl* found =
                FindControl(*control.GetChildren().GetAt(index, OV::LControl::kInsertionOrder), name))
            return found;
    }
    return nullptr;
}

// Every control of the tree shows its first look, as the control classes do when they start.
inline void SelectFirstLooks(OV::LControl& control) {
    if (control.GetLookCount() > 0)
        control.SelectLook(0);
    for (uint32_t index = 0; index < control.GetChildren().GetCount(); ++index)
        SelectFirstLooks(*control.GetChildren().GetAt(index, OV::LControl::kInsertionOrder));
}

} // namespace TestSupport
