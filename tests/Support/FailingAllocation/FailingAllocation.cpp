/*
 * Replaces the program's operator new and delete with malloc and free, and lets a per-thread
 * countdown set by the guard object make one allocation throw.
 */
#include "tests/Support/FailingAllocation/FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace TestSupport {
namespace {

// Allocations left on this thread before the one that fails; 0 when none is to fail.
thread_local uint32_t t_countdown = 0;
thread_local bool t_failed = false;

} // namespace

FailingAllocation::FailingAllocation(uint32_t n) {
    t_countdown = n;
    t_failed = false;
}

FailingAllocation::~FailingAllocation() {
    t_countdown = 0;
}

bool FailingAllocation::HasFailed() const {
    return t_failed;
}

} // namespace TestSupport

void* operator new(std::size_t size) {
    using namespace TestSupport;
    // With 2, the first call leaves 1 and is served, the second reaches 0 and throws; at 0 the
    // countdown stays put.
    if (t_countdown != 0 && --t_countdown == 0) {
        t_failed = true;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
