/*
 * A table of small fixed drawings, each a name, a size and a function that paints it through an
 * LRenderer with the bitmaps of a SpriteSheet. The functions capture nothing and take their
 * colours from the shared constants, so a scene depends on nothing but the renderer and the sheet
 * it is given. Order matters within a scene: a later call paints over an earlier one, and most
 * scenes begin by filling their whole area. A change to a number here changes the picture that the
 * stored goldens show.
 */
#pragma once

#include "OVFramework/Renderer/Renderer.h"
#include "tests/Support/SpriteSheet.h"

#include <functional>

namespace OV {

// The scenes that both drawing back ends paint for the goldens: one drawing of each, so that the OpenGL back
// end is held to the 2-D back end's golden of the very same scene.
struct GoldenScene {
    // The golden's name after its back end's prefix.
    const char* name;
    // The coordinates inside draw are written for this size and don't follow it: a scene that
    // grows needs its background fill changed as well.
    int32_t width;
    int32_t height;
    std::function<void(LRenderer&, const SpriteSheet&)> draw;
};

// The fourth component is the opacity. kSceneHalfBlue is the one colour here that lets what lies
// under it show through, so blending is seen where it is used.
inline const ColorT<float> kScenePaper{0.95f, 0.95f, 0.9f, 1}, kSceneInk{0.1f, 0.1f, 0.3f, 1},
    kSceneRed{1, 0, 0, 1}, kSceneGreen{0, 0.6f, 0, 1}, kSceneBlue{0, 0, 1, 1}, kSceneHalfBlue{0, 0, 1, 0.5f};

inline const GoldenScene kGoldenScenes[] = {
    {"sprites", 96, 48,
     [](LRenderer& renderer, const SpriteSheet& sprites) {
         renderer.FillRect({0, 0, 96, 48}, kScenePaper, true);
         renderer.DrawBitmap(sprites.framed, {2, 2, 10, 10}, 0);
         renderer.DrawBitmap(sprites.checker, {14, 2, 10, 10}, 1);
         renderer.DrawBitmap(sprites.mask, {26, 2, 10, 10}, 2);
         // A bitmap cut out of another, so that a back end has to draw from the inside of a
         // picture and not from its corner.
         renderer.DrawBitmap(sprites.framed->CreateSubBitmap(3, 3, 4, 4), {40, 2, 4, 4}, 0);
         renderer.DrawBitmap(sprites.framed, {48, 2, 20, 20}, 0); // doubled
         renderer.DrawBitmap(sprites.checker, {72, 2, 15, 7}, 0); // squeezed and widened
         renderer.DrawBitmap(sprites.strip, {2, 26, 80, 20}, 0);
     }},
    {"colorized_mask", 48, 16,
     [](LRenderer& renderer, const SpriteSheet& sprites) {
         RCPtr<LColorizer> orange = LColorizer::Create();
         orange->color = {1, 0.5f, 0, 1};
         // The three part bitmaps differ in what they are given: a mask alone, a picture alone,
         // and neither, each with the same orange colorizer.
         const RCPtr<LBitmap> shape = LBitmap::CreatePartBitmap(orange, 0.8f, 10, 10, nullptr, sprites.mask);
         const RCPtr<LBitmap> tinted =
             LBitmap::CreatePartBitmap(orange, 0.5f, 10, 10, sprites.framed, nullptr);
         const RCPtr<LBitmap> fill = LBitmap::CreatePartBitmap(orange, 0.5f, 10, 10, nullptr, nullptr);
         renderer.FillRect({0, 0, 48, 16}, kSceneInk, true);
         // The plain mask comes first, to be seen beside its colorized form. The four drawings are
         // 10 wide and start 12 apart, so the last, at 38, ends exactly at the scene's edge of 48.
         renderer.DrawBitmap(sprites.mask, {2, 3, 10, 10}, 0);
         renderer.DrawBitmap(shape, {14, 3, 10, 10}, 0);
         renderer.DrawBitmap(tinted, {26, 3, 10, 10}, 0);
         renderer.DrawBitmap(fill, {38, 3, 10, 10}, 0);
     }},
    {"nested_clips", 64, 48,
     [](LRenderer& renderer, const SpriteSheet& sprites) {
         renderer.FillRect({0, 0, 64, 48}, kScenePaper, true);
         // The edges lie between pixels (8.4 and 6.5), so the golden also holds how a back end
         // treats a clip that is not on whole pixels.
         CAutoClip outer(renderer, {8.4, 6.5, 40, 30}, {8.4, 6.5, 40, 30}, nullptr);
         // Far larger than the scene on all sides, so that the edge of the green is the clip's and
         // not the rectangle's.
         renderer.FillRect({-100, -100, 300, 300}, kSceneGreen, true);
         {
             // Cut by the outer clip on the right and at the bottom.
             CAutoClip inner(renderer, {20, 10, 40, 40}, {16, 6, 30, 30}, nullptr);
             renderer.FillRect({-100, -100, 300, 300}, kSceneHalfBlue, true);
             renderer.DrawBitmap(sprites.brick, {-6, 4, 15, 15}, 1);
         }
         // Drawn after inner has been destroyed and while outer still lives, so it shows whether
         // the outer clip is back in force.
         renderer.DrawRect({1, 1, 10, 10}, kSceneRed, 1);
     }},
    {"tiled_background", 100, 40,
     [](LRenderer& renderer, const SpriteSheet& sprites) {
         renderer.DrawBitmap(sprites.brick, {0, 0, 25, 25}, 1);  // copies, the last ones cut
         renderer.DrawBitmap(sprites.brick, {30, 0, 70, 40}, 1); // the repeating fill
         renderer.DrawBitmap(sprites.checker, {0, 28, 25, 12}, 1);
     }},
    {"strokes_polygons", 80, 48,
     [](LRenderer& renderer, const SpriteSheet&) {
         PolylineT<float> star, zigzag;
         // Each point is joined to one two corners further on, so the outline crosses itself and
         // goes round the middle twice. The fill rule decides the middle: a nonzero rule paints
         // it, an even-odd one leaves a hole.
         for (const PointT<float>& point : {PointT<float>{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}})
             star.points.Add(point);
         for (const PointT<float>& point : {PointT<float>{0, 0}, {6, 10}, {12, 0}, {18, 10}})
             zigzag.points.Add(point);
         // Set on the zigzag alone; the star keeps the width that a new polyline has.
         zigzag.lineWidth = 2;
         renderer.FillRect({0, 0, 80, 48}, kScenePaper, true);
         renderer.DrawRect({2, 2, 20, 12}, kSceneInk, 1);
         renderer.DrawRect({26, 2, 20, 12}, kSceneRed, 3);
         renderer.DrawLine({50, 2}, {76, 14}, kSceneBlue, 1);
         // Thinner than one pixel, and it ends at (76, 14) like the slanted line before it.
         renderer.DrawLine({50, 14}, {76, 14}, kSceneGreen, 0.5f);
         // The star's points span 20 x 19, so from {2, 20} it reaches to x 22 and y 39, clear of
         // its outline at x 26.
         renderer.FillPolygon(star, kSceneRed, {2, 20}, {1, 1}, true);
         renderer.DrawPolygon(star, kSceneInk, {26, 20}, {1, 1}, true);
         renderer.DrawPolyline(zigzag, kSceneBlue, {50, 20}, {1, 1}, false);
         renderer.DrawLineSegments(zigzag, kSceneGreen, {50, 34}, {1, 1}, false);
         // At half size in the corner, the star covers part of the ink frame drawn first, so it
         // has to come after it for the blending to show.
         renderer.FillPolygon(star, kSceneHalfBlue, {0, 0}, {0.5f, 0.5f}, false);
     }},
};

} // namespace OV
