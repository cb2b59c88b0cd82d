#pragma once

#include <string_view>

namespace OV {

// Writes one line to the debugger output (standard error), for errors that have nobody to go to.
void WriteDebugLine(std::string_view line);

// Inside a catch block: writes "<context>: <the exception's text>" as one line of debugger output.
void ReportCaughtException(std::string_view context);

} // namespace OV
