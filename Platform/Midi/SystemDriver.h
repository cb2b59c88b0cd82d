#pragma once

#include "Platform/Midi/Driver.h"

namespace Platform::Midi {

class SimulatedDriver;

// The driver of this run, chosen once by FLASHWELL_MIDI: "alsa" (the default) or "simulated".
// Another value throws std::invalid_argument naming it.
Driver& SystemDriver();

// Runs once on the simulated driver when it is chosen, before anybody uses it; a program that offers the
// simulated driver installs the devices it simulates through this (before the first SystemDriver()).
void SetSimulatedDriverSetup(void (*setup)(SimulatedDriver& driver));

} // namespace Platform::Midi
