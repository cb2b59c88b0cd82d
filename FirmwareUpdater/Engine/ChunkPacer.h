#pragma once

#include <chrono>

// Keeps chunks at least the keyboard's gap apart, counted from the end of one send to the start of the
// next, and no more than that: the thread's timer slack is taken down while the pacer lives, and the last
// stretch of each wait is spent awake, since a sleeping thread wakes late.
class ChunkPacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit ChunkPacer(Clock::duration gap);
    ~ChunkPacer();
    ChunkPacer(const ChunkPacer&) = delete;
    ChunkPacer& operator=(const ChunkPacer&) = delete;

    // Returns once the gap has passed since the last SendEnded (at once before the first).
    void WaitForGap();
    void SendEnded() { m_earliest = Clock::now() + m_gap; }

private:
    const Clock::duration m_gap;
    Clock::time_point m_earliest{};
    int m_previousSlack;
};
