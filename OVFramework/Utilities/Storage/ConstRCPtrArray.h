#pragma once

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/TypeName.h"
#include "OVFramework/Utilities/Storage/BufferT.h"
#include "OVFramework/Utilities/Storage/IArray.h"
#include "OVFramework/Utilities/Storage/Relocatable.h"

#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace OV {

// A list of shared objects that holds exactly one reference for every item that is not null.
// Removing an item hands the array's reference to the caller instead of releasing it. The storage
// grows in steps of Grow items and shrinks once more than max(Keep, Grow - 1) items are spare.
template <class T, uint32_t Grow, uint32_t Keep>
class ConstRCPtrArray : public IArray<ConstRCPtr<T>> {
protected:
    // Slots are kept as the writable pointer so that both faces of RCPtrArray can hand out their
    // addresses. Slots move through the storage as bytes.
    using Slot = RCPtr<T>;
    static_assert(kIsRelocatable<Slot>);
    static_assert(sizeof(Slot) == sizeof(T*) && sizeof(Slot) == sizeof(ConstRCPtr<T>));

public:
    // Starts with initialCount null items; a reservation beyond the keep limit is given back at once.
    explicit ConstRCPtrArray(uint32_t initialCount = 0, uint32_t reserveCount = 0)
        : m_buffer(ItemBytes<Slot>(initialCount), ItemBytes<Slot>(reserveCount), false) {
        std::uninitialized_value_construct_n(Slots(), initialCount);
    }
    ConstRCPtrArray(const ConstRCPtrArray&) = delete;
    ConstRCPtrArray& operator=(const ConstRCPtrArray&) = delete;
    // Releases every item, the first one first.
    ~ConstRCPtrArray() override { ConstRCPtrArray::SetCount(0); }

    uint32_t GetCount() const override { return m_buffer.GetLength() / sizeof(Slot); }

    // The number of items the storage holds room for.
    uint32_t GetCapacity() const { return m_buffer.GetAllocatedSize() / sizeof(Slot); }

    // A smaller count releases the dropped items, the lowest index first; new items are null.
    int32_t SetCount(uint32_t count) override {
        const uint32_t old = GetCount();
        if (count < old)
            return ConstRCPtrArray::RemoveItems(count, old - count);
        if (count > old) {
            Resize(count);
            std::uninitialized_value_construct_n(Slots() + old, count - old);
        }
        return static_cast<int32_t>(count);
    }

    // Opens count null items before index.
    int32_t InsertItems(uint32_t index, uint32_t count) override {
        const uint32_t old = GetCount();
        if (count == 0)
            return static_cast<int32_t>(old);
        if (index > old || uint64_t{old} + count > this->GetMaxCount())
            return E_INVALIDARG;
        if (index == old)
            return ConstRCPtrArray::SetCount(old + count);
        Resize(old + count);
        Slot* slots = Slots();
        std::memmove(static_cast<void*>(slots + index + count), slots + index, (old - index) * sizeof(Slot));
        std::uninitialized_value_construct_n(slots + index, count);
        return static_cast<int32_t>(old + count);
    }

    // Releases the items from index on, one after the other, the lowest first. The whole range is
    // checked before anything changes, so a range past the end raises with the array untouched.
    int32_t RemoveItems(uint32_t index, uint32_t count) override {
        if (count != 0 && uint64_t{index} + count > GetCount())
            RaiseRemoveItemOutOfRange();
        Slot removed;
        for (uint32_t step = 0; step < count; ++step)
            ConstRCPtrArray::RemoveItem(index, removed);
        const uint32_t remaining = GetCount();
        removed = nullptr;
        return static_cast<int32_t>(remaining);
    }

    // Answers the index; the array takes a reference of its own on the item.
    int32_t InsertItem(uint32_t index, const ConstRCPtr<T>& item) override { return StoreNew(index, item); }

    // Hands the item's reference to out (releasing what out held) and closes the gap.
    int32_t RemoveItem(uint32_t index, ConstRCPtr<T>& out) override {
        return MoveOut(index, out, &RaiseRemoveItemOutOfRange);
    }

    // Out is emptied first, also when there is nothing to remove (E_FAIL).
    int32_t RemoveLast(ConstRCPtr<T>& out) override {
        if (IsOwnSlot(out))
            return E_INVALIDARG;
        out = nullptr;
        const uint32_t count = GetCount();
        if (count == 0)
            return E_FAIL;
        std::swap(out, static_cast<ConstRCPtr<T>&>(Slots()[count - 1]));
        return ConstRCPtrArray::SetCount(count - 1);
    }

protected:
    ConstRCPtr<T>* ItemStorage() const override { return Slots(); }

    Slot* Slots() const { return static_cast<Slot*>(m_buffer.GetData()); }

    int32_t StoreNew(uint32_t index, const ConstRCPtr<T>& item) {
        ConstRCPtr<T> copy = item; // the item may be one of this array's own slots, which move
        const int32_t result = ConstRCPtrArray::InsertItems(index, 1);
        if (result < 0)
            return result;
        static_cast<ConstRCPtr<T>&>(Slots()[index]) = std::move(copy);
        return static_cast<int32_t>(index);
    }

    // The array is consistent before out lets go of its old object, whose release may reach back here.
    int32_t MoveOut(uint32_t index, ConstRCPtr<T>& out, void (*raiseOutOfRange)()) {
        const uint32_t old = GetCount();
        if (index >= old)
            raiseOutOfRange();
        if (IsOwnSlot(out))
            return E_INVALIDARG;
        Slot* slots = Slots();
        Slot taken = std::move(slots[index]);
        slots[index].~Slot();
        std::memmove(static_cast<void*>(slots + index), slots + index + 1, (old - index - 1) * sizeof(Slot));
        new (slots + old - 1) Slot();
        Resize(old - 1);
        out = std::move(taken);
        return static_cast<int32_t>(old - 1);
    }

    // One of the array's own slots cannot receive an item: the slots move while it is taken out.
    bool IsOwnSlot(const ConstRCPtr<T>& out) const {
        const auto* address = reinterpret_cast<const unsigned char*>(&out);
        const auto* first = reinterpret_cast<const unsigned char*>(Slots());
        return first && std::less_equal<>()(first, address) &&
               std::less<>()(address, first + GetCount() * sizeof(Slot));
    }

    // "OV::<array class><T,Grow,Keep>::RemoveItem" raised as out of range.
    [[noreturn]] static void RaiseOutOfRange(std::string_view arrayClass, std::string_view source, int line) {
        const std::string method =
            TemplateTypeName(arrayClass, {TypeName<T>::Get(), std::to_string(Grow), std::to_string(Keep)}) +
            "::RemoveItem";
        Raise(ErrorKind::OutOfRange, {}, {method, source, line});
    }

private:
    [[noreturn]] static void RaiseRemoveItemOutOfRange() {
        RaiseOutOfRange("OV::ConstRCPtrArray", "utilities\\Storage/ConstRCPtrArray", 216);
    }

    void Resize(uint32_t count) { m_buffer.SetLength(ItemBytes<Slot>(count)); }

    BufferT<Grow * sizeof(Slot), Keep * sizeof(Slot), 8, T*, &GetSystemAllocator> m_buffer;
};

} // namespace OV
