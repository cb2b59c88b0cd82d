/*
 * Gives one array two faces: the one inherited from ConstRCPtrArray and a writable IArray. It has
 * no storage of its own; counting, resizing and removal go to the inherited array, and ItemStorage
 * exposes the same slots to the writable face. The using declarations bring together overloads
 * that would otherwise be hidden here or ambiguous between the two bases.
 */
#pragma once

#include "OVFramework/Utilities/Storage/ConstRCPtrArray.h"

namespace OV {

// A reference array that also hands its items out as writable pointers. Both faces see the same slots;
// used through this class, the shared operations take the writable face.
template <class T, uint32_t Grow, uint32_t Keep>
class RCPtrArray : public IArray<RCPtr<T>>, public ConstRCPtrArray<T, Grow, Keep> {
    using ConstFace = ConstRCPtrArray<T, Grow, Keep>;
    using Face = IArray<RCPtr<T>>;

public:
    explicit RCPtrArray(uint32_t initialCount = 0, uint32_t reserveCount = 0)
        : ConstFace(initialCount, reserveCount) {}

    // The qualified call is needed in these forwarders: an unqualified one would dispatch back to
    // this override and recurse without end.
    uint32_t GetCount() const override { return ConstFace::GetCount(); }
    int32_t SetCount(uint32_t count) override { return ConstFace::SetCount(count); }
    int32_t InsertItems(uint32_t index, uint32_t count) override {
        return ConstFace::InsertItems(index, count);
    }
    int32_t RemoveItems(uint32_t index, uint32_t count) override {
        return ConstFace::RemoveItems(index, count);
    }

    int32_t InsertItem(uint32_t index, const RCPtr<T>& item) override { return this->StoreNew(index, item); }
    int32_t RemoveItem(uint32_t index, RCPtr<T>& out) override {
        // The raiser is passed along so that a bad index is reported under this class's name.
        return this->MoveOut(index, out, &RaiseRemoveItemOutOfRange);
    }
    int32_t RemoveLast(RCPtr<T>& out) override { return ConstFace::RemoveLast(out); }

    using ConstFace::Add;
    using ConstFace::Append;
    using ConstFace::Assign;
    using ConstFace::InsertItem;
    using ConstFace::RemoveItem;
    using ConstFace::RemoveLast;
    using Face::Add;
    using Face::Append;
    using Face::Assign;
    using Face::Begin;
    using Face::Clear;
    using Face::Deref;
    using Face::End;
    using Face::Find;
    using Face::GetData;
    using Face::GetEnd;
    using Face::GetFirst;
    using Face::GetItem;
    using Face::GetMaxCount;
    using Face::Step;
    using Face::Swap;
    using Face::Walk;

protected:
    // Hands out the slots themselves, not a copy, so a pointer written through the result replaces
    // the item for both faces.
    RCPtr<T>* ItemStorage() const override { return this->Slots(); }

private:
    [[noreturn]] static void RaiseRemoveItemOutOfRange() {
        ConstFace::RaiseOutOfRange("OV::RCPtrArray", "utilities\\Storage/RCPtrArray", 175);
    }
};

} // namespace OV
