/*
 * Gives the one fixed name the program goes by.
 */
#include "OVFramework/Application/ApplicationName.h"

namespace OV {

WString GetApplicationName() {
    return WString(u"Korvell_DEVICE_FAMILY_NAME_String_FirmwareUpdater");
}

} // namespace OV
