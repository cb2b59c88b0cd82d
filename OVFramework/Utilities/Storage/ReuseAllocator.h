#pragma once

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/ObjectBase/MutexLock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace OV {

// A class-wide pool of fixed-size blocks for small objects that are made and deleted at a high rate.
// A freed block stays with the pool and is the first one handed out again (last in, first out);
// blocks go back to the heap only when the pool is destroyed. Requests of any other size than
// sizeof(T), from a larger derived class, are served by the heap. N is the growth step of the pool's
// lists. A pool built without its lock must be used by one thread at a time.
template <class T, unsigned N>
class ReuseAllocator {
public:
    explicit ReuseAllocator(bool threadSafe) : m_mutex(threadSafe ? std::make_unique<Mutex>() : nullptr) {
        m_blocks.reserve(N);
        m_freeIndices.reserve(N);
    }
    ReuseAllocator(const ReuseAllocator&) = delete;
    ReuseAllocator& operator=(const ReuseAllocator&) = delete;
    // Deletes every block, also those that still hold an object.
    virtual ~ReuseAllocator() {
        for (auto block = m_blocks.rbegin(); block != m_blocks.rend(); ++block)
            std::free(HeaderOf(*block));
    }

    void* Allocate(std::size_t size) {
        if (size != sizeof(T))
            return MakeBlock(size, HeapBlock);
        MutexLock lock(m_mutex.get());
        if (!m_freeIndices.empty()) {
            const uint32_t index = m_freeIndices.back();
            m_freeIndices.pop_back();
            return m_blocks[index];
        }
        ReserveForOneMoreBlock();
        void* storage = MakeBlock(sizeof(T), static_cast<uint32_t>(m_blocks.size()));
        m_blocks.push_back(storage);
        return storage;
    }

    void Free(void* storage) {
        if (!storage)
            return;
        MutexLock lock(m_mutex.get());
        const uint32_t index = IndexOf(storage);
        if (index < m_blocks.size() && m_blocks[index] == storage)
            m_freeIndices.push_back(index); // never grows: it has room for every block
        else
            std::free(HeaderOf(storage));
    }

private:
    // Every block, the pool's and the heap's, starts with a header whose last word is the block's
    // index in the pool, or HeapBlock; the storage behind it is aligned for any object.
    static constexpr std::size_t HeaderSize = alignof(std::max_align_t);
    static constexpr uint32_t HeapBlock = 0xFFFFFFFF;
    static_assert(alignof(T) <= HeaderSize, "pooled objects are aligned as the heap aligns them");

    static void* HeaderOf(void* storage) { return static_cast<unsigned char*>(storage) - HeaderSize; }
    static uint32_t IndexOf(void* storage) {
        return *std::launder(
            reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(storage) - sizeof(uint32_t)));
    }

    static void* MakeBlock(std::size_t size, uint32_t index) {
        if (size > std::numeric_limits<std::size_t>::max() - HeaderSize)
            RaiseBadAllocation();
        auto* header = static_cast<unsigned char*>(std::malloc(HeaderSize + size));
        if (!header)
            RaiseBadAllocation();
        void* storage = header + HeaderSize;
        new (static_cast<unsigned char*>(storage) - sizeof(uint32_t)) uint32_t(index);
        return storage;
    }

    // Grows both lists together before a block is made, so that a failure leaves no empty entry and
    // Free never needs memory.
    void ReserveForOneMoreBlock() {
        if (m_blocks.size() < m_blocks.capacity())
            return;
        const std::size_t capacity = m_blocks.capacity() + std::max<std::size_t>(N, m_blocks.capacity());
        try {
            // The free list first: once the block list has grown, this step is skipped.
            m_freeIndices.reserve(capacity);
            m_blocks.reserve(capacity);
        } catch (const std::bad_alloc&) {
            RaiseBadAllocation();
        }
    }

    std::vector<void*> m_blocks;         // a block's index is its position here and never changes
    std::vector<uint32_t> m_freeIndices; // a stack: the index pushed last is taken first
    std::unique_ptr<Mutex> m_mutex;      // null for a pool built without its lock
};

// Sends a class's allocation to its class-wide pool. The pool is made on first use and never
// destroyed, so that objects released late during the program's exit still find it. A larger class
// derived from T inherits these operators and is served by the heap.
template <class T, unsigned N, bool ThreadSafe>
class ReuseAllocated {
public:
    static void* operator new(std::size_t size) { return Pool().Allocate(size); }
    static void operator delete(void* storage) { Pool().Free(storage); }

    static ReuseAllocator<T, N>& Pool() {
        static auto* pool = new ReuseAllocator<T, N>(ThreadSafe);
        return *pool;
    }
};

} // namespace OV
