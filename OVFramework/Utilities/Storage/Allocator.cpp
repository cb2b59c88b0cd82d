#include "OVFramework/Utilities/Storage/Allocator.h"

#include <cstdlib>

namespace OV {

void* SystemAllocator::Allocate(size_t size) {
    return std::malloc(size);
}

void* SystemAllocator::AllocateZeroed(size_t count, size_t size) {
    return std::calloc(count, size);
}

void* SystemAllocator::Reallocate(void* block, size_t size) {
    // realloc with size 0 is not portable; releasing is what callers mean by it.
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

void SystemAllocator::Free(void* block) {
    std::free(block);
}

IAllocator* GetSystemAllocator() {
    static SystemAllocator allocator;
    return &allocator;
}

} // namespace OV
