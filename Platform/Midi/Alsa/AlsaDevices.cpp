/*
 * Makes the ALSA driver, handing callers only the general Driver interface.
 */
#include "Platform/Midi/Alsa/AlsaDevices.h"

#include "Platform/Midi/Alsa/AlsaDriver.h"

namespace Platform::Midi {

std::unique_ptr<Driver> CreateAlsaDriver() {
    return std::make_unique<AlsaDriver>();
}

} // namespace Platform::Midi
