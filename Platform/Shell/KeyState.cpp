/*
 * Keeps one process-wide table of key states, without a lock: SetKeyState overwrites a slot and
 * GetKeyState returns a copy of it.
 */
#include "Platform/Shell/KeyState.h"

#include <array>
#include <cstddef>

namespace Platform::Shell {

namespace {

std::array<KeyState, 256>& Keys() {
    static std::array<KeyState, 256> keys{};
    return keys;
}

} // namespace

KeyState GetKeyState(int32_t virtualKey) {
    // A key outside the table reads as up and untoggled.
    if (virtualKey < 0 || virtualKey > 255)
        return {};
    return Keys()[static_cast<size_t>(virtualKey)];
}

void SetKeyState(int32_t virtualKey, KeyState state) {
    if (virtualKey >= 0 && virtualKey <= 255)
        Keys()[static_cast<size_t>(virtualKey)] = state;
}

} // namespace Platform::Shell
