#pragma once

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/ObjectBase/MutexLock.h"
#include "OVFramework/ObjectBase/TypeName.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"

#include <string>
#include <utility>

namespace OV {

// A first-in, first-out queue of shared objects on a ring that grows by one slot whenever it is full,
// so that it never refuses an item and keeps the order of the items. The slot behind the newest item
// is always empty, so a ring of S slots holds up to S - 1 items. Any thread may enqueue; every
// operation holds the lock given at construction (none when it is null), which the queue does not own.
template <class T, uint32_t N>
class RCPtrQueue {
public:
    // The size is 0 (the first Enqueue makes two slots) or at least 2: one slot would be empty and full
    // at once.
    RCPtrQueue(Mutex* lock, uint32_t initialSize)
        : m_items(CheckedSize(initialSize), initialSize), m_lock(lock) {}
    RCPtrQueue(const RCPtrQueue&) = delete;
    RCPtrQueue& operator=(const RCPtrQueue&) = delete;

    // Appends a counted copy of the item; answers 0.
    int32_t Enqueue(const ConstRCPtr<T>& item) {
        MutexLock guard(m_lock);
        static_cast<ConstRCPtr<T>&>(*m_items.GetItem(TakeFreeSlot())) = item;
        return 0;
    }

    // Appends the item with the caller's reference, which the queue then holds: no count changes. The item
    // is left as it was when the ring cannot grow. Answers 0.
    int32_t Enqueue(RCPtr<T>&& item) {
        MutexLock guard(m_lock);
        *m_items.GetItem(TakeFreeSlot()) = std::move(item);
        return 0;
    }

    // Removes the oldest item and hands the queue's reference on it to the caller.
    RCPtr<T> Dequeue() {
        MutexLock guard(m_lock);
        RCPtr<T> oldest;
        if (!TryDequeue(oldest))
            Raise(ErrorKind::Runtime, {}, {MethodName("Dequeue"), kSource, 104});
        return oldest;
    }

    // Removes the oldest item into `item` and answers true, or answers false when the queue is empty: a
    // check and a take in one hold of the lock, for callers that share the queue with other takers.
    bool TryDequeue(RCPtr<T>& item) {
        MutexLock guard(m_lock);
        if (CountHeld() == 0)
            return false;
        item = std::move(*m_items.GetItem(m_read));
        m_read = (m_read + 1) % m_items.GetCount();
        return true;
    }

    uint32_t GetCount() const {
        MutexLock guard(m_lock);
        return CountHeld();
    }

    // The number of slots of the ring.
    uint32_t GetRingSize() const {
        MutexLock guard(m_lock);
        return m_items.GetCount();
    }

private:
    static uint32_t CheckedSize(uint32_t size) {
        if (size == 1)
            Raise(ErrorKind::InvalidArgument, {"A ring needs at least two slots"},
                  {MethodName("RCPtrQueue"), kSource, 37});
        return size;
    }

    static constexpr const char* kSource = "utilities\\Storage/RCPtrQueue";

    // "OV::RCPtrQueue<class X,N>::<method>".
    static std::string MethodName(const char* method) {
        return TemplateTypeName("OV::RCPtrQueue", {TypeName<T>::Get(), std::to_string(N)}) + "::" + method;
    }

    // Called with the lock held: the empty slot behind the newest item, growing the ring when it is full.
    uint32_t TakeFreeSlot() {
        if (m_items.GetCount() == 0) {
            m_items.SetCount(2);
            m_write = 0;
            m_read = 0;
        }
        if (CountHeld() == m_items.GetCount() - 1) {
            // An empty slot goes in front of the oldest item; the write index follows when it lies
            // behind the inserted slot, that is when the queued stretch does not wrap.
            const bool writeMoves = m_write > m_read;
            m_items.InsertItem(m_read, RCPtr<T>::Null());
            if (writeMoves)
                ++m_write;
            m_read = (m_read + 1) % m_items.GetCount();
        }
        const uint32_t position = m_write;
        m_write = (m_write + 1) % m_items.GetCount();
        return position;
    }

    // Called with the lock held.
    uint32_t CountHeld() const {
        const uint32_t size = m_items.GetCount();
        return size == 0 ? 0 : (m_write + size - m_read) % size;
    }

    RCPtrArray<T, N, N> m_items;
    uint32_t m_write = 0;
    uint32_t m_read = 0;
    Mutex* m_lock;
};

} // namespace OV
