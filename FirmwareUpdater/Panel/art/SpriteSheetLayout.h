#pragma once

// Where each sprite lies on the updater's sprite sheet: the one table that the generator draws into and that
// the skin's image parts cut from (ImageLocX, ImageLocY, Width and Height of the part of the same name). The
// tests that look at the drawn window find the progress bar by its sizes and its edge's colour here.

#include <cstdint>
#include <string_view>

namespace SpriteSheet {

struct SpriteRect {
    std::string_view part;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// Every button has one size, so each face is drawn at it and never scaled.
constexpr int32_t kButtonWidth = 170;
constexpr int32_t kButtonHeight = 30;
// Sprites keep two clear pixels between them, so that no resampling ever reads a neighbour.
constexpr int32_t kGap = 2;
constexpr int32_t kButtonTop = 311 + kGap;
constexpr int32_t kButtonStep = kButtonHeight + kGap;
constexpr int32_t kTrackTop = kButtonTop + 7 * kButtonStep;
// The progress bar's track, and one column of its fill, which stands inside the track's edge.
constexpr int32_t kTrackWidth = 360;
constexpr int32_t kTrackHeight = 50;
constexpr int32_t kFillColumn = 8;
constexpr int32_t kFillHeight = 46;
// The opaque grey of the track's edge.
constexpr uint32_t kTrackEdge = 0xFF9AA3AE;

// The sheet holds the sprites and no more: as wide as the background, the widest of them, and as high as the
// track, the lowest, reaches. Every pixel of it is decoded at start.
constexpr int32_t kSheetWidth = 400;
constexpr int32_t kSheetHeight = kTrackTop + kTrackHeight;

// The menu's sprites stand in one row beside the buttons, one slot each. Fills are narrow columns whose rows
// do not change across, so that a part of any width tiles or stretches them without a seam; the marks keep
// their size and stand centred in their box.
constexpr int32_t kMenuLeft = kButtonWidth + kGap;
constexpr int32_t kMenuTop = kButtonTop;
constexpr int32_t kMenuSlot = 12 + kGap;
constexpr int32_t kMenuColumn = 8;
constexpr int32_t kMenuBarHeight = 24;
constexpr int32_t kMenuItemHeight = 22;
constexpr int32_t kMenuSeparatorHeight = 7;
constexpr int32_t kMenuMarkSize = 12;

constexpr int32_t MenuSlot(int32_t slot) {
    return kMenuLeft + slot * kMenuSlot;
}

constexpr SpriteRect kSprites[] = {
    {"Sprayline.BackgroundImage", 0, 0, 400, 311},
    {"Sprayline.Button.Normal", 0, kButtonTop + 0 * kButtonStep, kButtonWidth, kButtonHeight},
    {"Sprayline.Button.Hover", 0, kButtonTop + 1 * kButtonStep, kButtonWidth, kButtonHeight},
    {"Sprayline.Button.Pressed", 0, kButtonTop + 2 * kButtonStep, kButtonWidth, kButtonHeight},
    {"Sprayline.Button.FocusedNormal", 0, kButtonTop + 3 * kButtonStep, kButtonWidth, kButtonHeight},
    {"Sprayline.Button.FocusedHover", 0, kButtonTop + 4 * kButtonStep, kButtonWidth, kButtonHeight},
    {"Sprayline.Button.FocusedPressed", 0, kButtonTop + 5 * kButtonStep, kButtonWidth, kButtonHeight},
    {"Sprayline.Button.Disabled", 0, kButtonTop + 6 * kButtonStep, kButtonWidth, kButtonHeight},
    {"Sprayline.ProgressBar.Track", 0, kTrackTop, kTrackWidth, kTrackHeight},
    // One column of the bar's fill, tiled across the bar; as tall as the fill.
    {"Sprayline.ProgressBar.Overlay", kTrackWidth + kGap, kTrackTop, kFillColumn, kFillHeight},
    // The menu bar and its titles' looks 0 to 3; a title's face continues the bar under it.
    {"Sprayline.Menu.Bar", MenuSlot(0), kMenuTop, kMenuColumn, kMenuBarHeight},
    {"Sprayline.Menu.Title.Normal", MenuSlot(1), kMenuTop, kMenuColumn, kMenuBarHeight},
    {"Sprayline.Menu.Title.Hover", MenuSlot(2), kMenuTop, kMenuColumn, kMenuBarHeight},
    {"Sprayline.Menu.Title.Open", MenuSlot(3), kMenuTop, kMenuColumn, kMenuBarHeight},
    {"Sprayline.Menu.Title.Disabled", MenuSlot(4), kMenuTop, kMenuColumn, kMenuBarHeight},
    // The popup's background, its items' looks (normal, hovered, disabled), the separator and the marks.
    {"Sprayline.Menu.Popup", MenuSlot(5), kMenuTop, kMenuColumn, kMenuColumn},
    {"Sprayline.Menu.Item.Normal", MenuSlot(6), kMenuTop, kMenuColumn, kMenuItemHeight},
    {"Sprayline.Menu.Item.Hover", MenuSlot(7), kMenuTop, kMenuColumn, kMenuItemHeight},
    {"Sprayline.Menu.Item.Disabled", MenuSlot(8), kMenuTop, kMenuColumn, kMenuItemHeight},
    {"Sprayline.Menu.Separator", MenuSlot(9), kMenuTop, kMenuColumn, kMenuSeparatorHeight},
    {"Sprayline.Menu.CheckMark", MenuSlot(10), kMenuTop, kMenuMarkSize, kMenuMarkSize},
    {"Sprayline.Menu.SubmenuMark", MenuSlot(11), kMenuTop, kMenuMarkSize, kMenuMarkSize},
};

} // namespace SpriteSheet
