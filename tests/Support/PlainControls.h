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

} // namespace TestSupport
