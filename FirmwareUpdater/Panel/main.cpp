#include "FirmwareUpdater/Engine/StopSignals.h"
#include "FirmwareUpdater/Panel/Application.h"
#include "OVFramework/Application/ApplicationBaseWin.h"
#include "Platform/Shell/ProgramPath.h"
#include "Platform/Shell/Resource.h"
#include "Simulator/KeyboardFromEnvironment.h"

#include "cmake/EmbeddedResourceTable.h"

#include <csignal>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // The one owner of the stop signals, to the end: before anything can fail and open the start-up error
    // box, which a signal ends too.
    StopSignals stops(&LApplication::StopBeforeStartup);
    // The skin, string tables and art that this program carries (each variant of it links its own table).
    Platform::Shell::UseResourceTable(EmbeddedResources());
    // A closed standard error makes a line unwritable, not the run's end: the exit code still tells.
    std::signal(SIGPIPE, SIG_IGN);
    // Only a run on the simulated MIDI driver (FLASHWELL_MIDI=simulated) meets this keyboard.
    Simulator::InstallKeyboardFromEnvironment();
    std::vector<std::string> elements(argv, argv + argc);
    if (const std::string program = Platform::Shell::ProgramPath(); !elements.empty() && !program.empty())
        elements.front() = program;
    // The process's object lives until main returns, not until static destruction, which threads that were
    // given up may outlive. Its -1 reaches the shell as 255.
    OV::MFCFrameworkApp<LApplication> application(
        OV::UTF8String(Platform::Shell::JoinCommandLine(elements).c_str()));
    const int exitCode = application.StartupCore(-1);
    // A second signal ends what is left at once with it, also where no application decided the end (a start
    // that handed its command line over).
    stops.Decide(exitCode);
    return exitCode;
}
