// Draws the updater's sprite sheet, the art that the skin cuts its image parts from, and writes it as a PNG.
// The art is the program's own and is made by the build, so the repository holds no picture.
//
// Each sprite is a row of the table below: the rectangle the skin names (ImageLocX, ImageLocY and the part's
// size) and the steps that draw it, in coordinates relative to that rectangle. Pixels no sprite covers stay
// transparent. Colours are straight 0xAARRGGBB.
//
// Usage: SpriteSheetGenerator <output PNG>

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output PNG>\n", argc > 0 ? argv[0] : "SpriteSheetGenerator");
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
    // Written whole or not at all, so that an interrupted build leaves no short sheet behind.
    const std::string output = argv[1];
    const std::string partial = output + ".partial";
    if (!Platform::Graphics::WritePngFile(*surface.ToImage(), partial) ||
        std::rename(partial.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], output.c_str());
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
