#pragma once

#include "OVFramework/ObjectBase/Result.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace OV {

// The reading side of every indexed container: a count and a walk from item to item.
template <class T>
class IIterable {
public:
    // A position is an item, the place just past the last item, or null for an empty container.
    struct Iterator {
        const IIterable* container = nullptr;
        const T* position = nullptr;
    };

    virtual uint32_t GetCount() const = 0;
    virtual Iterator Begin() const = 0;
    virtual Iterator End() const = 0;
    virtual const T* Deref(const T* position) const = 0;
    // Moves by n items, kept between the first item and the end.
    virtual const T* Step(const T* position, int32_t n) const = 0;

    // The index of the first item equal to value (whole items compared), or -1.
    int32_t Find(const T& value) const {
        int32_t found = -1;
        Walk([&](uint32_t index, const T& item) {
            if (item == value)
                found = static_cast<int32_t>(index);
            return found < 0;
        });
        return found;
    }

    // Hands each item in order to visit(index, item) while visit answers true.
    template <class Visit>
    void Walk(Visit visit) const {
        Iterator iterator = Begin();
        const uint32_t count = GetCount();
        for (uint32_t index = 0; index < count; ++index) {
            const T* current = iterator.position;
            iterator.position = iterator.container->Step(current, 1);
            if (!visit(index, *iterator.container->Deref(current)))
                return;
        }
    }

protected:
    ~IIterable() = default;
};

// The common interface of the system's arrays. Results are counts (or, where said, indices) when zero
// or positive and result codes when negative.
template <class T>
class IArray : public IIterable<T> {
public:
    using typename IIterable<T>::Iterator;

    virtual ~IArray() = default;

    virtual uint32_t GetMaxCount() const { return 0x7FFFFFFF; }

    Iterator Begin() const override { return {this, GetFirst()}; }
    Iterator End() const override { return {this, GetEnd()}; }
    const T* Deref(const T* position) const override { return position; }

    T* GetItem(uint32_t index) { return ItemAt(index); }
    const T* GetItem(uint32_t index) const { return ItemAt(index); }

    const T* Step(const T* position, int32_t n) const override {
        const T* first = GetFirst();
        if (!first)
            return nullptr;
        const int64_t target = (position - first) + int64_t{n};
        return first + std::clamp<int64_t>(target, 0, this->GetCount());
    }

    virtual const T* GetFirst() const { return this->GetCount() == 0 ? nullptr : GetData(); }
    virtual const T* GetEnd() const { return this->GetCount() == 0 ? nullptr : GetData() + this->GetCount(); }

    virtual int32_t SetCount(uint32_t count) = 0;
    virtual int32_t InsertItems(uint32_t index, uint32_t count) = 0;
    virtual int32_t RemoveItems(uint32_t index, uint32_t count) = 0;

    virtual OVRESULT Clear() { return SetCount(0) == 0 ? S_OK : E_FAIL; }

    virtual int32_t InsertItem(uint32_t index, const T& item) {
        T copy = item; // the item may live in this array and move
        const int32_t result = InsertItems(index, 1);
        if (result >= 0)
            *GetItem(index) = std::move(copy);
        return result;
    }

    // The index is tested before the item is read; out is left alone on failure.
    virtual int32_t RemoveItem(uint32_t index, T& out) {
        if (index >= this->GetCount())
            return E_INVALIDARG;
        out = *GetItem(index);
        return RemoveItems(index, 1);
    }

    virtual int32_t Append(const IIterable<T>& collection) {
        const uint32_t old = this->GetCount();
        const uint32_t added = collection.GetCount();
        if (added == 0)
            return static_cast<int32_t>(old);
        const int64_t wanted = int64_t{old} + added;
        if (wanted > GetMaxCount() || SetCount(static_cast<uint32_t>(wanted)) != wanted)
            return E_FAIL;
        // Walks after growing, so that appending an array to itself reads valid items.
        collection.Walk([&](uint32_t index, const T& item) {
            *GetItem(old + index) = item;
            return index + 1 < added;
        });
        return static_cast<int32_t>(wanted);
    }

    virtual int32_t Add(const T& item) { return InsertItem(this->GetCount(), item); }
    virtual int32_t RemoveLast(T& out) { return RemoveItem(this->GetCount() - 1, out); }

    // Assigning an array to itself keeps its items.
    virtual int32_t Assign(const IIterable<T>& collection) {
        if (&collection == this)
            return static_cast<int32_t>(this->GetCount());
        SetCount(0);
        return Append(collection);
    }

    virtual OVRESULT Swap(uint32_t a, uint32_t b) {
        if (a >= this->GetCount() || b >= this->GetCount())
            return E_INVALIDARG;
        std::swap(*GetItem(a), *GetItem(b));
        return S_OK;
    }

    T* GetData() { return ItemStorage(); }
    const T* GetData() const { return ItemStorage(); }

protected:
    // The first item's storage, shared by the read-only and the writable faces.
    virtual T* ItemStorage() const = 0;
    // Unchecked unless a container says otherwise.
    virtual T* ItemAt(uint32_t index) const { return ItemStorage() + index; }
};

} // namespace OV
