#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace OV {

// The system object behind the events: signalled or not, cleared by the one wait it releases
// (auto-reset) or only by Reset (manual reset). A wait may cover several events at once.
class SystemEvent {
public:
    explicit SystemEvent(bool autoReset) : m_autoReset(autoReset) {}
    SystemEvent(const SystemEvent&) = delete;
    SystemEvent& operator=(const SystemEvent&) = delete;

    void Set();
    void Reset();

    // Waits until one of the events is signalled and consumes that event's signal. When several are,
    // the lowest index wins and the others keep theirs. Answers the index, or nothing when the time ran
    // out or the set is empty (kept apart from the index, so a large set cannot mistake one for the other).
    // Allocates nothing, so running out of memory cannot break a wait.
    static std::optional<uint32_t> WaitAny(std::span<SystemEvent* const> events, uint32_t milliseconds);

private:
    const bool m_autoReset;
    bool m_signalled = false;
};

} // namespace OV
