#pragma once

#include "Platform/Window/WindowSystem.h"

#include <cstdint>

namespace Platform::Window {

// The process's one current cursor, as Windows keeps it: a different cursor is shown over the window at once
// and becomes the current one. Answers the cursor that was current before.
uintptr_t SetCurrentCursor(WindowSystem& system, WindowId window, uintptr_t cursor);
uintptr_t GetCurrentCursor();

} // namespace Platform::Window
