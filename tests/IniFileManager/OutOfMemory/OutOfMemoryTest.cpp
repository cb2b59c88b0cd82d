/*
 * Makes memory run out at a chosen allocation and checks what the settings library answers. The
 * global allocation operators are replaced by ones that count down a per-thread allowance and
 * throw once it is used up. The test walks a table of library calls and raises the allowance for
 * each from zero until the call gets through, comparing file and settings with the starting state
 * after every refusal. The two counters join both halves: they are set right before a call, and
 * the limit is lifted right after it, so that the checks themselves can allocate.
 */
#include "IniFileManager/IniFileManager.h"

#include "tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

namespace {

// Allocations of this thread still allowed before every further one fails; negative: no limit.
thread_local long t_allocationsLeft = -1;
// Shows the test that the limit was hit even when the library catches the exception and only
// returns a result.
thread_local long t_allocationsRefused = 0;

// The count stops at 0 instead of turning negative, so the first refusal is followed by refusals
// until the limit is set anew. With an allowance of 2, two requests are served and the third and
// all later ones throw.
void* Allocate(std::size_t size) {
    if (t_allocationsLeft == 0) {
        ++t_allocationsRefused;
        throw std::bad_alloc();
    }
    if (t_allocationsLeft > 0)
        --t_allocationsLeft;
    // malloc(0) may return null, which would pass for a failure here, while operator new has to
    // return a non-null pointer even for zero bytes.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
// The memory comes from malloc, so each form of delete that can be paired with the operators above
// has to end in free.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using namespace IniFileManagerResult;

constexpr const char* kVersion = "1_0_0";
constexpr const char* kProduct = "Flashwell";

// Every call of the library, with its n-th allocation and all after it failing, for every n up to the number
// it makes: it answers an error, raises nothing, and the handle and the file stay as they were.
TEST(OutOfMemoryTest, EveryFailedAllocationIsAnErrorThatChangesNothing) {
    TestSupport::TemporaryFolder folder;
    const std::string path = folder / "Settings.ini";
    int32_t handle = 0;
    const auto open = [&] {
        ASSERT_EQ(OpenIniFile(path.c_str(), kVersion, kProduct, &handle), kDone);
    };
    open();
    ASSERT_EQ(SetIniValueStr(handle, "Section/Kept", "kept"), kDone);
    ASSERT_EQ(SetIniValueInt(handle, "Number", 4), kDone);
    ASSERT_EQ(SetArrayCount(handle, "Array", 3), kDone);
    // Serves twice: as the text expected after each refused attempt, and as the text put back
    // before the next call of the table.
    const std::string before = TestSupport::ReadFileText(path);

    char buffer[64];
    int32_t number = 0;
    // Built while no limit is set, since the function objects may allocate. The lambdas hold the
    // handle by reference and so use the new one after each reopening.
    const struct {
        const char* name;
        std::function<int32_t()> call;
    } calls[] = {
        {"OpenIniFile",
         [&] {
             // Starts at a value other than 0, so the check below proves that a failed open sets
             // the handle.
             int32_t other = 9;
             const int32_t result = OpenIniFile(path.c_str(), kVersion, kProduct, &other);
             // The close still runs under the limit: a refusal inside it, together with kDone,
             // would fail the check for kFileError.
             if (result == kDone)
                 CloseIniFile(other, 0);
             else
                 EXPECT_EQ(other, 0);
             return result;
         }},
        {"SetIniValueStr",
         [&] {
             return SetIniValueStr(handle, "Section/Added", "added");
         }},
        {"SetIniValueInt",
         [&] {
             return SetIniValueInt(handle, "Number", 5);
         }},
        {"SetArrayCount",
         [&] {
             return SetArrayCount(handle, "Array", 5);
         }},
        {"SetArrayItemAt",
         [&] {
             // The array has three items, so index 3 is one past the last.
             return SetArrayItemAt(handle, "Array", 3, "appended");
         }},
        {"RemoveArrayItemAt",
         [&] {
             return RemoveArrayItemAt(handle, "Array", 0);
         }},
        {"WriteIniFile",
         [&] {
             return WriteIniFile(handle);
         }},
        {"GetIniValueStr",
         [&] {
             return GetIniValueStr(handle, "Section/Kept", "", buffer, sizeof buffer, &number);
         }},
        {"GetIniValueInt",
         [&] {
             return GetIniValueInt(handle, "Number", 0, &number);
         }},
        {"GetKeyCount",
         [&] {
             return GetKeyCount(handle, "", &number);
         }},
        {"GetKeyNameAt",
         [&] {
             return GetKeyNameAt(handle, "", 1, buffer, sizeof buffer, &number);
         }},
        {"GetArrayCount",
         [&] {
             return GetArrayCount(handle, "Array", &number);
         }},
        {"GetArrayItemAt",
         [&] {
             return GetArrayItemAt(handle, "Array", 2, buffer, sizeof buffer, &number);
         }},
        {"DoesNodeExist",
         [&] {
             // The answer is only yes or no. The key exists, so a no can only come from the failed
             // allocation and is mapped to the error the loop expects.
             return DoesNodeExist(handle, "Section/Kept") ? kDone : kFileError;
         }},
    };
    for (const auto& c : calls) {
        // Has no upper bound: a call that needs 3 allocations is refused at 0, 1 and 2 and ends
        // the loop at 3.
        for (long allowed = 0;; ++allowed) {
            t_allocationsLeft = allowed;
            t_allocationsRefused = 0;
            int32_t result = kDone;
            bool raised = false;
            try {
                result = c.call();
            } catch (...) {
                raised = true;
            }
            const bool refused = t_allocationsRefused > 0;
            // Must come before the assertions, whose messages allocate.
            t_allocationsLeft = -1;
            ASSERT_FALSE(raised) << c.name << " raised after " << allowed << " allocations";
            if (!refused) {
                EXPECT_EQ(result, kDone) << c.name;
                break;
            }
            EXPECT_EQ(result, kFileError) << c.name << " after " << allowed << " allocations";
            EXPECT_EQ(TestSupport::ReadFileText(path), before) << c.name << " after " << allowed;
            // The file alone would not show a change made only in memory, so the values are read
            // through the handle as well.
            int32_t count = 0;
            EXPECT_EQ(GetArrayCount(handle, "Array", &count), kDone);
            EXPECT_EQ(count, 3) << c.name << " after " << allowed;
            EXPECT_FALSE(DoesNodeExist(handle, "Section/Added")) << c.name << " after " << allowed;
            EXPECT_EQ(GetIniValueStr(handle, "Section/Kept", "", buffer, sizeof buffer, &number), kDone);
            EXPECT_STREQ(buffer, "kept") << c.name << " after " << allowed;
            EXPECT_EQ(GetIniValueInt(handle, "Number", 0, &number), kDone);
            EXPECT_EQ(number, 4) << c.name << " after " << allowed;
        }
        // The call went through: the next starts from the same settings.
        CloseIniFile(handle, 0);
        // A successful call may have changed the file, such as Number to 5; the text is put back
        // while the handle is closed, and the new handle reads it.
        TestSupport::WriteFileText(path, before);
        open();
    }
}

} // namespace
