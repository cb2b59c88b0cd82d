#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// The folder that holds the running program, without a trailing separator. Raises when the folder's name is
// not UTF-8.
WString GetProgramFolder();

} // namespace OV
