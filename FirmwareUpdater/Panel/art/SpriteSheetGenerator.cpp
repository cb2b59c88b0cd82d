// Draws the updater's sprite sheet, the art that the skin cuts its image parts from, and writes it as a PNG.
// The art is the program's own and is made by the build, so the repository holds no picture.
//
// Each sprite is a row of the table below: the rectangle the skin names (ImageLocX, ImageLocY and the part's
// size) and the steps that draw it, in coordinates relative to that rectangle. Pixels no sprite covers stay
// transparent. Colours are straight 0xAARRGGBB.
//
// The program's window icon (resource 128) is drawn here too, at 16 and 32 pixels.
//
// Usage: SpriteSheetGenerator <output PNG> [<16 px icon PNG> <32 px icon PNG>]

#include "Platform/Graphics/Png.h"
#include "Platform/Graphics/Surface.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using Platform::Graphics::Rect;
using Platform::Graphics::Surface;

// Room below and beside the background for the button faces, the progress bar's parts and the icons to come.
constexpr int32_t kSheetWidth = 512;
constexpr int32_t kSheetHeight = 768;

// The panel's colours: a calm light grey under the dark label text and a blue band that matches the button
// faces.
constexpr uint32_t kPanelTop = 0xFFF8F9FB;
constexpr uint32_t kPanelBottom = 0xFFECEFF3;
constexpr uint32_t kHeaderBand = 0xFF2F6DB5;
constexpr uint32_t kHeaderEdge = 0xFF22568F;
constexpr uint32_t kOutline = 0xFFA7AFBA;

// The header band of the window background ends well above the first label (y 16). Below it the panel stays
// plain: the progress bar ends only six pixels above the buttons, too close for a rule between them.
constexpr int32_t kHeaderHeight = 6;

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

// One row at a time: the surface has no gradients, and this one is only a few levels deep.
void FillVerticalGradient(Surface& surface, const Rect& area, uint32_t top, uint32_t bottom) {
    for (int32_t row = 0; row < area.height; ++row)
        surface.FillRect({area.x, area.y + row, area.width, 1}, Mix(top, bottom, row, area.height - 1));
}

void DrawBackground(Surface& surface, const Rect& size) {
    const int32_t w = size.width;
    const int32_t h = size.height;
    surface.FillRect({0, 0, w, kHeaderHeight}, kHeaderBand);
    surface.FillRect({0, kHeaderHeight, w, 1}, kHeaderEdge);
    FillVerticalGradient(surface, {0, kHeaderHeight + 1, w, h - kHeaderHeight - 1}, kPanelTop, kPanelBottom);
    surface.StrokeRect({0, 0, w - 1, h - 1}, kOutline, 1);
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
    if (Platform::Graphics::WritePngFile(*surface.ToImage(), partial) &&
        std::rename(partial.c_str(), output.c_str()) == 0)
        return true;
    std::remove(partial.c_str());
    return false;
}

struct Sprite {
    const char* part;
    Rect place;
    void (*draw)(Surface& surface, const Rect& size);
};

const Sprite kSprites[] = {
    {"Sprayline.BackgroundImage", {0, 0, 400, 311}, &DrawBackground},
};

// A sprite outside the sheet or over another would be cut or drawn over without a word.
bool CheckLayout() {
    const Rect sheet{0, 0, kSheetWidth, kSheetHeight};
    bool good = true;
    for (const Sprite& sprite : kSprites) {
        if (sprite.place.IsEmpty() || sprite.place.Intersection(sheet) != sprite.place) {
            std::fprintf(stderr, "sprite %s lies outside the sheet\n", sprite.part);
            good = false;
        }
        for (const Sprite& other : kSprites) {
            if (&other < &sprite && !sprite.place.Intersection(other.place).IsEmpty()) {
                std::fprintf(stderr, "sprites %s and %s overlap\n", other.part, sprite.part);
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
    Surface surface(kSheetWidth, kSheetHeight);
    for (const Sprite& sprite : kSprites) {
        surface.SetTranslation(sprite.place.x, sprite.place.y);
        surface.SetClip(0, 0, sprite.place.width, sprite.place.height);
        sprite.draw(surface, {0, 0, sprite.place.width, sprite.place.height});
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
