// Draws the updater's sprite sheet, the art that the skin cuts its image parts from, and writes it as a PNG.
// The art is the program's own and is made by the build, so the repository holds no picture.
//
// Where each sprite lies comes from the sheet's layout table (SpriteSheetLayout.h), which the skin's image
// parts follow; here each sprite of that table gets the steps that draw it, in coordinates relative to its
// rectangle. Pixels no sprite covers stay transparent. Colours are straight 0xAARRGGBB.
//
// The program's window icon (resource 128) is drawn here too, at 16 and 32 pixels.
//
// Usage: SpriteSheetGenerator <output PNG> [<16 px icon PNG> <32 px icon PNG>]

#include "FirmwareUpdater/Panel/art/SpriteSheetLayout.h"
#include "Platform/Graphics/Path.h"
#include "Platform/Graphics/Png.h"
#include "Platform/Graphics/Surface.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Platform::Graphics::Path;
using Platform::Graphics::PointF;
using Platform::Graphics::Rect;
using Platform::Graphics::Surface;
using SpriteSheet::kSprites;

// The panel's colours: a calm light grey under the dark label text and a blue band that matches the button
// faces.
constexpr uint32_t kPanelTop = 0xFFF8F9FB;
constexpr uint32_t kPanelBottom = 0xFFECEFF3;
constexpr uint32_t kHeaderBand = 0xFF2F6DB5;
constexpr uint32_t kHeaderEdge = 0xFF22568F;
constexpr uint32_t kOutline = 0xFFA7AFBA;
constexpr uint32_t kRule = 0xFFD5DAE1;

// The header band of the window background is a thin accent: the strip below it stays plain for the menu bar
// to come. A faint rule parts the versions above from the messages below.
constexpr int32_t kHeaderHeight = 6;
constexpr int32_t kRuleY = 78;

// A face of a button: its fill from top to bottom and its edge.
struct Face {
    uint32_t top;
    uint32_t bottom;
    uint32_t edge;
};

// The blue faces keep white text above 4.5:1 from their lightest row; the disabled face is light, for dark
// text.
constexpr Face kNormal{0xFF3270B5, 0xFF2960A3, 0xFF22568F};
constexpr Face kHover{0xFF3A78C0, 0xFF2F6AB0, 0xFF22568F};
constexpr Face kPressed{0xFF24578F, 0xFF1F4E85, 0xFF1A4270};
constexpr Face kDisabled{0xFFE3E6EA, 0xFFD9DDE2, 0xFFC2C8D0};
constexpr uint32_t kFocusRing = 0xE6FFFFFF;

constexpr uint32_t kTrackTop = 0xFFE6E9ED;
constexpr uint32_t kTrackBottom = 0xFFF6F7F9;
constexpr uint32_t kFillTop = 0xFFB5D3F2;
constexpr uint32_t kFillBottom = 0xFF93BDE8;

// The menu: a bar in the panel's light tone over a faint rule, the open title in the buttons' blue for white
// text, a white popup whose hovered item is a clear light blue, and marks in the label text's colour. A fill
// of no rule has no rule row.
struct Column {
    uint32_t top;
    uint32_t bottom;
    uint32_t rule;
};

constexpr Column kMenuBar{kPanelTop, 0xFFF0F2F5, kRule};
constexpr Column kTitleHover{0xFFE7F0FA, 0xFFDBE7F5, kRule};
constexpr Column kTitleOpen{kNormal.top, kNormal.bottom, 0};
constexpr Column kMenuWhite{0xFFFFFFFF, 0xFFFFFFFF, 0};
constexpr Column kItemHover{0xFFD3E3F5, 0xFFD3E3F5, 0};
constexpr uint32_t kMark = 0xFF1E2329;

// The opaque colour step / steps of the way from one colour to the other.
uint32_t Mix(uint32_t from, uint32_t to, int32_t step, int32_t steps) {
    if (steps <= 0)
        return from;
    uint32_t result = 0xFF000000;
    for (int shift : {16, 8, 0}) {
        const int32_t a = static_cast<int32_t>((from >> shift) & 255);
        const int32_t b = static_cast<int32_t>((to >> shift) & 255);
        const int32_t channel = a + ((b - a) * step + steps / 2) / steps;
        result |= static_cast<uint32_t>(channel) << shift;
    }
    return result;
}

// One row at a time: the surface has no gradients, and these are only a few levels deep.
void FillVerticalGradient(Surface& surface, const Rect& area, uint32_t top, uint32_t bottom) {
    for (int32_t row = 0; row < area.height; ++row)
        surface.FillRect({area.x, area.y + row, area.width, 1}, Mix(top, bottom, row, area.height - 1));
}

