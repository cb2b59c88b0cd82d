/*
 * Makes its bitmaps in code, so no image file is needed, and draws them as one fixed picture. The
 * constructor prepares them once; Draw changes no member and can be repeated for each frame. Later
 * calls paint over earlier ones, so the background comes first and the text last.
 */
#include "bench/UpdaterWindowScene.h"

#include "OVFramework/Utilities/Graphics/BitmapData.h"

namespace OV {

UpdaterWindowScene::UpdaterWindowScene() {
    m_background = LBitmap::CreateFilledBitmap(kWidth, kHeight, {0, 0, 0, 1});
    {
        LBitmapData pixels(m_background, LBitmapData::kWrite);
        for (int32_t y = 0; y < kHeight; ++y) {
            // Opaque, with red following x and green following y, each starting again after 255: x
            // = 300 gives red 44.
            for (int32_t x = 0; x < kWidth; ++x)
                *pixels.GetPixelAddress(x, y) =
                    static_cast<int32_t>(0xFF000000u | (x & 255) << 16 | (y & 255) << 8 | 0x40);
        }
    }
    m_sheet = LBitmap::CreateFilledBitmap(64, 32, {0.2f, 0.4f, 0.8f, 1});
    m_face = m_sheet->CreateSubBitmap(0, 0, 16, 16);
    m_bar = m_sheet->CreateSubBitmap(16, 0, 8, 16);
}

void UpdaterWindowScene::Draw(LRenderer& renderer, bool withText) const {
    const ColorT<float> text{1, 1, 1, 1};
    renderer.DrawBitmap(m_background, {0, 0, kWidth, kHeight}, 0);
    // Left edges at 20, 115, 210 and 305; the last face ends at 385, inside the width of 400.
    for (int32_t button = 0; button < 4; ++button)
        renderer.DrawBitmap(m_face, {20 + button * 95, 150, 80, 28}, 0);
    renderer.FillRect({20, 214, 360, 50}, {0.1f, 0.1f, 0.1f, 1}, true);
    renderer.DrawBitmap(m_bar, {22, 216, 200, 46}, 1);
    renderer.DrawRect({20, 214, 359, 49}, {1, 1, 1, 1}, 1);
    if (!withText)
        return;
    renderer.DrawText(u"Firmware file: KD25_Firmware_1.0.4.led", m_font, {20, 110}, text);
    renderer.DrawText(kStatusLine, m_font, {20, 276}, text);
    renderer.DrawText(u"KD25 Firmware Updater", m_boldFont, {20, 12}, text);
}

} // namespace OV
