#pragma once

#include "Platform/Midi/DeviceHost.h"
#include "Simulator/PowerCycleSignal.h"
#include "Simulator/SimulatedKeyboard.h"

#include <string_view>

namespace Simulator {

// The simulated keyboard of a program run: made from FLASHWELL_SIM_KEYBOARD's text, power-cycled by
// SIGUSR1, and when it goes (at the program's exit) it writes its record as one line to standard error.
class RunKeyboard {
public:
    RunKeyboard(Platform::Midi::DeviceHost& host, std::string_view setting);
    ~RunKeyboard();
    RunKeyboard(const RunKeyboard&) = delete;
    RunKeyboard& operator=(const RunKeyboard&) = delete;

    SimulatedKeyboard& Keyboard() { return m_keyboard; }

private:
    SimulatedKeyboard m_keyboard;
    PowerCycleSignal m_signal; // goes first
};

// Lets the simulated MIDI driver (FLASHWELL_MIDI=simulated) carry the run's keyboard, configured by
// FLASHWELL_SIM_KEYBOARD ("normal" when unset; KeyboardSettings::Parse gives the grammar). Call it before
// the program's first use of Platform::Midi::SystemDriver(); a bad setting throws std::invalid_argument from
// there. SIGUSR1 is handled only once the simulated driver is chosen.
void InstallKeyboardFromEnvironment();

// The run's keyboard once the simulated driver carries it, otherwise nullptr.
SimulatedKeyboard* KeyboardOfThisRun();

} // namespace Simulator
