#pragma once

#include <cstdint>

namespace Platform::Shell {

// The state of the 256 virtual keys (mouse buttons included) as of the input event being dispatched: the
// window's input code writes it before each event's dispatch, so a reader sees the keys of that event, never
// a live query. Nothing is down until then. UI thread only.
struct KeyState {
    bool down = false;
    bool toggled = false;
};

KeyState GetKeyState(int32_t virtualKey);
// Keys outside 0-255 are ignored.
void SetKeyState(int32_t virtualKey, KeyState state);

} // namespace Platform::Shell
