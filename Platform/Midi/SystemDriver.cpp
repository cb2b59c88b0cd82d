/*
 * Picks the MIDI driver from an environment variable on first use and hands out the same object
 * from then on.
 */
#include "Platform/Midi/SystemDriver.h"

#include "Platform/Midi/Alsa/AlsaDevices.h"
#include "Platform/Midi/SimulatedDriver.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Platform::Midi {

namespace {

void (*simulatedSetup)(SimulatedDriver&) = nullptr;

Driver& ChooseDriver() {
    const char* choice = std::getenv("FLASHWELL_MIDI");
    // An unset variable and an empty one both mean the default.
    std::string name = choice && *choice ? choice : "alsa";
    if (name == "alsa") {
        static const std::unique_ptr<Driver> alsa = CreateAlsaDriver();
        return *alsa;
    }
    if (name == "simulated") {
        static SimulatedDriver simulated;
        if (simulatedSetup)
            simulatedSetup(simulated);
        return simulated;
    }
    throw std::invalid_argument("FLASHWELL_MIDI is \"" + name + "\"; it must be \"alsa\" or \"simulated\"");
}

} // namespace

void SetSimulatedDriverSetup(void (*setup)(SimulatedDriver& driver)) {
    simulatedSetup = setup;
}

Driver& SystemDriver() {
    // Initialised once even when threads race here; if ChooseDriver throws, the next call chooses
    // again.
    static Driver& driver = ChooseDriver();
    return driver;
}

} // namespace Platform::Midi
