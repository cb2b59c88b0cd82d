/*
 * Runs the in-place range sort and the index sort of ArrayUtils against std::sort, over several
 * kinds of array storage. A test takes values from a seeded generator or a fixed pattern, Load
 * copies them into the array under test, the sort gets a start, a count and a predicate, and
 * Contents copies the outcome back out for comparison. Further tests fix the edges: the heap sort
 * fallback, a predicate with no consistent order, reference counts, and which ranges raise. Each
 * test owns its generator and arrays, so the tests can run in any order.
 */
#include "OVFramework/Utilities/Storage/ArrayUtils.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "OVFramework/Utilities/Storage/ArrayBuffer.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"
#include "OVFramework/Utilities/Storage/SimpleFixedArray.h"
#include "tests/OVFramework/Utilities/Storage/Probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace OV {
namespace {

// Both bounds are inclusive: a largest value of 2 gives 0, 1 or 2, so 5000 items hold long runs of
// equals. The generator comes in by reference, so successive calls continue one sequence and do
// not repeat the same values.
std::vector<int> RandomValues(std::mt19937& random, uint32_t count, int largest) {
    std::uniform_int_distribution<int> value(0, largest);
    std::vector<int> values(count);
    for (int& item : values)
        item = value(random);
    return values;
}

void Load(IArray<int>& array, const std::vector<int>& values) {
    // The count is set first because the copy writes straight through GetData and needs those
    // slots to exist.
    array.SetCount(static_cast<uint32_t>(values.size()));
    std::copy(values.begin(), values.end(), array.GetData());
}

std::vector<int> Contents(const IArray<int>& array) {
    // An empty array is answered without using its data pointer, so the comparison for size 0 does
    // not depend on what that pointer is.
    return array.GetCount() == 0 ? std::vector<int>{}
                                 : std::vector<int>(array.GetData(), array.GetData() + array.GetCount());
}

// Sizes around the insertion-sort limit and the median-of-medians limit, and larger ones.
const uint32_t kSizes[] = {0, 1, 2, 3, 31, 32, 33, 40, 41, 42, 100, 1000, 5000};
// Few distinct values (long runs of equal items) and mostly distinct values.
const int kLargestValues[] = {2, 1000000};

TEST(ArrayUtilsTest, SortAgreesWithTheStandardSortOnRandomInput) {
    // The fixed seed makes a failing input come back on the next run.
    std::mt19937 random(20261212);
    for (uint32_t size : kSizes) {
        for (int largest : kLargestValues) {
            const std::vector<int> values = RandomValues(random, size, largest);
            Array<int> array;
            Load(array, values);
            ArrayUtils::Sort(array, 0, size, std::less<int>());
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            // Equal ints cannot be told apart, so the sorted sequence is unique and an unstable
            // sort can still be compared item by item.
            EXPECT_EQ(Contents(array), expected) << size << " items up to " << largest;
        }
    }
}

TEST(ArrayUtilsTest, SortOrdersOnlyItsRange) {
    std::mt19937 random(7);
    const std::vector<int> values = RandomValues(random, 300, 50);
    ArrayBuffer<int, 16, 16> array;
    Load(array, values);
    // The third argument is a count, not an end: start 10 and count 280 cover items 10 to 289 of
    // 300. The ten items at each end must stay as loaded, which the comparison with the partly
    // sorted copy also checks.
    ArrayUtils::Sort(array, 10, 280, std::greater<int>());
    std::vector<int> expected = values;
    std::sort(expected.begin() + 10, expected.end() - 10, std::greater<int>());
    EXPECT_EQ(Contents(array), expected);
}

TEST(ArrayUtilsTest, SortHandlesOrderedAndAdversarialPatterns) {
    std::vector<std::vector<int>> patterns(4, std::vector<int>(2000));
    std::iota(patterns[0].begin(), patterns[0].end(), 0);   // ascending
    std::iota(patterns[1].rbegin(), patterns[1].rend(), 0); // descending
    for (size_t index = 0; index < 2000; ++index) {
        // Rises from 0 to 999 at index 999, repeats 999 at index 1000 and falls back to 0 at index
        // 1999, so each value occurs twice.
        patterns[2][index] = static_cast<int>(std::min(index, 1999 - index)); // organ pipe
        // Interleaves falling even values with rising odd ones: 2000, 1, 1998, 3, 1996, 5 and so
        // on.
        patterns[3][index] = static_cast<int>(index % 2 ? index : 2000 - index);
    }
    for (const std::vector<int>& values : patterns) {
        Array<int> array;
        Load(array, values);
        ArrayUtils::Sort(array, 0, 2000, std::less<int>());
        EXPECT_TRUE(std::is_sorted(array.GetData(), array.GetData() + 2000));
        // Being in order is not enough, since a sort that lost or doubled items could pass that
        // check; comparing with the sorted copy proves the values survived.
        std::vector<int> expected = values;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Contents(array), expected);
    }
}

TEST(ArrayUtilsTest, HeapSortTakesOverOnceTheBudgetIsSpent) {
    std::mt19937 random(3);
    std::vector<int> values = RandomValues(random, 1000, 100);
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    std::less<int> less;
    // The inner routine is called directly because the public Sort has no budget parameter. A
    // budget of 0 is spent from the start, so the 1000 items go to the heap sort.
    ArrayUtils::Introsort::Sort(values.begin(), values.end(), 0, less);
    EXPECT_EQ(values, expected);
}

