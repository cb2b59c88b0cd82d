#include "Platform/Midi/Alsa/AlsaDevices.h"

#include "Platform/Midi/Alsa/AlsaDeviceHost.h"
#include "Platform/Midi/Alsa/AlsaDriver.h"

namespace Platform::Midi {

std::unique_ptr<Driver> CreateAlsaDriver() {
    return std::make_unique<AlsaDriver>();
}

std::unique_ptr<DeviceHost> CreateAlsaDeviceHost(const std::string& clientName) {
    auto host = std::make_unique<AlsaDeviceHost>(clientName);
    if (!host->IsOpen())
        return nullptr;
    return host;
}

} // namespace Platform::Midi
