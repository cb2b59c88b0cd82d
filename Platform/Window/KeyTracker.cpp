/*
 * Reduces button and key messages to the press or release of one virtual key, which goes through
 * Press for the toggle rule and Set for storing and reporting. Shift, Ctrl and Alt update their
 * side first and the generic key after it, because the generic state is worked out from both
 * sides. Change lists are appended to and not cleared here.
 */
#include "Platform/Window/KeyTracker.h"

#include "Platform/Window/KeyTranslation.h"
#include "Platform/Window/VirtualKeys.h"

namespace Platform::Window {

namespace {

bool IsButton(uint8_t virtualKey) {
    return virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON;
}

} // namespace

// Nothing is told when both flags already match, so a repeated press adds no change.
void KeyTracker::Set(uint8_t virtualKey, bool down, bool toggled, std::vector<KeyChange>& changes) {
    State& state = m_keys[virtualKey];
    if (state.down == down && state.toggled == toggled)
        return;
    state = {down, toggled};
    changes.push_back({virtualKey, down, toggled});
}

// The toggle flips only on the way from up to down: from up and off, a press gives down and on, a
// repeat changes nothing, and a release gives up and on.
void KeyTracker::Press(uint8_t virtualKey, bool down, std::vector<KeyChange>& changes) {
    const State state = m_keys[virtualKey];
    Set(virtualKey, down, down && !state.down ? !state.toggled : state.toggled, changes);
}

void KeyTracker::Apply(const Message& message, std::vector<KeyChange>& changes) {
    switch (message.id) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        Press(VK_LBUTTON, message.id != WM_LBUTTONUP, changes);
        return;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        Press(VK_RBUTTON, message.id != WM_RBUTTONUP, changes);
        return;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        Press(VK_MBUTTON, message.id != WM_MBUTTONUP, changes);
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        break;
    default:
        return;
    }
    const uint8_t virtualKey = static_cast<uint8_t>(message.wParam);
    if (virtualKey == 0)
        return;
    const bool down = message.id == WM_KEYDOWN || message.id == WM_SYSKEYDOWN;
    const uint32_t data = static_cast<uint32_t>(message.lParam);
    const bool extended = (data >> 24) & 1;
    uint8_t left = 0;
    uint8_t right = 0;
    bool isRight = extended;
    if (virtualKey == VK_SHIFT) {
        left = VK_LSHIFT;
        right = VK_RSHIFT;
        isRight = ((data >> 16) & 0xFF) == kRightShiftScanCode;
    } else if (virtualKey == VK_CONTROL) {
        left = VK_LCONTROL;
        right = VK_RCONTROL;
    } else if (virtualKey == VK_MENU) {
        left = VK_LMENU;
        right = VK_RMENU;
    }
    if (left == 0) {
        Press(virtualKey, down, changes);
        return;
    }
    Press(isRight ? right : left, down, changes);
    // With both Shifts held, releasing one leaves the generic key down, since the other side still
    // holds it.
    const bool either = m_keys[left].down || m_keys[right].down;
    const State generic = m_keys[virtualKey];
    Set(virtualKey, either, down && !generic.down ? !generic.toggled : generic.toggled, changes);
}

void KeyTracker::SetToggled(uint8_t virtualKey, bool toggled, std::vector<KeyChange>& changes) {
    Set(virtualKey, m_keys[virtualKey].down, toggled, changes);
}

// Apply also flips toggles on the way, so its changes are thrown away and the toggles come back
// from the snapshot. Comparing with the snapshot afterwards means that a key held before and after
// is not told.
void KeyTracker::Replace(const std::vector<Message>& pressed, std::vector<KeyChange>& changes) {
    const std::array<State, 256> before = m_keys;
    for (size_t key = 0; key < m_keys.size(); ++key)
        if (!IsButton(static_cast<uint8_t>(key)))
            m_keys[key].down = false;
    std::vector<KeyChange> ignored;
    for (const Message& message : pressed)
        Apply(message, ignored);
    for (size_t key = 0; key < m_keys.size(); ++key) {
        m_keys[key].toggled = before[key].toggled;
        if (m_keys[key].down != before[key].down)
            changes.push_back({static_cast<uint8_t>(key), m_keys[key].down, m_keys[key].toggled});
    }
}

} // namespace Platform::Window
