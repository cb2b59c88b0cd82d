/*
 * Exercises the capacity rules of BufferT, its behaviour when an allocator refuses, the limits of
 * its fills, and then the reference-counted buffers made by StringBuffer. RunSteps takes one
 * buffer through a list of lengths, so each expected capacity depends on the steps before it. Two
 * IAllocator classes put failures in front of the system heap; their instances are globals whose
 * state the tests set or read. The last group builds its buffers with TextBuffer and reads them
 * back with BufferBytes.
 */
#include "OVFramework/Utilities/Storage/BufferT.h"
#include "OVFramework/Utilities/Storage/LBufferT.h"
#include "OVFramework/Utilities/Storage/StringBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace OV {
namespace {

// Grow is the step to which a new capacity is rounded up, so 5 bytes with a step of 4 take 8. Keep
// is how many spare bytes a buffer may hold on to when its length drops.
template <uint32_t Grow, uint32_t Keep>
using Buffer = BufferT<Grow, Keep, 8, char*, &GetSystemAllocator>;

// Each step sets a length and names the capacity that must follow, and whether the block may move.
struct LengthStep {
    uint32_t length;
    uint32_t capacity;
};

template <class B>
void RunSteps(B& buffer, const std::vector<LengthStep>& steps) {
    // The order of the steps matters: length 200 leaves a capacity of 300 only because 300 was set
    // before it.
    for (const LengthStep& step : steps) {
        SCOPED_TRACE(step.length);
        EXPECT_EQ(buffer.SetLength(step.length), step.length);
        EXPECT_EQ(buffer.GetLength(), step.length);
        EXPECT_EQ(buffer.GetAllocatedSize(), step.capacity);
        // The data pointer is null exactly when the capacity is 0. A length of 0 can still have a
        // block, as in the step that ends with length 0 and capacity 100.
        EXPECT_EQ(buffer.GetData() == nullptr, step.capacity == 0);
    }
}

TEST(BufferTTest, FourByteStepGrowsToTheNextStepAndShrinksPastThreeSpareBytes) {
    Buffer<4, 0> buffer;
    // Length 9 takes 12 bytes. Going down to 8 would leave four spare, one more than the step of 4
    // tolerates, so the block shrinks to 8.
    RunSteps(buffer, {{5, 8}, {7, 8}, {9, 12}, {8, 8}, {0, 0}});
}

TEST(BufferTTest, TextBufferKeepsUpTo128SpareBytes) {
    Buffer<1, 128> buffer;
    // From 300 down to 200 leaves 100 spare, which is kept; down to 100 would leave 200 spare,
    // above 128, so the block is cut. Length 0 then leaves 100 spare and keeps the block.
    RunSteps(buffer, {{300, 300}, {200, 300}, {100, 100}, {0, 100}});
}

TEST(BufferTTest, ByteBufferFollowsEveryLength) {
    Buffer<1, 0> buffer;
    RunSteps(buffer, {{3, 3}, {10, 10}, {9, 9}, {0, 0}});
}

TEST(BufferTTest, SixtyFourByteStepKeepsExactlySixtyFourSpare) {
    Buffer<64, 64> buffer;
    // Length 64 in 128 bytes leaves exactly 64 spare and changes nothing; length 63 would leave
    // 65, so the capacity falls to 64.
    RunSteps(buffer, {{128, 128}, {64, 128}, {63, 64}});
}

TEST(BufferTTest, GrowingKeepsTheBytes) {
    Buffer<4, 0> buffer;
    // Three bytes fit a four-byte block, so 4000 forces a larger one. Only the first three bytes
    // are compared, since nothing was written to the rest.
    buffer.SetLength(3);
    std::memcpy(buffer.GetData(), "abc", 3);
    buffer.SetLength(4000);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "abc", 3), 0);
}

