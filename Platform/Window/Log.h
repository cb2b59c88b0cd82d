#pragma once

#include <functional>
#include <string>

namespace Platform::Window {

// Where the window layer's diagnostic lines go (X errors, a lost display, refused requests): standard error
// until the application sets its own debug output. Set before the first window; the lines come on the UI
// thread.
using LogSink = std::function<void(const std::string& line)>;
void SetLogSink(LogSink sink);
void WriteLogLine(const std::string& line);

} // namespace Platform::Window
