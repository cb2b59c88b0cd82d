/*
 * Checks, over a table of window styles, which Motif functions and decorations each style turns
 * into and whether it makes the window resizable.
 */
#include "Platform/Window/WindowStyle.h"

#include <gtest/gtest.h>

namespace Platform::Window {
namespace {

TEST(WindowStyle, TheStyleChoosesTheDecorationsAndFunctions) {
    struct Case {
        uint32_t style;
        // The leading 3 in each row's hints marks both the functions and the decorations as set.
        MotifHints hints;
    };
    // Functions: resize 2, move 4, minimize 8, maximize 16, close 32. Decorations: border 2, resize handle 4,
    // title 8, menu 16, minimize 32, maximize 64.
    const Case cases[] = {
        {0x00CA0000, {3, 4 | 32 | 8, 2 | 8 | 16 | 32}},
        {0x00CE0000, {3, 4 | 32 | 8 | 2, 2 | 8 | 16 | 32 | 4}},
        {0x00CF0000, {3, 4 | 32 | 8 | 2 | 16, 2 | 8 | 16 | 32 | 4 | 64}},
        {0x80C00000, {3, 4 | 32, 2 | 8}},
        {0x80C90000, {3, 4 | 32 | 16, 2 | 8 | 16 | 64}},
        {0, {3, 4 | 32, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MotifHintsForStyle(c.style), c.hints) << std::hex << c.style;
        // 0x00CE0000 contains this bit and 0x00CA0000 does not.
        EXPECT_EQ(IsResizable(c.style), (c.style & 0x00040000) != 0) << std::hex << c.style;
    }
}

} // namespace
} // namespace Platform::Window