TEST(BufferTTest, AllocateKeepsTheBlockOnlyWhenTheRoundedSizeIsTheSame) {
    Buffer<4, 0> buffer;
    buffer.Allocate(5);
    static_cast<char*>(buffer.GetData())[0] = 'x';
    // Both 5 and 7 round to 8, so the block and its 'x' stay. The return value is the requested
    // size, not the rounded capacity. A request for 2 rounds to 4 and changes the block.
    EXPECT_EQ(buffer.Allocate(7), 7u);
    EXPECT_EQ(buffer.GetAllocatedSize(), 8u);
    EXPECT_EQ(static_cast<char*>(buffer.GetData())[0], 'x');
    EXPECT_EQ(buffer.Allocate(2), 2u);
    EXPECT_EQ(buffer.GetAllocatedSize(), 4u);
    EXPECT_EQ(buffer.Allocate(0), 0u);
    EXPECT_EQ(buffer.GetAllocatedSize(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
}

TEST(BufferTTest, EmptyBufferStaysEmptyOnZeroLengths) {
    Buffer<4, 0> buffer;
    EXPECT_EQ(buffer.Allocate(0), 0u);
    EXPECT_EQ(buffer.SetLength(0), 0u);
    EXPECT_EQ(buffer.GetAllocatedSize(), 0u);
    EXPECT_EQ(buffer.GetData(), nullptr);
}

TEST(BufferTTest, ReserveAboveTheKeepThresholdIsGivenBack) {
    // The arguments are the length, the reserve and whether to zero the bytes. A reserve of 100
    // for length 10 leaves 90 spare, too many for a Keep of 0 but within a Keep of 128.
    Buffer<1, 0> bytes(10, 100, true);
    EXPECT_EQ(bytes.GetAllocatedSize(), 10u);
    Buffer<1, 128> text(10, 100, true);
    EXPECT_EQ(text.GetAllocatedSize(), 100u);
    EXPECT_EQ(text.GetLength(), 10u);
    EXPECT_EQ(std::memcmp(text.GetData(), std::vector<char>(10, 0).data(), 10), 0);
}

// The system heap, except that every request fails while `exhausted` is set.
class ExhaustibleAllocator final : public IAllocator {
public:
    void* Allocate(size_t size) override {
        return exhausted ? nullptr : GetSystemAllocator()->Allocate(size);
    }
    void* AllocateZeroed(size_t count, size_t size) override {
        return exhausted ? nullptr : GetSystemAllocator()->AllocateZeroed(count, size);
    }
    void* Reallocate(void* block, size_t size) override {
        return exhausted ? nullptr : GetSystemAllocator()->Reallocate(block, size);
    }
    // Works whatever the flag says, so a buffer can release its block while requests are failing.
    void Free(void* block) override { GetSystemAllocator()->Free(block); }

    bool exhausted = false;
};

// BufferT takes its allocator as a function address in a template argument, which cannot carry
// state, so the instance the test controls has to be a global.
ExhaustibleAllocator theExhaustibleAllocator;
IAllocator* GetExhaustibleAllocator() {
    return &theExhaustibleAllocator;
}

TEST(BufferTTest, FailedAllocationKeepsTheOldBlockAndRaisesBadAllocation) {
    BufferT<1, 0, 8, char*, &GetExhaustibleAllocator> buffer;
    buffer.SetLength(4);
    std::memcpy(buffer.GetData(), "abcd", 4);
    void* block = buffer.GetData();
    // Set only after the first block exists, so that the failures hit a buffer with something to
    // lose. It is cleared again below because the instance is shared.
    theExhaustibleAllocator.exhausted = true;
    EXPECT_THROW(buffer.SetLength(8), Exception<std::bad_alloc>);
    EXPECT_THROW(buffer.Allocate(8), Exception<std::bad_alloc>);
    theExhaustibleAllocator.exhausted = false;
    // A failed request must leave pointer, length, capacity and bytes as they were; storing the
    // null result first would lose the old block.
    EXPECT_EQ(buffer.GetData(), block);
    EXPECT_EQ(buffer.GetLength(), 4u);
    EXPECT_EQ(buffer.GetAllocatedSize(), 4u);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "abcd", 4), 0);
}

