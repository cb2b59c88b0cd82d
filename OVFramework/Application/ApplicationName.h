#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// "Korvell_DEVICE_FAMILY_NAME_String_FirmwareUpdater": the main window's class, the prefix of the
// single-instance rule's names and the profile section of the window placement.
WString GetApplicationName();

} // namespace OV
