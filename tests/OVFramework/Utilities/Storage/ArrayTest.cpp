/*
 * Runs one set of typed tests over four array classes that share the IArray interface, to show
 * that they can stand in for each other. Where they differ on purpose, ArrayRules tells the test
 * which answer to expect. The fixture fills and reads arrays through the interface alone, so an
 * array of one class can also serve as the collection given to another. The separate tests at the
 * end cover what belongs to one class, such as inline room, fixed capacity, allocation failure and
 * exception text.
 */
#include "OVFramework/Utilities/Storage/Array.h"
#include "OVFramework/Utilities/Storage/ArrayBuffer.h"
#include "OVFramework/Utilities/Storage/ArrayBufferM.h"
#include "OVFramework/Utilities/Storage/SimpleFixedArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace OV {
namespace {

using Bytes = std::vector<signed char>;

// What differs, deliberately, from one array class to another.
template <class A>
struct ArrayRules {
    static constexpr bool kVector = false; // bad indices raise, InsertItem answers the index
    static constexpr bool kClearsNewItems = true;
};
template <>
struct ArrayRules<Array<signed char>> {
    static constexpr bool kVector = true;
    static constexpr bool kClearsNewItems = true;
};
// Growing the count of this class shows again whatever its storage held before.
template <>
struct ArrayRules<SimpleFixedArray<signed char, 8>> {
    static constexpr bool kVector = false;
    static constexpr bool kClearsNewItems = false;
};

// The member array starts empty in each test. Tests reach it through this-> because the fixture is
// a base that depends on the type parameter, where a plain name would not be found.
template <class A>
class ArrayTest : public ::testing::Test {
protected:
    using Rules = ArrayRules<A>;

    // Sets the count first and then writes through GetItem, so that adding and inserting are not
    // needed to prepare their own tests. Lists must not exceed 8 items, the room of the fixed
    // array.
    static void Fill(IArray<signed char>& array, const Bytes& items) {
        array.SetCount(static_cast<uint32_t>(items.size()));
        for (size_t index = 0; index < items.size(); ++index)
            *array.GetItem(static_cast<uint32_t>(index)) = items[index];
    }

    static Bytes Items(const IArray<signed char>& array) {
        Bytes items;
        array.Walk([&](uint32_t, const signed char& item) {
            items.push_back(item);
            return true;
        });
        return items;
    }