// Gives the first block and refuses to resize it; counts the blocks it has out.
class ResizeRefusingAllocator final : public IAllocator {
public:
    void* Allocate(size_t size) override { return Counted(GetSystemAllocator()->Allocate(size)); }
    void* AllocateZeroed(size_t count, size_t size) override {
        return Counted(GetSystemAllocator()->AllocateZeroed(count, size));
    }
    // Refuses without freeing the old block, as a failed realloc does, so that block still belongs
    // to the caller and stays in the count.
    void* Reallocate(void*, size_t) override { return nullptr; }
    void Free(void* block) override {
        // Freeing null is allowed and must not lower the count, just as Counted does not raise it
        // for a failed request.
        if (block)
            --blocksOut;
        GetSystemAllocator()->Free(block);
    }

    int blocksOut = 0;

private:
    void* Counted(void* block) {
        if (block)
            ++blocksOut;
        return block;
    }
};

ResizeRefusingAllocator theResizeRefusingAllocator;
IAllocator* GetResizeRefusingAllocator() {
    return &theResizeRefusingAllocator;
}

TEST(BufferTTest, AConstructorThatRaisesAfterTakingItsReserveGivesTheReserveBack) {
    using Refusing = BufferT<1, 0, 8, char*, &GetResizeRefusingAllocator>;
    // The reserve is taken, then cutting it down to the length fails.
    EXPECT_THROW(Refusing(10, 100, false), Exception<std::bad_alloc>);
    // C++ runs no destructor for an object whose constructor throws, so the constructor itself
    // must free the block of 100. The count goes from 0 to 1 and back to 0.
    EXPECT_EQ(theResizeRefusingAllocator.blocksOut, 0);
}

TEST(BufferTTest, RoundingPastThe32BitRangeIsBadAllocation) {
    Buffer<64, 0> buffer;
    // The length is 4294967292, and the next multiple of 64 is 4294967296, which does not fit in
    // 32 bits. Wrapped to 0, it would pair a huge length with no memory.
    EXPECT_THROW(buffer.SetLength(std::numeric_limits<uint32_t>::max() - 3), Exception<std::bad_alloc>);
    EXPECT_EQ(buffer.GetAllocatedSize(), 0u);
}

struct FillCase {
    bool sixteen;
    // Counted in bytes for both fills, even the sixteen-bit one.
    uint32_t offset;
    // Counted in units of the fill, one or two bytes wide; -1 means as many whole units as fit
    // before the end.
    int32_t count;
    OVRESULT result;
    const char* bytesAfter; // of "abcd"
};

TEST(BufferTTest, FillWritesOnlyInsideTheLength) {
    // An offset equal to the length is an empty fill and succeeds, while one past it is refused. A
    // count that overruns changes nothing: offset 2 with 3 bytes ends at 5. For Fill16, offset 1
    // leaves three bytes, so one unit is written and the 'd' stays; offset 3 leaves one byte and
    // no unit.
    const FillCase cases[] = {
        {false, 4, -1, S_OK, "abcd"},        {false, 5, -1, E_INVALIDARG, "abcd"},
        {false, 2, 3, E_INVALIDARG, "abcd"}, {false, 1, 2, S_OK, "a--d"},
        {false, 1, -1, S_OK, "a---"},        {true, 1, -1, S_OK, "a--d"},
        {true, 0, 2, S_OK, "----"},          {true, 2, 2, E_INVALIDARG, "abcd"},
        {true, 5, -1, E_INVALIDARG, "abcd"}, {true, 3, -1, S_OK, "abcd"},
    };
    for (const FillCase& fill : cases) {
        SCOPED_TRACE(testing::Message() << fill.sixteen << " " << fill.offset << " " << fill.count);
        Buffer<1, 0> buffer;
        buffer.SetLength(4);
        std::memcpy(buffer.GetData(), "abcd", 4);
        // Both bytes of 0x2D2D are '-', so the expected text does not depend on byte order.
        const OVRESULT result = fill.sixteen ? buffer.Fill16(0x2D2D, fill.offset, fill.count)
                                             : buffer.Fill8('-', fill.offset, fill.count);
        EXPECT_EQ(result, fill.result);
        EXPECT_EQ(std::string(static_cast<char*>(buffer.GetData()), 4), fill.bytesAfter);
    }
}

