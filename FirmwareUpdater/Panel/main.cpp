#include "FirmwareUpdater/Panel/Application.h"
#include "Platform/Shell/ProgramPath.h"
#include "Simulator/KeyboardFromEnvironment.h"

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // A closed standard error makes a line unwritable, not the run's end: the exit code still tells.
    std::signal(SIGPIPE, SIG_IGN);
    // Only a run on the simulated MIDI driver (FLASHWELL_MIDI=simulated) meets this keyboard.
    Simulator::InstallKeyboardFromEnvironment();
    std::vector<std::string> elements(argv, argv + argc);
    if (const std::string program = Platform::Shell::ProgramPath(); !elements.empty() && !program.empty())
        elements.front() = program;
    return LApplication::RunProgram(OV::UTF8String(Platform::Shell::JoinCommandLine(elements).c_str()));
}
