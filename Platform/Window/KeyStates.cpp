/*
 * Keeps one down flag per virtual key in a process-wide table without a lock; a change's toggle is
 * not stored.
 */
#include "Platform/Window/KeyStates.h"

#include <array>

namespace Platform::Window {

namespace {

std::array<bool, 256>& Table() {
    static std::array<bool, 256> down{};
    return down;
}

} // namespace

void WriteKeyStates(const std::vector<KeyChange>& changes) {
    for (const KeyChange& change : changes)
        Table()[change.virtualKey] = change.down;
}

bool IsKeyDown(uint8_t virtualKey) {
    return Table()[virtualKey];
}

} // namespace Platform::Window
