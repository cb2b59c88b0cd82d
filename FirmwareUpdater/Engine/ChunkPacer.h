#pragma once

#include <chrono>

// Keeps chunks at least the keyboard's gap apart, counted from the last StartGap (the end of one send, or
// the moment a reply of the keyboard came) to the start of the next, and no more than that: the thread's
// timer slack is taken down while the pacer lives, and the last stretch of each wait is spent awake, since a
// sleeping thread wakes late (and one that yields, on a busy machine, runs again late).
class ChunkPacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit ChunkPacer(Clock::duration gap);
    ~ChunkPacer();
    ChunkPacer(const ChunkPacer&) = delete;
    ChunkPacer& operator=(const ChunkPacer&) = delete;

    // Returns once the gap has passed since the last StartGap (at once before the first).
    void WaitForGap();
    void StartGap() { m_earliest = Clock::now() + m_gap; }

private:
    const Clock::duration m_gap;
    Clock::time_point m_earliest{};
    int m_previousSlack;
};
