#pragma once

#include "Platform/Window/WindowSystem.h"

namespace Platform::Window {

// The process's one current cursor, as Windows keeps it: a different cursor is shown over the window at once
// and becomes the current one. Answers the cursor that was current before.
Shell::CursorHandle SetCurrentCursor(WindowSystem& system, WindowId window, Shell::CursorHandle cursor);
Shell::CursorHandle GetCurrentCursor();

} // namespace Platform::Window
