#include "Platform/Window/CursorGlyph.h"

#include "Platform/Shell/Desktop.h"

#include <X11/cursorfont.h>

namespace Platform::Window {

namespace {

struct Entry {
    Shell::CursorHandle cursor;
    CursorGlyph glyph;
};

constexpr Entry kGlyphs[] = {
    {Shell::kCursorArrow, {XC_left_ptr, "left_ptr"}},
    {Shell::kCursorIBeam, {XC_xterm, "xterm"}},
    {Shell::kCursorWait, {XC_watch, "watch"}},
    {Shell::kCursorCross, {XC_crosshair, "crosshair"}},
    {Shell::kCursorUpArrow, {XC_sb_up_arrow, "sb_up_arrow"}},
    {Shell::kCursorSizeNWSE, {XC_bottom_right_corner, "bottom_right_corner"}},
    {Shell::kCursorSizeNESW, {XC_bottom_left_corner, "bottom_left_corner"}},
    {Shell::kCursorSizeWE, {XC_sb_h_double_arrow, "sb_h_double_arrow"}},
    {Shell::kCursorSizeNS, {XC_sb_v_double_arrow, "sb_v_double_arrow"}},
    {Shell::kCursorSizeAll, {XC_fleur, "fleur"}},
    {Shell::kCursorNo, {XC_X_cursor, "X_cursor"}},
    {Shell::kCursorHand, {XC_hand2, "hand2"}},
    // The core font has no arrow with a watch: the application starting shows the watch.
    {Shell::kCursorAppStarting, {XC_watch, "watch"}},
    {Shell::kCursorHelp, {XC_question_arrow, "question_arrow"}},
    // The program's own drop cursors are not drawn yet: a move shows the four arrows, a copy the plus.
    {Shell::kCursorResourceDropMove, {XC_fleur, "fleur"}},
    {Shell::kCursorResourceDropCopy, {XC_plus, "plus"}},
};

} // namespace

std::optional<CursorGlyph> CursorGlyphFor(Shell::CursorHandle cursor) {
    for (const Entry& entry : kGlyphs)
        if (entry.cursor == cursor)
            return entry.glyph;
    return std::nullopt;
}

} // namespace Platform::Window
