#include "Platform/Window/CursorGlyph.h"

#include <X11/cursorfont.h>

namespace Platform::Window {

namespace {

struct Entry {
    uintptr_t cursor;
    CursorGlyph glyph;
};

constexpr Entry kGlyphs[] = {
    {32512, {XC_left_ptr, "left_ptr"}},
    {32513, {XC_xterm, "xterm"}},
    {32514, {XC_watch, "watch"}},
    {32515, {XC_crosshair, "crosshair"}},
    {32516, {XC_sb_up_arrow, "sb_up_arrow"}},
    {32642, {XC_bottom_right_corner, "bottom_right_corner"}},
    {32643, {XC_bottom_left_corner, "bottom_left_corner"}},
    {32644, {XC_sb_h_double_arrow, "sb_h_double_arrow"}},
    {32645, {XC_sb_v_double_arrow, "sb_v_double_arrow"}},
    {32646, {XC_fleur, "fleur"}},
    {32648, {XC_X_cursor, "X_cursor"}},
    {32649, {XC_hand2, "hand2"}},
    // The core font has no arrow with a watch: the application starting shows the watch.
    {32650, {XC_watch, "watch"}},
    {32651, {XC_question_arrow, "question_arrow"}},
    // The program's own drop cursors are not drawn yet: a move shows the four arrows, a copy the plus.
    {102, {XC_fleur, "fleur"}},
    {103, {XC_plus, "plus"}},
};

} // namespace

std::optional<CursorGlyph> CursorGlyphFor(uintptr_t cursor) {
    for (const Entry& entry : kGlyphs)
        if (entry.cursor == cursor)
            return entry.glyph;
    return std::nullopt;
}

} // namespace Platform::Window
