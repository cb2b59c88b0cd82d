#pragma once

#include "OVFramework/Utilities/Storage/StringT.h"

namespace OV {

// Whether a device or port name answers to a requested name: it contains it, letter case ignored. An empty
// request answers to every name.
bool MidiNameMatches(const WString& name, const WString& requested);

} // namespace OV
