#pragma once

#include <string_view>

namespace OV {

// The one sink of the program's diagnostic lines, below every library that writes them. Lines go to standard
// error until the debug output starts and puts its own writer here, which sends them where its streams go.
using DebugLineWriter = void (*)(std::string_view text);

// Writes one line to the debugger output, for errors that have nobody to go to; the writer gets the line with
// its newline in one piece.
void WriteDebugLine(std::string_view line);

// Inside a catch block: writes "<context>: <the exception's text>" as one line of debugger output.
void ReportCaughtException(std::string_view context);

// Writes the text to standard error, whole, as one piece where the system allows.
void WriteToStandardError(std::string_view text);

// Replaces the writer of the lines; null restores standard error.
void SetDebugLineWriter(DebugLineWriter writer);

} // namespace OV
