/*
 * Checks an array of reference-counted pointers through its two faces, the IArray of ConstRCPtr
 * and the list's own RCPtr methods, which work on the same slots. The probes log their number when
 * they are deleted and expose their reference count, so a test sees both what the slots hold and
 * who owns it. Numbers turns an array into plain integers, and ExpectExactCounts works out from
 * those how many references each probe should have. A test that watches deletions through the
 * fixture calls DropOwnReferences first, because until then the fixture's own reference keeps each
 * probe alive.
 */
#include "OVFramework/Utilities/Storage/RCPtrArray.h"
#include "OVFramework/Utilities/Storage/LRCPtrArray.h"
#include "tests/OVFramework/Utilities/Storage/Probe.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV {
namespace {

using ConstFace = IArray<ConstRCPtr<LProbe>>;
using List = RCPtrArray<LProbe, 1, 0>;

// The tests compare the whole message, so the class name with its template arguments, the path and
// the line number are all fixed here as literal text.
const std::string kConstFaceText = "Out of Range : OV::ConstRCPtrArray<class OV::LProbe,1,0>::RemoveItem : "
                                   "utilities\\Storage/ConstRCPtrArray : "
                                   "Line 216";
const std::string kRCPtrFaceText = "Out of Range : OV::RCPtrArray<class OV::LProbe,1,0>::RemoveItem : "
                                   "utilities\\Storage/RCPtrArray : Line 175";

// Gives each test five probes, an empty list and a second name for that list through its const
// face.
class RCPtrArrayTest : public ::testing::Test {
protected:
    // The probe at index n also has the number n, so the integers passed to Fill serve as indices
    // and come back unchanged from Numbers.
    RCPtrArrayTest() {
        for (int number = 0; number < 5; ++number)
            probes.emplace_back(new LProbe(number, &deletions));
    }

    void Fill(ConstFace& target, std::initializer_list<int> numbers) {
        for (int number : numbers)
            target.Add(probes[number]);
    }

    // The numbers of the items in order, -1 for a null item.
    static std::vector<int> Numbers(const ConstFace& source) {
        std::vector<int> numbers;
        // The callback returns true for each item so that the walk carries on to the last slot.
        source.Walk([&](uint32_t, const ConstRCPtr<LProbe>& item) {
            numbers.push_back(item ? item->number : -1);
            return true;
        });
        return numbers;
    }

    // Every probe holds the test's own reference and one for each slot or other pointer that holds it.
    void ExpectExactCounts(std::initializer_list<const ConstFace*> arrays,
                           std::initializer_list<const ConstRCPtr<LProbe>*> others = {}) {
        for (const RCPtr<LProbe>& probe : probes) {
            // Entries are null once DropOwnReferences has run, and there is then no count to read
            // through them.
            if (!probe)
                continue;
            int expected = 1;
            // Each slot adds one, so duplicates count separately: a probe held by two slots of one
            // array is expected at 1 + 2 = 3.
            for (const ConstFace* held : arrays)
                for (int number : Numbers(*held))
                    expected += number == probe->number;
            for (const ConstRCPtr<LProbe>* other : others)
                expected += other->Get() == probe.Get();
            EXPECT_EQ(probe->GetReferenceCount(), expected) << "probe " << probe->number;
        }
    }

    // Leaves the arrays as the only holders of the probes; the log starts with the probes deleted later.
    void DropOwnReferences() {
        for (RCPtr<LProbe>& probe : probes)
            probe = nullptr;
        // Probes that no array holds are deleted by the loop above and log themselves, so the log
        // is emptied after it and not before.
        deletions.clear();
    }

