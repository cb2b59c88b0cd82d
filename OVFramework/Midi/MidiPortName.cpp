/*
 * Compares lowercased copies of both names; a find at position 0 counts.
 */
#include "OVFramework/Midi/MidiPortName.h"

namespace OV {

bool MidiNameMatches(const WString& name, const WString& requested) {
    return name.ToLower().Find(requested.ToLower()) >= 0;
}

} // namespace OV
