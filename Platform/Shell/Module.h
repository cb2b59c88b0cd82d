#pragma once

#include <string>

namespace Platform::Shell {

// A loaded module as dlopen hands it out. The null handle stands for the running program, as it does for
// the module calls on Windows.
using ModuleHandle = void*;
inline constexpr ModuleHandle kProgramModule = nullptr;

// The module's file path (UTF-8 bytes); empty when it cannot be read or the handle is not one of the
// loader's.
std::string ModuleFileName(ModuleHandle module);

} // namespace Platform::Shell
