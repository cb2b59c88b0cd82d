#include "Simulator/KeyboardFromEnvironment.h"

#include "Platform/Midi/SystemDriver.h"
#include "Simulator/SimulatedKeyboard.h"

#include <cstdlib>

namespace Simulator {

void installKeyboardFromEnvironment() {
    Platform::Midi::setSimulatedDriverSetup([](Platform::Midi::SimulatedDriver& driver) {
        const char* setting = std::getenv("FLASHWELL_SIM_KEYBOARD");
        static SimulatedKeyboard keyboard(driver,
                                          KeyboardSettings::parse(setting && *setting ? setting : "normal"));
    });
}

} // namespace Simulator
