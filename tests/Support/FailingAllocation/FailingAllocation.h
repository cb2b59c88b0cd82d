#pragma once

#include <cstdint>

namespace TestSupport {

// While it lives, the n-th allocation through operator new on the thread that made it fails with
// std::bad_alloc (1: the next one); every other allocation is served. The program's operator new is
// replaced for this, so a test sees what running out of memory at exactly that point does.
class FailingAllocation {
public:
    explicit FailingAllocation(uint32_t n);
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    ~FailingAllocation();

    // True once the chosen allocation was refused.
    bool HasFailed() const;
};

} // namespace TestSupport
