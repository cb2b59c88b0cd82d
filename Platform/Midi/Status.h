#pragma once

#include <iosfwd>

namespace Platform::Midi {

// Result of every device call; anything but Ok leaves the device as it was.
enum class Status {
    Ok,
    BadDeviceIndex,   // no device with that number (any more)
    CapsUnreadable,   // the device is listed but its name cannot be read
    OpenFailed,       // the device refused to open
    StartFailed,      // the input refused to start
    InvalidParameter, // a header without usable memory, or a short message whose bytes are not a message
    NotPrepared,      // the header was not prepared
    StillQueued,      // the header (or a header of this handle) is still owned by the driver
    DeviceGone,       // the device vanished while open
    Closed,           // the handle was closed
    SendFailed,       // the driver could not deliver the message
};

const char* Describe(Status status);
std::ostream& operator<<(std::ostream& stream, Status status);

} // namespace Platform::Midi