// Takes the length from the buffer and does not stop at a zero byte, so zero-filled tails take
// part in the comparisons.
std::string BufferBytes(const ConstRCPtr<LIBuffer>& buffer) {
    return std::string(static_cast<const char*>(buffer->GetData()), buffer->GetLength());
}

RCPtr<LIBuffer> TextBuffer(const std::string& bytes, uint32_t capacity) {
    // Created at the full capacity and then shortened, which is how a caller gets a buffer with
    // spare bytes: 200 bytes in a block of 300.
    RCPtr<LIBuffer> buffer = StringBuffer::Create(capacity, 0, true);
    buffer->SetLength(static_cast<uint32_t>(bytes.size()));
    std::memcpy(buffer->GetData(), bytes.data(), bytes.size());
    return buffer;
}

TEST(LBufferTTest, CreateZeroFillsAndCountsOneReference) {
    RCPtr<LIBuffer> buffer = StringBuffer::Create(6, 0, true);
    EXPECT_EQ(BufferBytes(buffer), std::string(6, '\0'));
    EXPECT_EQ(buffer->GetReferenceCount(), 1);
    EXPECT_TRUE(buffer->IsShareable());
}

TEST(LBufferTTest, CopyRangeCopiesWhatLiesInsideAndZeroFillsTheRest) {
    RCPtr<LIBuffer> source = TextBuffer("hello", 5);
    // The arguments are a length and then an offset: 2 bytes from offset 1 of "hello" are "el".
    // Asking for 8 from offset 3 gives "lo" and six zeros, and an offset past the end gives zeros
    // without failing.
    EXPECT_EQ(BufferBytes(source->CopyRange(2, 1)), "el");
    EXPECT_EQ(BufferBytes(source->CopyRange(8, 3)), std::string("lo") + std::string(6, '\0'));
    EXPECT_EQ(BufferBytes(source->CopyRange(8, 5)), std::string(8, '\0'));
    EXPECT_EQ(BufferBytes(source->CopyRange(8, 50)), std::string(8, '\0'));
}

TEST(LBufferTTest, CreateCopyIsSizedByTheLength) {
    const std::string text(200, 'x');
    RCPtr<LIBuffer> source = TextBuffer(text, 300);
    ASSERT_EQ(source->GetAllocatedSize(), 300u);
    ConstRCPtr<LIBuffer> copy = DynamicRCPtrCast<LIBuffer>(source->CreateCopy());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), source.Get());
    EXPECT_EQ(copy->GetAllocatedSize(), 200u);
    EXPECT_EQ(BufferBytes(copy), text);
}

// A pointer that acquires a buffer marked unshareable gets its own copy.
TEST(LBufferTTest, UnshareableBufferIsCopiedOnAcquisition) {
    RCPtr<LIBuffer> owner = TextBuffer("abc", 3);
    // Marked before the second pointer acquires it, because the decision to copy is taken on
    // acquisition. The owner's count stays at 1, since the new pointer refers to the copy.
    owner->SetUnshareable(true);
    ConstRCPtr<LIBuffer> second(owner);
    EXPECT_NE(second.Get(), owner.Get());
    EXPECT_EQ(BufferBytes(second), "abc");
    EXPECT_EQ(owner->GetReferenceCount(), 1);
}

} // namespace
} // namespace OV
