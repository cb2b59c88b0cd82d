#pragma once

#include "Platform/Window/KeyTracker.h"

#include <vector>

namespace Platform::Window {

// Writes the key changes of the message about to be dispatched to the application's key-state table.
void WriteKeyStates(const std::vector<KeyChange>& changes);
bool IsKeyDown(uint8_t virtualKey);

} // namespace Platform::Window
