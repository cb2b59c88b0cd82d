#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>

namespace OV {

// The text of key in the application's own table; empty when the key or the table is missing.
WString GetLocalizedString(const char16_t* key);

// The localized text for a numeric error code: the framework table's "EXCEPTION_ID" with the code in place of
// its %d, or, without a framework table, without that text or with a text the formatter refuses, the built-in
// start-up text. Never raises: it is called while another error is being reported.
WString GetErrorCodeText(int32_t code);

} // namespace OV
