/*
 * Fetches the program's folder from the platform as bytes and converts it to the framework's
 * UTF-16 string.
 */
#include "OVFramework/System/ProgramFolder.h"

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/Utilities/Storage/ConvertUTF.h"
#include "Platform/Shell/ProgramPath.h"

namespace OV {

WString GetProgramFolder() {
    const std::string folder = Platform::Shell::ProgramFolder();
    WString converted;
    // A failed conversion is reported with the unconverted folder beside the message, so the error
    // still identifies it.
    if (Failed(ConvertUTF8ToUTF16(converted, folder.c_str(), static_cast<int32_t>(folder.size())))) {
        static constexpr ErrorSite kSite{"OV::GetProgramFolder", "System\\ProgramFolder", 0};
        Raise(ErrorKind::Runtime, {"the program's folder is not named in UTF-8", folder}, kSite);
    }
    return converted;
}

} // namespace OV
