#include "Platform/Graphics/SystemFont.h"
#include "Platform/Graphics/TextEngine.h"
#include "tests/Support/StandardErrorCapture.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Platform::Graphics {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's report of what leaks now, with the program's own exceptions in force; empty when it
// finds nothing. The report is kept off the test's output.
std::string LeakReport() {
    OV::StandardErrorCapture capture;
    const bool found = __lsan_do_recoverable_leak_check() != 0;
    std::string report;
    while (const std::optional<std::string> piece = capture.NextPiece(std::chrono::milliseconds(0)))
        report += *piece;
    return found ? report : std::string();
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
    EXPECT_EQ(LeakReport(), "");

    // A pattern made on a thread that then ends: only its number, inverted, is left, which points nowhere.
    uintptr_t hidden = 0;
    std::thread([&] {
        hidden = ~reinterpret_cast<uintptr_t>(FcNameParse(reinterpret_cast<const FcChar8*>("Arial:bold")));
    }).join();
    ASSERT_NE(hidden, ~uintptr_t{0});
    EXPECT_NE(LeakReport().find("LeakSanitizer: detected memory leaks"), std::string::npos)
        << "a dropped pattern was not reported";
    FcPatternDestroy(reinterpret_cast<FcPattern*>(~hidden));
    EXPECT_EQ(LeakReport(), "");
#endif
}

} // namespace
} // namespace Platform::Graphics