    A array;
};

using ArrayClasses = ::testing::Types<Array<signed char>, ArrayBuffer<signed char, 1, 0>,
                                      ArrayBufferM<signed char, 4, 1, 0>, SimpleFixedArray<signed char, 8>>;
TYPED_TEST_SUITE(ArrayTest, ArrayClasses);

TYPED_TEST(ArrayTest, StepStaysBetweenTheFirstItemAndTheEnd) {
    EXPECT_EQ(this->array.Step(nullptr, 1), nullptr);
    this->Fill(this->array, {1, 2, 3});
    const signed char* first = this->array.GetFirst();
    const signed char* last = first + 2;
    // Steps are clamped, not rejected: going back from the first item stays there, and five past
    // the last stops at the end position.
    EXPECT_EQ(this->array.Step(first, -1), first);
    EXPECT_EQ(this->array.Step(last, 5), this->array.GetEnd());
    EXPECT_EQ(this->array.Step(first, 2), last);
    EXPECT_EQ(this->array.End().position, first + 3);
}

TYPED_TEST(ArrayTest, AppendAddsTheCollectionInOrder) {
    this->Fill(this->array, {1, 2});
    ArrayBuffer<signed char, 1, 0> collection;
    this->Fill(collection, {7, 8, 9});
    // The answer is the new count, 2 + 3 = 5. An empty collection gives the unchanged count, not
    // an error.
    EXPECT_EQ(this->array.Append(collection), 5);
    EXPECT_EQ(this->Items(this->array), (Bytes{1, 2, 7, 8, 9}));
    collection.Clear();
    EXPECT_EQ(this->array.Append(collection), 5);
    EXPECT_EQ(this->array.GetCount(), 5u);
}

TYPED_TEST(ArrayTest, AppendToItselfDoublesTheItems) {
    this->Fill(this->array, {1, 2, 3});
    // The source grows during the call and its items may move, so the number to copy has to be
    // fixed at 3 beforehand. Six items still fit the fixed array.
    EXPECT_EQ(this->array.Append(this->array), 6);
    EXPECT_EQ(this->Items(this->array), (Bytes{1, 2, 3, 1, 2, 3}));
}

TYPED_TEST(ArrayTest, AssignLeavesExactlyTheCollection) {
    this->Fill(this->array, {1, 2, 3, 4, 5, 6, 7});
    Array<signed char> collection;
    this->Fill(collection, {9, 8, 7, 6});
    EXPECT_EQ(this->array.Assign(collection), 4);
    EXPECT_EQ(this->Items(this->array), (Bytes{9, 8, 7, 6}));
    // Assigning an array to itself must keep its items; clearing the target first would lose them.
    EXPECT_EQ(this->array.Assign(this->array), 4);
    EXPECT_EQ(this->Items(this->array), (Bytes{9, 8, 7, 6}));
}

TYPED_TEST(ArrayTest, InsertAndRemoveRanges) {
    this->Fill(this->array, {1, 2, 3});
    // Index 3, the end, would still be allowed for inserting; 4 is past it. Removing two items
    // from index 2 would run past the end and is refused as a whole, not shortened.
    EXPECT_EQ(this->array.InsertItems(4, 1), E_INVALIDARG);
    EXPECT_EQ(this->array.RemoveItems(2, 2), E_INVALIDARG);
    EXPECT_EQ(this->array.RemoveItems(3, 0), TestFixture::Rules::kVector ? E_INVALIDARG : 3);
    EXPECT_EQ(this->Items(this->array), (Bytes{1, 2, 3}));

    EXPECT_EQ(this->array.InsertItems(1, 2), 5);
    Bytes inserted = this->Items(this->array);
    // The old items are checked for all classes: 1 stays in front and 2, 3 move up by two. The gap
    // itself is compared only where new items are cleared.
    EXPECT_EQ(inserted[0], 1);
    EXPECT_EQ(Bytes(inserted.begin() + 3, inserted.end()), (Bytes{2, 3}));
    if (TestFixture::Rules::kClearsNewItems) {
        EXPECT_EQ(inserted, (Bytes{1, 0, 0, 2, 3}));
    }

    EXPECT_EQ(this->array.RemoveItems(0, 3), 2);
    EXPECT_EQ(this->Items(this->array), (Bytes{2, 3}));
    EXPECT_EQ(this->array.InsertItems(2, 0), 2);
}

TYPED_TEST(ArrayTest, InsertItemAnswersIndexOrCount) {
    this->Fill(this->array, {1, 2, 3});
    EXPECT_EQ(this->array.InsertItem(3, 9), TestFixture::Rules::kVector ? 3 : 4);
    EXPECT_EQ(this->array.InsertItem(0, 5), TestFixture::Rules::kVector ? 0 : 5);
    // An index past the end answers with an error code in every class here, also in Array, which
    // raises for the bad removals tested below.
    EXPECT_EQ(this->array.InsertItem(9, 5), E_INVALIDARG);
    // The argument refers to an item inside the array, whose storage may move as it grows. The
    // value 5 must still arrive intact at the end.
    EXPECT_EQ(this->array.Add(*this->array.GetItem(0)), TestFixture::Rules::kVector ? 5 : 6);
    EXPECT_EQ(this->Items(this->array), (Bytes{5, 1, 2, 3, 9, 5}));
}

TYPED_TEST(ArrayTest, RemoveItemHandsOutTheItem) {
    this->Fill(this->array, {1, 2, 3});
    signed char out = 0;
    EXPECT_EQ(this->array.RemoveItem(1, out), 2);
    EXPECT_EQ(out, 2);
    EXPECT_EQ(this->array.RemoveLast(out), 1);
    EXPECT_EQ(out, 3);
    EXPECT_EQ(this->Items(this->array), (Bytes{1}));
}

TYPED_TEST(ArrayTest, RemovingPastTheEndFailsAndLeavesOutAlone) {
    this->Fill(this->array, {1, 2, 3});
    signed char out = 42;
    if (TestFixture::Rules::kVector) {
        EXPECT_THROW(this->array.RemoveItem(3, out), std::out_of_range);
        // Emptied so that RemoveLast has nothing to remove and must fail in the same way as a bad
        // index.
        this->array.Clear();
        EXPECT_THROW(this->array.RemoveLast(out), std::out_of_range);
    } else {
        EXPECT_EQ(this->array.RemoveItem(3, out), E_INVALIDARG);
        this->array.Clear();
        EXPECT_EQ(this->array.RemoveLast(out), E_INVALIDARG);
    }
    EXPECT_EQ(out, 42);
}

TYPED_TEST(ArrayTest, ClearEmptiesTheArray) {
    this->Fill(this->array, {1, 2, 3, 4, 5});
    EXPECT_EQ(this->array.Clear(), S_OK);
    EXPECT_EQ(this->array.GetCount(), 0u);
    // An empty array has no first item, so the pointer is null even for classes that hold their
    // room inline.
    EXPECT_EQ(this->array.GetFirst(), nullptr);
    EXPECT_EQ(this->array.Begin().position, nullptr);
}

TYPED_TEST(ArrayTest, SwapExchangesOnlyItemsInside) {
    this->Fill(this->array, {1, 2, 3});
    EXPECT_EQ(this->array.Swap(0, 2), S_OK);
    // Each position is tried as the bad one. The order checked afterwards shows that neither
    // failed call moved anything.
    EXPECT_EQ(this->array.Swap(0, 3), E_INVALIDARG);
    EXPECT_EQ(this->array.Swap(3, 0), E_INVALIDARG);
    EXPECT_EQ(this->Items(this->array), (Bytes{3, 2, 1}));
}

TYPED_TEST(ArrayTest, FindGivesTheFirstEqualItem) {
    EXPECT_EQ(this->array.Find(1), -1);
    this->Fill(this->array, {4, 5, 4});
    EXPECT_EQ(this->array.Find(4), 0);
    EXPECT_EQ(this->array.Find(5), 1);
    EXPECT_EQ(this->array.Find(6), -1);
}

// Items that a larger count brings in are zero, also while an ArrayBufferM holds them inline.
TYPED_TEST(ArrayTest, GrowingTheCountClearsNewItems) {
    // Filling and shrinking first leaves 2, 3 and 4 behind in the storage, which would show up
    // again if growing did not clear them.
    this->Fill(this->array, {1, 2, 3, 4});
    this->array.SetCount(1);
    EXPECT_EQ(this->array.SetCount(4), 4);
    if (TestFixture::Rules::kClearsNewItems)
        EXPECT_EQ(this->Items(this->array), (Bytes{1, 0, 0, 0}));
    else
        EXPECT_EQ(this->Items(this->array), (Bytes{1, 2, 3, 4}));
}

TEST(SimpleFixedArrayTest, CountStaysWithinTheRoom) {
    SimpleFixedArray<signed char, 8> array;
    EXPECT_EQ(array.GetMaxCount(), 8u);
    // SetCount cuts a count beyond the room down to 8, whereas InsertItems refuses: 6 + 3 = 9 is
    // an error and 6 + 2 = 8 just fits.
    EXPECT_EQ(array.SetCount(12), 8);
    EXPECT_EQ(array.SetCount(6), 6);
    EXPECT_EQ(array.InsertItems(0, 3), E_INVALIDARG);
    EXPECT_EQ(array.InsertItems(6, 2), 8);
    EXPECT_NE(array.GetData(), nullptr);
}

TEST(ArrayBufferMTest, ItemsMoveBetweenInlineRoomAndBufferInOrder) {
    ArrayBufferM<signed char, 4, 1, 0> array;
    // The address of the inline room serves as the mark for where the items are. The fifth item
    // exceeds the room of four and moves all into a buffer; resizing to 3 must bring the first
    // three back.
    const signed char* inlineRoom = array.GetData();
    ASSERT_NE(inlineRoom, nullptr);
    for (signed char item = 1; item <= 5; ++item)
        array.Add(item);
    EXPECT_NE(array.GetData(), inlineRoom);
    array.Add(6);
    EXPECT_EQ(array.Resize(3), 3);
    EXPECT_EQ(array.GetData(), inlineRoom);
    EXPECT_EQ(array.GetCount(), 3u);
    EXPECT_EQ(array.GetData()[0], 1);
    EXPECT_EQ(array.GetData()[2], 3);
}

TEST(ArrayBufferTest, FindComparesWholePointers) {
    ArrayBuffer<void*, 1, 0> array;
    // Both pointers have the same low 32 bits and differ only in bit 40, so a comparison of the
    // low halves would wrongly answer 0.
    const uintptr_t low = 0x1000;
    array.Add(reinterpret_cast<void*>(low | (uintptr_t{1} << 40)));
    array.Add(reinterpret_cast<void*>(low));
    EXPECT_EQ(array.Find(reinterpret_cast<void*>(low)), 1);
}

TEST(ArrayBufferTest, CountsTooLargeForMemoryAreBadAllocation) {
    ArrayBuffer<uint32_t, 1, 0> array;
    // 0x40000000 items of 4 bytes are 0x100000000 bytes, which would wrap to 0 in 32-bit
    // arithmetic. The request must fail and leave the count at 0.
    EXPECT_THROW(array.SetCount(0x40000000), Exception<std::bad_alloc>);
    EXPECT_EQ(array.GetCount(), 0u);
}

TEST(ArrayTest, GetItemPastTheEndRaisesTheVectorText) {
    Array<int> array;
    array.SetCount(2);
    try {
        array.GetItem(2);
        FAIL();
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "invalid vector<T> subscript");
    }
}

TEST(ArrayTest, CopyingAnArrayCopiesItsItems) {
    Array<int> array;
    array.Add(1);
    Array<int> copy = array;
    *copy.GetItem(0) = 2;
    EXPECT_EQ(*array.GetItem(0), 1);
}

TEST(ArrayTest, SetItemsCopiesOverExistingItemsOnly) {
    Array<signed char> array;
    array.SetCount(5);
    const signed char source[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Only the items from index 2 to the end are overwritten, 5 - 2 = 3 of the ten offered, so
    // item 4 receives source[2] = 3. Starting at the count itself copies nothing, and the array
    // does not grow.
    EXPECT_EQ(array.SetItems(source, 2, 10), 3u);
    EXPECT_EQ(array.GetCount(), 5u);
    EXPECT_EQ(*array.GetItem(4), 3);
    EXPECT_EQ(array.SetItems(source, 5, 1), 0u);
}

} // namespace
} // namespace OV
