/*
 * Prints one developer line to standard error; the view needs no terminator.
 */
#include "OVFramework/Renderer/RendererDebugOutput.h"

#include <cstdio>

namespace OV {

void WriteRendererDebugLine(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

} // namespace OV
