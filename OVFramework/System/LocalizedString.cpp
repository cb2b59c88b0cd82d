#include "OVFramework/System/LocalizedString.h"

#include "OVFramework/System/ApplicationStringTables.h"

#include <stdexcept>

namespace OV {

WString GetLocalizedString(const char16_t* key) {
    WString text;
    if (const RCPtr<LStringTable> table = CurrentApplicationStringTable())
        table->GetString(key, text);
    return text;
}

WString GetErrorCodeText(int32_t code) {
    if (const RCPtr<LStringTable> table = CurrentFrameworkStringTable()) {
        // A table without the text, or a translation with a directive that takes no integer: the built-in
        // text still names the code.
        WString format;
        if (table->GetString(u"EXCEPTION_ID", format)) {
            try {
                return WString::Format(format.GetBuffer(), code);
            } catch (const std::invalid_argument&) {
            }
        }
    }
    return WString::Format(
        u"The application encountered problems during startup and will now close.  (Error code = %d)", code);
}

} // namespace OV