TEST(ArrayUtilsTest, AnInconsistentPredicateStillLeavesAPermutation) {
    std::mt19937 random(13);
    const std::vector<int> values = RandomValues(random, 3000, 1000);
    Array<int> array;
    Load(array, values);
    std::bernoulli_distribution coin;
    // The coin ignores both items and may contradict itself, so no order can be expected
    // afterwards. What must hold is that the values are neither lost nor doubled; a scan that
    // relied on the predicate alone to stop could run out of the range.
    ArrayUtils::Sort(array, 0, 3000, [&](int, int) { return coin(random); });
    EXPECT_TRUE(std::is_permutation(values.begin(), values.end(), array.GetData()));
}

TEST(ArrayUtilsTest, SortingCountedPointersKeepsEveryReferenceCount) {
    std::mt19937 random(11);
    std::vector<RCPtr<LProbe>> probes;
    RCPtrArray<LProbe, 1, 0> array;
    for (int number : RandomValues(random, 200, 40)) {
        probes.emplace_back(new LProbe(number));
        array.Add(probes.back());
    }
    ArrayUtils::Sort(
        static_cast<IArray<ConstRCPtr<LProbe>>&>(array), 0, 200,
        [](const ConstRCPtr<LProbe>& a, const ConstRCPtr<LProbe>& b) { return a->number < b->number; });
    for (uint32_t index = 1; index < 200; ++index)
        EXPECT_LE((*array.GetItem(index - 1))->number, (*array.GetItem(index))->number);
    // The probes vector holds one reference and the array the other. An item overwritten without a
    // release would leave more than two, and a release too many would leave fewer.
    for (const RCPtr<LProbe>& probe : probes)
        EXPECT_EQ(probe->GetReferenceCount(), 2);
}

TEST(ArrayUtilsTest, SortChecksTheRangeOnlyForTwoItemsOrMore) {
    Array<int> array;
    Load(array, {3, 1, 2});
    // Start 9 lies far outside three items, yet counts 0 and 1 return quietly, since there is
    // nothing to order.
    ArrayUtils::Sort(array, 9, 0, std::less<int>());
    ArrayUtils::Sort(array, 9, 1, std::less<int>());
    try {
        // Start 2 plus count 2 reaches 4, past the three items, so this call must raise. The
        // exception is caught by hand because its text is compared as well.
        ArrayUtils::Sort(array, 2, 2, std::less<int>());
        ADD_FAILURE() << "did not raise";
    } catch (const Exception<std::out_of_range>& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Out of Range : OV::ArrayUtils::Sort : utilities\\Storage/ArrayUtils : Line 254");
    }
    EXPECT_EQ(Contents(array), (std::vector<int>{3, 1, 2}));
}

// Orders indices by the value they name, ties by the smaller index, as the control base does.
struct ByValueThenIndex {
    // Held as a pointer so that the predicate can be copied freely; the array must outlive each
    // copy.
    const IArray<int>* source;
    bool operator()(unsigned int a, unsigned int b) const {
        const int valueA = *source->GetItem(a);
        const int valueB = *source->GetItem(b);
        // The tie rule makes the order total: for values 4, 2, 4 the indices come out as 1, 0, 2.
        // With one possible result, the test can compare indices exactly even if the sort is
        // unstable.
        return valueA < valueB || (valueA == valueB && a < b);
    }
};

TEST(ArrayUtilsTest, SortIndeciesOrdersTheIndicesOfTheRange) {
    std::mt19937 random(5);
    for (uint32_t size : kSizes) {
        Array<int> source;
        // Six extra items leave three on each side of the range, so an index from outside it would
        // show up in the comparison.
        Load(source, RandomValues(random, size + 6, 20));
        ArrayBuffer<unsigned int, 1, 0> indices;
        indices.SetCount(3); // stale entries are replaced
        const uint32_t start = 3;
        ArrayUtils::SortIndecies(indices, source, start, size, ByValueThenIndex{&source});

        std::vector<unsigned int> expected(size);
        // The indices are positions in the source, not offsets into the range: with start 3 and
        // size 2 they are 3 and 4.
        std::iota(expected.begin(), expected.end(), start);
        std::sort(expected.begin(), expected.end(), ByValueThenIndex{&source});
        // Stops the test on a wrong count, because the next check reads that many items from the
        // index array.
        ASSERT_EQ(indices.GetCount(), size);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), indices.GetData())) << size << " items";
    }
}

TEST(ArrayUtilsTest, SortIndeciesChecksTheRangeFirstEvenForNoItems) {
    Array<int> source;
    Load(source, {1, 2});
    ArrayBuffer<unsigned int, 1, 0> indices;
    indices.SetCount(1);
    try {
        // Start 3 is past the two items, and here even a count of 0 raises, unlike Sort. The index
        // array keeps its one entry, so the check comes before the resize.
        ArrayUtils::SortIndecies(indices, source, 3, 0, ByValueThenIndex{&source});
        ADD_FAILURE() << "did not raise";
    } catch (const Exception<std::out_of_range>& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Out of Range : OV::ArrayUtils::SortIndecies : utilities\\Storage/ArrayUtils : Line 266");
    }
    EXPECT_EQ(indices.GetCount(), 1u);
}

TEST(ArrayUtilsTest, SortIndeciesRefusesAnIndexArrayTooSmallForTheCountUntouched) {
    Array<int> source;
    Load(source, {5, 4, 3, 2});
    // Room for three indices at most, while the source range of four is valid, so the exception
    // can come only from the index array. The old count and the 7 show that it is raised before
    // anything is written.
    SimpleFixedArray<unsigned int, 3> indices;
    indices.SetCount(1);
    *indices.GetItem(0) = 7;
    EXPECT_THROW(ArrayUtils::SortIndecies(indices, source, 0, 4, ByValueThenIndex{&source}),
                 Exception<std::out_of_range>);
    EXPECT_EQ(indices.GetCount(), 1u);
    EXPECT_EQ(*indices.GetItem(0), 7u);
}

} // namespace
} // namespace OV
