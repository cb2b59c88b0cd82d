#pragma once

#include "Platform/Shell/Desktop.h"

#include <optional>

namespace Platform::Window {

// The X cursor that shows a cursor handle: a glyph of the core cursor font and the name it is known by.
struct CursorGlyph {
    unsigned shape = 0;
    const char* name = "";
};

// The glyph of a cursor handle (a system cursor number, or the program's drop cursors 102 and 103); nothing
// for the null handle and handles that name no cursor.
std::optional<CursorGlyph> CursorGlyphFor(Shell::CursorHandle cursor);

} // namespace Platform::Window
