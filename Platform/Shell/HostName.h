#pragma once

#include <string>

namespace Platform::Shell {

// This machine's name, as its windows and network peers know it; empty when the system gives none.
std::string HostName();

} // namespace Platform::Shell
