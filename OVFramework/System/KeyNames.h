#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>

namespace OV {

// The virtual key of a "VKEY_" name, spelled exactly as the table spells it; 0 for an unknown name.
uint32_t KeyNameToVirtualKey(const WString& name);

// The text a menu shows for a virtual key; empty for a key without one.
WString VirtualKeyToText(uint32_t virtualKey);

} // namespace OV
