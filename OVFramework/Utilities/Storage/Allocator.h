#pragma once

#include <cstddef>

namespace OV {

// Where every container of the system takes its memory from.
class IAllocator {
public:
    virtual void* Allocate(size_t size) = 0;
    virtual void* AllocateZeroed(size_t count, size_t size) = 0;
    // Keeps the first min(old, new) bytes; a null block allocates, size 0 releases and gives null.
    virtual void* Reallocate(void* block, size_t size) = 0;
    virtual void Free(void* block) = 0;

protected:
    ~IAllocator() = default;
};

// The C runtime heap.
class SystemAllocator final : public IAllocator {
public:
    void* Allocate(size_t size) override;
    void* AllocateZeroed(size_t count, size_t size) override;
    void* Reallocate(void* block, size_t size) override;
    void Free(void* block) override;
};

// The one process-wide system allocator, made on first use.
IAllocator* GetSystemAllocator();

using AllocatorGetter = IAllocator* (*)();

} // namespace OV
