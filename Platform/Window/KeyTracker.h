#pragma once

#include "Platform/Window/Message.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Platform::Window {

// A new state of one virtual key, to be written to the application's key-state table.
struct KeyChange {
    uint8_t virtualKey = 0;
    bool down = false;
    bool toggled = false;

    friend bool operator==(const KeyChange&, const KeyChange&) = default;
};

// Follows the 256 virtual keys (mouse buttons included) through the key and button messages as they are made,
// and tells each message's changes, so that the key-state table can be written just before that message is
// dispatched. Shift, Ctrl and Alt are kept generic and per side (the right Shift by its scan code, the right
// Ctrl and Alt by the extended bit); a press that is not a repeat flips the key's toggle.
class KeyTracker {
public:
    bool IsDown(uint8_t virtualKey) const { return m_keys[virtualKey].down; }
    bool IsToggled(uint8_t virtualKey) const { return m_keys[virtualKey].toggled; }

    // The changes that the key or button message makes; none for other messages.
    void Apply(const Message& message, std::vector<KeyChange>& changes);
    // A lock key's toggle as the server tells it.
    void SetToggled(uint8_t virtualKey, bool toggled, std::vector<KeyChange>& changes);
    // The keys down are those the key-down messages name, and no others; the mouse buttons and the toggles
    // stay. Every key whose state changes is told.
    void Replace(const std::vector<Message>& pressed, std::vector<KeyChange>& changes);

private:
    void Set(uint8_t virtualKey, bool down, bool toggled, std::vector<KeyChange>& changes);
    void Press(uint8_t virtualKey, bool down, std::vector<KeyChange>& changes);

    struct State {
        bool down = false;
        bool toggled = false;
    };
    std::array<State, 256> m_keys{};
};

} // namespace Platform::Window