// The outline of a rectangle with rounded corners, the arcs in short straight steps.
Path RoundedRect(float x, float y, float width, float height, float radius) {
    constexpr int kSteps = 6;
    const PointF centres[] = {{x + width - radius, y + radius},
                              {x + width - radius, y + height - radius},
                              {x + radius, y + height - radius},
                              {x + radius, y + radius}};
    std::vector<PointF> points;
    for (int corner = 0; corner < 4; ++corner) {
        for (int step = 0; step <= kSteps; ++step) {
            const double angle = std::numbers::pi / 2 * (corner - 1 + static_cast<double>(step) / kSteps);
            points.push_back({centres[corner].x + radius * static_cast<float>(std::cos(angle)),
                              centres[corner].y + radius * static_cast<float>(std::sin(angle))});
        }
    }
    Path path;
    path.AddPolygon(points);
    return path;
}

// The rounded shape filled from top to bottom: each row is the shape clipped to that row, so the corners keep
// their smooth edges.
void FillRoundedGradient(Surface& surface, const Rect& size, const Path& shape, uint32_t top,
                         uint32_t bottom) {
    for (int32_t row = 0; row < size.height; ++row) {
        surface.SetClip(0, row, size.width, 1);
        surface.FillPath(shape, Mix(top, bottom, row, size.height - 1));
    }
    surface.SetClip(0, 0, size.width, size.height);
}

void DrawBackground(Surface& surface, const Rect& size) {
    const int32_t w = size.width;
    const int32_t h = size.height;
    surface.FillRect({0, 0, w, kHeaderHeight}, kHeaderBand);
    surface.FillRect({0, kHeaderHeight, w, 1}, kHeaderEdge);
    FillVerticalGradient(surface, {0, kHeaderHeight + 1, w, h - kHeaderHeight - 1}, kPanelTop, kPanelBottom);
    surface.FillRect({20, kRuleY, w - 40, 1}, kRule);
    surface.StrokeRect({0, 0, w - 1, h - 1}, kOutline, 1);
}

// The focus ring runs inside the edge, clear of the caption.
template <const Face& face, bool focused>
void DrawButton(Surface& surface, const Rect& size) {
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    FillRoundedGradient(surface, size, RoundedRect(0, 0, w, h, 4), face.edge, face.edge);
    FillRoundedGradient(surface, size, RoundedRect(1, 1, w - 2, h - 2, 3), face.top, face.bottom);
    if (focused)
        surface.StrokePath(RoundedRect(3.5f, 3.5f, w - 7, h - 7, 2), kFocusRing, 1);
}

void DrawTrack(Surface& surface, const Rect& size) {
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    FillRoundedGradient(surface, size, RoundedRect(0, 0, w, h, 3), SpriteSheet::kTrackEdge,
                        SpriteSheet::kTrackEdge);
    FillRoundedGradient(surface, size, RoundedRect(1, 1, w - 2, h - 2, 2), kTrackTop, kTrackBottom);
}

void DrawOverlay(Surface& surface, const Rect& size) {
    FillVerticalGradient(surface, size, kFillTop, kFillBottom);
}

// One column of a menu fill, its rule, if any, along the bottom.
template <const Column& column>
void DrawColumn(Surface& surface, const Rect& size) {
    const int32_t fill = size.height - (column.rule != 0 ? 1 : 0);
    FillVerticalGradient(surface, {0, 0, size.width, fill}, column.top, column.bottom);
    if (column.rule != 0)
        surface.FillRect({0, fill, size.width, 1}, column.rule);
}

// The popup's white with the rule across its middle row.
void DrawSeparator(Surface& surface, const Rect& size) {
    surface.FillRect(size, kMenuWhite.top);
    surface.FillRect({0, size.height / 2, size.width, 1}, kRule);
}

// The marks are drawn pixel by pixel: at their size a shape without antialiasing would come out ragged. "#"
// is the mark's colour; the rest stays clear.
using PixelArt = const char* const[SpriteSheet::kMenuMarkSize];

// clang-format off
// A tick, for a checked item.
constexpr PixelArt kCheckMark{
    "............",
    "............",
    "............",
    "..........##",
    ".........##.",
    "........##..",
    ".##....##...",
    "..##..##....",
    "...####.....",
    "....##......",
    "............",
    "............",
};

// A small triangle pointing right, for an item that opens a submenu.
constexpr PixelArt kSubmenuMark{
    "............",
    "............",
    "....#.......",
    "....##......",
    "....###.....",
    "....####....",
    "....####....",
    "....###.....",
    "....##......",
    "....#.......",
    "............",
    "............",
};
// clang-format on

template <const PixelArt& art>
void DrawMark(Surface& surface, const Rect& /*size*/) {
    for (int32_t y = 0; y < SpriteSheet::kMenuMarkSize; ++y) {
        for (int32_t x = 0; x < SpriteSheet::kMenuMarkSize; ++x) {
            if (art[y][x] == '#')
                surface.FillRect({x, y, 1, 1}, kMark);
        }
    }
}

