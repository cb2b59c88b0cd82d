/*
 * Turns a Status into a short English phrase, either as a C string or straight into a stream. The
 * phrases are literals, so the pointers stay valid and nobody frees them.
 */
#include "Platform/Midi/Status.h"

#include <ostream>

namespace Platform::Midi {

const char* Describe(Status status) {
    // Without a default label, compilers can warn when a new Status has no phrase.
    switch (status) {
    case Status::Ok:
        return "ok";
    case Status::BadDeviceIndex:
        return "no such MIDI device";
    case Status::CapsUnreadable:
        return "the MIDI device's name cannot be read";
    case Status::OpenFailed:
        return "the MIDI device cannot be opened";
    case Status::StartFailed:
        return "the MIDI input cannot be started";
    case Status::InvalidParameter:
        return "invalid MIDI header or message";
    case Status::NotPrepared:
        return "the MIDI header is not prepared";
    case Status::StillQueued:
        return "the MIDI header is still queued";
    case Status::DeviceGone:
        return "the MIDI device is gone";
    case Status::Closed:
        return "the MIDI handle is closed";
    case Status::SendFailed:
        return "the MIDI message could not be sent";
    }
    // Reached only by a value that is no enumerator, such as one cast from an integer.
    return "unknown MIDI status";
}

std::ostream& operator<<(std::ostream& stream, Status status) {
    return stream << Describe(status);
}

} // namespace Platform::Midi
