#include "Launcher/Common/CBootwell.h"
#include "Launcher/Platform/PosixLauncherPlatform.h"
#include "Launcher/Platform/WindowsCommandLine.h"

#include "cmake/EmbeddedResourceTable.h"

#include <string>
#include <utility>
#include <vector>

int main(int argc, char** argv) {
    // The arguments only, rebuilt as Windows hands them to the program: the program's path would be read as
    // options for its '/'.
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);

    // Compiled-in configuration, never changed at run time; this build terminates and uninstalls nothing.
    std::vector<std::string> processesToTerminate;
    std::vector<std::string> productCodesToUninstall;

    Launcher::PosixLauncherPlatform platform(EmbeddedResources());
    Launcher::CBootwell bootwell(platform, Launcher::JoinArguments(arguments),
                                 std::move(processesToTerminate), std::move(productCodesToUninstall));
    bootwell.InitInstance();
    return bootwell.ExitCode();
}
