#include "Platform/Graphics/SystemFont.h"
#include "Platform/Graphics/TextEngine.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdio>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Platform::Graphics {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// Whether the leak checker finds a leak now, with the program's own exceptions in force. Its report goes to
// the test's output.
bool LeakFound() {
    return __lsan_do_recoverable_leak_check() != 0;
}
#endif

// What fontconfig keeps for the process (its configuration and caches, read once) is not reported as leaked;
// a fontconfig object that the program makes and drops is.
TEST(FontConfiguration, FontconfigsOwnDataIsNoLeakButAnObjectThatTheProgramDropsIs) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only a build with AddressSanitizer has the leak checker";
#else
    // The program's uses of fontconfig, which let go of the objects they make.
    GetSystemFont();
    EXPECT_FALSE(ResolveWithFontconfig("Arial", true, false).path.empty());
    EXPECT_FALSE(LeakFound()) << "fontconfig's own data, or a program's use of it, was reported";

    // A pattern made on a thread that then ends: only its number, inverted, is left, which points nowhere.
    uintptr_t hidden = 0;
    std::thread([&] {
        hidden = ~reinterpret_cast<uintptr_t>(FcNameParse(reinterpret_cast<const FcChar8*>("Arial:bold")));
    }).join();
    ASSERT_NE(hidden, ~uintptr_t{0});
    std::fprintf(stderr, "The leak reported next is the test's own dropped pattern:\n");
    EXPECT_TRUE(LeakFound()) << "a dropped pattern was not reported";
    FcPatternDestroy(reinterpret_cast<FcPattern*>(~hidden));
    EXPECT_FALSE(LeakFound()) << "the pattern given back was still reported";
#endif
}

} // namespace
} // namespace Platform::Graphics
