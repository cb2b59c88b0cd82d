#include "Simulator/KeyboardFromEnvironment.h"

#include "Platform/Midi/SystemDriver.h"
#include "Simulator/SimulatedKeyboard.h"

#include <cstdlib>

namespace Simulator {

void InstallKeyboardFromEnvironment() {
    Platform::Midi::SetSimulatedDriverSetup([](Platform::Midi::SimulatedDriver& driver) {
        const char* setting = std::getenv("FLASHWELL_SIM_KEYBOARD");
        static SimulatedKeyboard keyboard(driver,
                                          KeyboardSettings::Parse(setting && *setting ? setting : "normal"));
    });
}

} // namespace Simulator