    // Declared before the probes and the list, and so destroyed after them: probes that are still
    // alive at the end of a test write into this log while they go.
    std::vector<int> deletions;
    std::vector<RCPtr<LProbe>> probes;
    List list;
    // Refers to the same object as list. Calls through it use the ConstRCPtr signatures, calls on
    // list the RCPtr ones.
    ConstFace& array = list;
};

TEST_F(RCPtrArrayTest, SetCountOpensNullItemsAndReleasesTheDroppedOnesLowestFirst) {
    Fill(array, {0, 1, 2, 3, 4});
    DropOwnReferences();
    EXPECT_EQ(array.SetCount(2), 2);
    // Slots 2 to 4 held the last references, so shrinking from 5 to 2 deletes these probes at
    // once, in index order.
    EXPECT_EQ(deletions, (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(array.SetCount(4), 4);
    EXPECT_EQ(Numbers(array), (std::vector<int>{0, 1, -1, -1}));
    EXPECT_EQ(array.SetCount(4), 4);
    // Shrinking and growing again must not add references to the items that stay: the slot is the
    // one holder left.
    EXPECT_EQ(array.GetItem(0)->Get()->GetReferenceCount(), 1);
}

TEST_F(RCPtrArrayTest, InsertItemsOpensNullItemsOnlyWithinTheArray) {
    struct Case {
        uint32_t index;
        uint32_t count;
        int32_t result;
        std::vector<int> numbers;
    };
    // The array has three items. Index 3 equals the count and opens slots at the end, index 4
    // would leave a gap and is refused, and a count of 0 changes nothing. A successful call
    // answers the new count, such as 3 + 2 = 5.
    const Case cases[] = {
        {3, 2, 5, {0, 1, 2, -1, -1}}, {4, 1, E_INVALIDARG, {0, 1, 2}}, {1, 0, 3, {0, 1, 2}},
        {1, 2, 5, {0, -1, -1, 1, 2}}, {0, 1, 4, {-1, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        List fresh;
        Fill(fresh, {0, 1, 2});
        EXPECT_EQ(fresh.InsertItems(c.index, c.count), c.result) << c.index << "," << c.count;
        EXPECT_EQ(Numbers(fresh), c.numbers) << c.index << "," << c.count;
        // Items behind the opened slots move up, as 1 and 2 do for index 1, and the move must
        // neither gain nor lose a reference.
        ExpectExactCounts({&fresh});
    }
}

TEST_F(RCPtrArrayTest, InsertItemTakesOneReferenceAndRemoveItemHandsItOver) {
    // InsertItem and Add answer the index of the new item, while RemoveItem below answers the
    // count that is left.
    EXPECT_EQ(array.InsertItem(0, probes[0]), 0);
    EXPECT_EQ(array.InsertItem(0, probes[1]), 0);
    EXPECT_EQ(array.Add(probes[2]), 2);
    // With three items, index 3 would still be accepted as an append; 4 is the first one refused.
    EXPECT_EQ(array.InsertItem(4, probes[3]), E_INVALIDARG);
    EXPECT_EQ(Numbers(array), (std::vector<int>{1, 0, 2}));
    ExpectExactCounts({&array});

    ConstRCPtr<LProbe> out;
    EXPECT_EQ(array.RemoveItem(0, out), 2);
    EXPECT_EQ(out.Get(), probes[1].Get());
    EXPECT_EQ(probes[1]->GetReferenceCount(), 2); // the test's and out's

    EXPECT_EQ(array.RemoveItem(1, out), 1); // out lets go of probe 1
    EXPECT_EQ(out.Get(), probes[2].Get());
    EXPECT_EQ(probes[1]->GetReferenceCount(), 1);
    EXPECT_EQ(probes[2]->GetReferenceCount(), 2);
    EXPECT_EQ(Numbers(array), (std::vector<int>{0}));
    ExpectExactCounts({&array}, {&out});
}

TEST_F(RCPtrArrayTest, RemoveItemPastTheEndRaisesTheTextOfItsFaceAndChangesNothing) {
    struct Case {
        const char* what;
        std::function<void(List&, RCPtr<LProbe>&)> call;
        std::string text;
    };
    // The arrays hold two items, so index 2 is one past the end and the range (1, 2) would end at
    // 3. In 32 bits 1 + 0xFFFFFFFF wraps to 0, so a check of the plain sum against the count would
    // let that range through. Both RemoveItems cases expect the const face's text although they
    // are called on the list.
    const Case cases[] = {
        {"const face", [](List& l, RCPtr<LProbe>& out) { static_cast<ConstFace&>(l).RemoveItem(2, out); },
         kConstFaceText},
        {"RCPtr face", [](List& l, RCPtr<LProbe>& out) { l.RemoveItem(2, out); }, kRCPtrFaceText},
        {"RemoveItems", [](List& l, RCPtr<LProbe>&) { l.RemoveItems(1, 2); }, kConstFaceText},
        {"RemoveItems wrapping", [](List& l, RCPtr<LProbe>&) { l.RemoveItems(1, 0xFFFFFFFF); },
         kConstFaceText},
    };
    for (const Case& c : cases) {
        List fresh;
        Fill(fresh, {0, 1});
        // Starts with a probe in it, so that a call which clears or overwrites out before it
        // raises is noticed.
        RCPtr<LProbe> out = probes[4];
        try {
            c.call(fresh, out);
            ADD_FAILURE() << c.what << " did not raise";
        } catch (const Exception<std::out_of_range>& error) {
            EXPECT_EQ(error.what(), c.text) << c.what;
        }
        EXPECT_EQ(Numbers(fresh), (std::vector<int>{0, 1})) << c.what;
        EXPECT_EQ(out.Get(), probes[4].Get()) << c.what;
        ExpectExactCounts({&fresh}, {&out});
    }
}

TEST_F(RCPtrArrayTest, TheTextNamesTheInstance) {
    RCPtrArray<LProbe, 16, 16> steps;
    ConstRCPtr<LProbe> out;
    try {
        // The qualified name reaches the base's method, which takes a ConstRCPtr; unqualified
        // lookup would stop at the RemoveItem of RCPtrArray.
        steps.ConstRCPtrArray::RemoveItem(0, out);
        ADD_FAILURE() << "did not raise";
    } catch (const Exception<std::out_of_range>& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Out of Range : OV::ConstRCPtrArray<class OV::LProbe,16,16>::RemoveItem : "
                  "utilities\\Storage/ConstRCPtrArray : Line 216");
    }
}

TEST_F(RCPtrArrayTest, RemoveItemsReleasesTheRangeLowestFirst) {
    Fill(array, {0, 1, 2, 3});
    DropOwnReferences();
    EXPECT_EQ(array.RemoveItems(1, 2), 2);
    EXPECT_EQ(deletions, (std::vector<int>{1, 2}));
    // An empty range is accepted even when its index lies past the end, and the unchanged count
    // comes back.
    EXPECT_EQ(array.RemoveItems(7, 0), 2);
    EXPECT_EQ(array.GetCount(), 2u);
}

TEST_F(RCPtrArrayTest, RemoveLastEmptiesOutFirstAndHandsTheLastItemOver) {
    ConstRCPtr<LProbe> out = probes[3];
    // Unlike a RemoveItem that raises, a failed RemoveLast still releases what out held, so probe
    // 3 is back to the fixture's reference.
    EXPECT_EQ(array.RemoveLast(out), E_FAIL);
    EXPECT_FALSE(out);
    EXPECT_EQ(probes[3]->GetReferenceCount(), 1);

    Fill(array, {0, 1});
    RCPtr<LProbe> writable;
    EXPECT_EQ(list.RemoveLast(writable), 1);
    EXPECT_EQ(writable.Get(), probes[1].Get());
    ExpectExactCounts({&array}, {&writable});
}

// The out argument refers to a slot of the array that is being changed. The cases put that slot
// behind the removed item, before it, and before the last one; each is refused with a result code,
// not an exception, and leaves items and counts alone.
TEST_F(RCPtrArrayTest, AnItemCannotBeTakenOutIntoOneOfTheArraysOwnSlots) {
    Fill(array, {0, 1, 2});
    EXPECT_EQ(list.RemoveItem(0, *list.GetItem(2)), E_INVALIDARG);
    EXPECT_EQ(array.RemoveItem(1, *array.GetItem(0)), E_INVALIDARG);
    EXPECT_EQ(list.RemoveLast(*list.GetItem(1)), E_INVALIDARG);
    EXPECT_EQ(Numbers(array), (std::vector<int>{0, 1, 2}));
    ExpectExactCounts({&array});
}

TEST_F(RCPtrArrayTest, SwapExchangesItemsWithinTheArrayOnBothFaces) {
    Fill(array, {0, 1, 2});
    EXPECT_EQ(array.Swap(0, 2), S_OK);
    EXPECT_EQ(Numbers(array), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(list.Swap(0, 1), S_OK);
    EXPECT_EQ(Numbers(array), (std::vector<int>{1, 2, 0}));
    // Index 3 is one past the end and is refused in either position. The pair 9, 9 shows that
    // equal indices are checked too, and not passed as a swap with nothing to do.
    for (auto [a, b] : {std::pair{0u, 3u}, std::pair{3u, 0u}, std::pair{9u, 9u}}) {
        EXPECT_EQ(array.Swap(a, b), E_INVALIDARG);
        EXPECT_EQ(list.Swap(a, b), E_INVALIDARG);
    }
    EXPECT_EQ(Numbers(array), (std::vector<int>{1, 2, 0}));
    ExpectExactCounts({&array});
}

TEST_F(RCPtrArrayTest, BothFacesSeeTheSameSlots) {
    Fill(array, {0, 1});
    // The two faces give pointers to different types, so the addresses are compared as plain void
    // pointers.
    EXPECT_EQ(static_cast<const void*>(list.GetItem(1)), static_cast<const void*>(array.GetItem(1)));
    EXPECT_EQ(static_cast<const void*>(list.GetData()), static_cast<const void*>(array.GetData()));
    *list.GetItem(1) = probes[2];
    *array.GetItem(0) = probes[2];
    // A write through either face shows in the other. Probe 2 now sits in both slots and is
    // expected at three references, while probes 0 and 1 are back to one.
    EXPECT_EQ(Numbers(array), (std::vector<int>{2, 2}));
    ExpectExactCounts({&array});
}

TEST_F(RCPtrArrayTest, AppendAndAssignStoreCountedCopies) {
    List source;
    Fill(source, {0, 1});
    Fill(array, {2});
    EXPECT_EQ(array.Append(source), 3);
    EXPECT_EQ(Numbers(array), (std::vector<int>{2, 0, 1}));
    ExpectExactCounts({&array, &source});
    // The source has both faces, and the cast picks the Assign that takes the RCPtr one. The old
    // items are replaced, so probe 2 loses the array's reference.
    EXPECT_EQ(list.Assign(static_cast<const IArray<RCPtr<LProbe>>&>(source)), 2);
    EXPECT_EQ(Numbers(array), (std::vector<int>{0, 1}));
    ExpectExactCounts({&array, &source});
    EXPECT_EQ(array.Clear(), S_OK);
    ExpectExactCounts({&array, &source});
}

TEST_F(RCPtrArrayTest, DestructionReleasesEveryItemOnceFirstToLast) {
    {
        List doomed;
        Fill(doomed, {0, 1, 2, 0});
        DropOwnReferences();
    }
    // Probe 0 sits in the first and the last slot. Releasing slot 0 leaves it one reference, then
    // 1 and 2 are deleted, and slot 3 deletes 0. Release from the back would log 2, 1, 0.
    EXPECT_EQ(deletions, (std::vector<int>{1, 2, 0}));
}

// With the arguments 1 and 0 the capacity equals the count, down to no storage at all. With 16 and
// 16 it goes in steps of 16: 40 items take 48 slots, 20 take 32, and 10 take 16.
TEST(RCPtrArrayStorageTest, CapacityFollowsTheGrowAndKeepSteps) {
    RCPtrArray<LProbe, 1, 0> exact;
    exact.SetCount(3);
    EXPECT_EQ(exact.GetCapacity(), 3u);
    exact.SetCount(0);
    EXPECT_EQ(exact.GetCapacity(), 0u);
    EXPECT_EQ(exact.GetData(), nullptr);

    RCPtrArray<LProbe, 16, 16> steps;
    while (steps.GetCount() < 40)
        steps.Add(RCPtr<LProbe>::Null());
    EXPECT_EQ(steps.GetCapacity(), 48u);
    steps.SetCount(20);
    EXPECT_EQ(steps.GetCapacity(), 32u);
    steps.SetCount(10);
    EXPECT_EQ(steps.GetCapacity(), 16u);

    const RCPtrArray<LProbe, 256, 256> ring(256, 256);
    EXPECT_EQ(ring.GetCount(), 256u);
    EXPECT_EQ(ring.GetCapacity(), 256u);
    // The 256 items made by the constructor are null, so a search for null finds the first slot.
    EXPECT_EQ(ring.Find(nullptr), 0);

    const ConstRCPtrArray<LProbe, 1, 0> reserved(2, 10);
    EXPECT_EQ(reserved.GetCount(), 2u);
    // The second constructor argument of 10 does not raise the capacity above the two items.
    EXPECT_EQ(reserved.GetCapacity(), 2u);
}

TEST_F(RCPtrArrayTest, ASharedListLivesUntilItsLastHolderLetsGo) {
    using LookList = LRCPtrArray<LProbe, 1, 0>;
    RCPtr<LookList> first(new LookList(2));
    EXPECT_EQ(Numbers(*first), (std::vector<int>{-1, -1}));
    EXPECT_EQ(DynamicTypeName(typeid(*first.Get())), "class OV::LRCPtrArray<class OV::LProbe,1,0>");
    *first->GetItem(0) = probes[0];
    RCPtr<LookList> second = first;
    // From here the shared list is the one holder of probe 0, so the log tells exactly when the
    // list itself is destroyed.
    DropOwnReferences();
    first = nullptr;
    EXPECT_TRUE(deletions.empty());
    second = nullptr;
    EXPECT_EQ(deletions, (std::vector<int>{0}));
}

} // namespace
} // namespace OV
