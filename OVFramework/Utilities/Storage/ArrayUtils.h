#pragma once

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/Utilities/Storage/IArray.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>

namespace OV::ArrayUtils {

namespace Introsort {

// Ranges of up to this many items are insertion-sorted.
constexpr std::ptrdiff_t kInsertionSortMax = 32;
// Up to this many items the pivot is the median of three items; above, the median of three such medians.
constexpr std::ptrdiff_t kMedianOfThreeMax = 40;

// Orders three items so that the middle one is their median.
template <class It, class Less>
void SortThree(It a, It b, It c, Less& less) {
    if (less(*b, *a))
        std::iter_swap(b, a);
    if (less(*c, *b)) {
        std::iter_swap(c, b);
        if (less(*b, *a))
            std::iter_swap(b, a);
    }
}

// Moves a median guess of [first, last) to mid.
template <class It, class Less>
void MoveMedianToMiddle(It first, It mid, It last, Less& less) {
    const std::ptrdiff_t count = last - first;
    It back = last - 1;
    if (count > kMedianOfThreeMax) {
        const std::ptrdiff_t step = count >> 3;
        const std::ptrdiff_t twoSteps = step << 1;
        SortThree(first, first + step, first + twoSteps, less);
        SortThree(mid - step, mid, mid + step, less);
        SortThree(back - twoSteps, back - step, back, less);
        SortThree(first + step, mid, back - step, less);
    } else {
        SortThree(first, mid, back, less);
    }
}

// Splits [first, last) three ways around a median guess: the items less than the pivot, the items
// equal to it, the items greater. Answers the range of the equal items.
template <class It, class Less>
std::pair<It, It> Partition(It first, It last, Less& less) {
    It mid = first + ((last - first) >> 1);
    MoveMedianToMiddle(first, mid, last, less);
    const auto equal = [&](It a, It b) {
        return !less(*a, *b) && !less(*b, *a);
    };

    It pivotFirst = mid;
    It pivotLast = pivotFirst + 1;
    while (first < pivotFirst && equal(pivotFirst - 1, pivotFirst))
        --pivotFirst;
    while (pivotLast < last && equal(pivotLast, pivotFirst))
        ++pivotLast;

    It upward = pivotLast;    // the unscanned items above the pivots start here
    It downward = pivotFirst; // the unscanned items below the pivots end here
    for (;;) {
        for (; upward < last; ++upward) {
            if (less(*pivotFirst, *upward))
                continue;
            if (less(*upward, *pivotFirst))
                break;
            if (pivotLast != upward)
                std::iter_swap(pivotLast, upward);
            ++pivotLast;
        }
        for (; first < downward; --downward) {
            if (less(*(downward - 1), *pivotFirst))
                continue;
            if (less(*pivotFirst, *(downward - 1)))
                break;
            if (--pivotFirst != downward - 1)
                std::iter_swap(pivotFirst, downward - 1);
        }
        if (downward == first && upward == last)
            return {pivotFirst, pivotLast};
        if (downward == first) {
            // A lesser item above and no room below: the pivots move up by one.
            if (pivotLast != upward)
                std::iter_swap(pivotFirst, pivotLast);
            ++pivotLast;
            std::iter_swap(pivotFirst, upward);
            ++pivotFirst;
            ++upward;
        } else if (upward == last) {
            // A greater item below and no room above: the pivots move down by one.
            if (--downward != --pivotFirst)
                std::iter_swap(downward, pivotFirst);
            std::iter_swap(pivotFirst, --pivotLast);
        } else {
            std::iter_swap(upward, --downward);
            ++upward;
        }
    }
}

// Stable; stays within the range even when the predicate is not a strict ordering.
template <class It, class Less>
void InsertionSort(It first, It last, Less& less) {
    if (last - first < 2)
        return;
    for (It next = first + 1; next != last; ++next) {
        auto value = std::move(*next);
        It hole = next;
        for (; hole != first && less(value, *(hole - 1)); --hole)
            *hole = std::move(*(hole - 1));
        *hole = std::move(value);
    }
}

// Quicksort while the partitions stay balanced enough to fit the budget, which shrinks to three quarters
// with every split; heap sort once it is spent; insertion sort for short ranges.
template <class It, class Less>
void Sort(It first, It last, std::ptrdiff_t budget, Less& less) {
    while (last - first > kInsertionSortMax && budget > 0) {
        const auto [equalFirst, equalLast] = Partition(first, last, less);
        budget = budget / 2 + (budget / 2) / 2;
        // Recursing into the smaller side keeps the stack depth logarithmic.
        if (equalFirst - first < last - equalLast) {
            Sort(first, equalFirst, budget, less);
            first = equalLast;
        } else {
            Sort(equalLast, last, budget, less);
            last = equalFirst;
        }
    }
    if (last - first > kInsertionSortMax) {
        std::make_heap(first, last, std::ref(less));
        std::sort_heap(first, last, std::ref(less));
    } else {
        InsertionSort(first, last, less);
    }
}

} // namespace Introsort

constexpr const char* kSource = "utilities\\Storage/ArrayUtils";

// Orders items start .. start + count - 1 of the array in place by the less-than predicate; not stable.
// A range of fewer than two items is left alone unchecked.
template <class T, class Less>
void Sort(IArray<T>& array, uint32_t start, uint32_t count, Less less) {
    if (count < 2)
        return;
    if (uint64_t{start} + count > array.GetCount())
        Raise(ErrorKind::OutOfRange, {}, {"OV::ArrayUtils::Sort", kSource, 254});
    T* first = array.GetData() + start;
    Introsort::Sort(first, first + count, count, less);
}

// Fills indices with start .. start + count - 1 ordered by the predicate, which compares two indices of
// source; source itself is only read.
template <class T, class Less>
void SortIndecies(IArray<unsigned int>& indices, const IArray<T>& source, uint32_t start, uint32_t count,
                  Less less) {
    // Checked before the index array changes: a fixed array too small for the count is refused untouched.
    if (uint64_t{start} + count > source.GetCount() || count > indices.GetMaxCount() ||
        indices.SetCount(count) != static_cast<int32_t>(count))
        Raise(ErrorKind::OutOfRange, {}, {"OV::ArrayUtils::SortIndecies", kSource, 266});
    for (uint32_t offset = 0; offset < count; ++offset)
        *indices.GetItem(offset) = start + offset;
    if (count < 2)
        return;
    unsigned int* first = indices.GetData();
    Introsort::Sort(first, first + count, count, less);
}

} // namespace OV::ArrayUtils
