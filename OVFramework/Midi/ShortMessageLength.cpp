/*
 * Passes the byte to the platform layer, whose answer LMidiComm::Send returns.
 */
#include "OVFramework/Midi/ShortMessageLength.h"

#include "Platform/Midi/ShortMessage.h"

namespace OV {

int GetShortMessageLength(uint8_t firstByte) {
    return Platform::Midi::ShortMessageLength(firstByte);
}

} // namespace OV
