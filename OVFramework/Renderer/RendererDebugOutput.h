#pragma once

#include <string_view>

namespace OV {

// One line for the developer, on the debugger output (standard error).
void WriteRendererDebugLine(std::string_view line);

} // namespace OV