// The icon: a keyboard's white and black keys on the header's blue, on a square of the given side.
void DrawIcon(Surface& surface, int32_t side) {
    const int32_t edge = side / 16;
    surface.FillRect({0, 0, side, side}, kHeaderEdge);
    surface.FillRect({edge, edge, side - 2 * edge, side - 2 * edge}, kHeaderBand);
    // Four white keys over the lower three quarters, with two black keys between them.
    const int32_t top = side / 4;
    const int32_t keyWidth = (side - 2 * edge) / 4;
    const int32_t left = (side - 4 * keyWidth) / 2;
    for (int32_t key = 0; key < 4; ++key)
        surface.FillRect({left + key * keyWidth + 1, top, keyWidth - 1, side - top - 2 * edge}, 0xFFFFFFFF);
    for (int32_t key : {1, 3})
        surface.FillRect({left + key * keyWidth - keyWidth / 4, top, keyWidth / 2 + 1, (side - top) / 2},
                         0xFF1B1E23);
}

// Written whole or not at all, so that an interrupted build leaves no short file behind.
bool WriteWhole(const Surface& surface, const std::string& output) {
    const std::string partial = output + ".partial";
    // The program decodes them at every start.
    if (Platform::Graphics::WritePngFile(*surface.ToImage(), partial,
                                         Platform::Graphics::PngPacking::kQuickToDecode) &&
        std::rename(partial.c_str(), output.c_str()) == 0)
        return true;
    std::remove(partial.c_str());
    return false;
}

// How each sprite of the layout is drawn, in the layout's order.
using DrawSprite = void (*)(Surface& surface, const Rect& size);
constexpr DrawSprite kDrawings[] = {
    &DrawBackground,
    &DrawButton<kNormal, false>,
    &DrawButton<kHover, false>,
    &DrawButton<kPressed, false>,
    &DrawButton<kNormal, true>,
    &DrawButton<kHover, true>,
    &DrawButton<kPressed, true>,
    &DrawButton<kDisabled, false>,
    &DrawTrack,
    &DrawOverlay,
    &DrawColumn<kMenuBar>,
    &DrawColumn<kMenuBar>,
    &DrawColumn<kTitleHover>,
    &DrawColumn<kTitleOpen>,
    &DrawColumn<kMenuBar>,
    &DrawColumn<kMenuWhite>,
    &DrawColumn<kMenuWhite>,
    &DrawColumn<kItemHover>,
    &DrawColumn<kMenuWhite>,
    &DrawSeparator,
    &DrawMark<kCheckMark>,
    &DrawMark<kSubmenuMark>,
};
static_assert(std::size(kDrawings) == std::size(kSprites), "every sprite of the layout is drawn");

Rect Place(const SpriteSheet::SpriteRect& sprite) {
    return {sprite.x, sprite.y, sprite.width, sprite.height};
}

// A sprite outside the sheet or over another would be cut or drawn over without a word.
bool CheckLayout() {
    const Rect sheet{0, 0, SpriteSheet::kSheetWidth, SpriteSheet::kSheetHeight};
    bool good = true;
    for (const SpriteSheet::SpriteRect& sprite : kSprites) {
        const Rect place = Place(sprite);
        if (place.IsEmpty() || place.Intersection(sheet) != place) {
            std::fprintf(stderr, "sprite %.*s lies outside the sheet\n", static_cast<int>(sprite.part.size()),
                         sprite.part.data());
            good = false;
        }
        for (const SpriteSheet::SpriteRect& other : kSprites) {
            if (&other < &sprite && !place.Intersection(Place(other)).IsEmpty()) {
                std::fprintf(stderr, "sprites %.*s and %.*s overlap\n", static_cast<int>(other.part.size()),
                             other.part.data(), static_cast<int>(sprite.part.size()), sprite.part.data());
                good = false;
            }
        }
    }
    return good;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <output PNG> [<16 px icon PNG> <32 px icon PNG>]\n",
                     argc > 0 ? argv[0] : "SpriteSheetGenerator");
        return 2;
    }
    if (!CheckLayout())
        return 1;
    Surface surface(SpriteSheet::kSheetWidth, SpriteSheet::kSheetHeight);
    for (size_t index = 0; index < std::size(kSprites); ++index) {
        const SpriteSheet::SpriteRect& sprite = kSprites[index];
        surface.SetTranslation(sprite.x, sprite.y);
        surface.SetClip(0, 0, sprite.width, sprite.height);
        kDrawings[index](surface, {0, 0, sprite.width, sprite.height});
    }
    surface.Flush();
    bool written = WriteWhole(surface, argv[1]);
    for (int index = 2; index < argc && written; ++index) {
        const int32_t side = index == 2 ? 16 : 32;
        Surface icon(side, side);
        DrawIcon(icon, side);
        icon.Flush();
        written = WriteWhole(icon, argv[index]);
    }
    if (!written) {
        std::fprintf(stderr, "%s: cannot write its pictures\n", argv[0]);
        return 1;
    }
    return 0;
}
