#pragma once

#include "Platform/Shell/KeyState.h"

#include <cstdint>

namespace Platform::Window {

inline bool IsKeyDown(uint8_t virtualKey) {
    return Shell::GetKeyState(virtualKey).down;
}

// The key states are the process's: a test leaves no key down for the next.
inline void ReleaseAllKeys() {
    for (int32_t key = 0; key < 256; ++key)
        Shell::SetKeyState(key, {});
}

} // namespace Platform::Window
