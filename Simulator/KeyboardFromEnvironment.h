#pragma once

namespace Simulator {

// Lets the simulated MIDI driver (FLASHWELL_MIDI=simulated) carry a simulated KD25 configured by
// FLASHWELL_SIM_KEYBOARD ("<mode>[:<version>]", normal:1.0.0.5 when unset). Call it before the program's
// first use of Platform::Midi::SystemDriver(); a bad setting throws std::invalid_argument from there.
void InstallKeyboardFromEnvironment();

} // namespace Simulator
