#pragma once

#include "Platform/Midi/DeviceHost.h"
#include "Platform/Midi/Driver.h"

#include <memory>
#include <string>

namespace Platform::Midi {

// The system's MIDI devices through the ALSA sequencer: every port of another client that can be read
// from is an input, every port that can be written to is an output, named by the port's name. Without a
// sequencer there are no devices.
std::unique_ptr<Driver> CreateAlsaDriver();

// Presents simulated devices as ports of a sequencer client of that name, so that programs on the real
// sequencer can find, read and write them. Null without a sequencer.
std::unique_ptr<DeviceHost> CreateAlsaDeviceHost(const std::string& clientName);

} // namespace Platform::Midi
