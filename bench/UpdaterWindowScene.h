#pragma once

#include "OVFramework/Renderer/Renderer.h"

namespace OV {

// The updater's window: an opaque background picture, button faces cut from a sheet, the progress bar, and
// three lines of text: a label, the status line and a caption. The benchmarks of the back ends draw it.
class UpdaterWindowScene {
public:
    static constexpr int32_t kWidth = 400, kHeight = 311;
    static constexpr const char16_t* kStatusLine = u"Updating the keyboard: 42 % sent";

    UpdaterWindowScene();
    // Draws the window into the paint under way, its text when told.
    void Draw(LRenderer& renderer, bool withText) const;

    const RCPtr<LFont>& GetFont() const { return m_font; }

private:
    RCPtr<LBitmap> m_background, m_sheet, m_face, m_bar;
    RCPtr<LFont> m_font = LFont::Create(u"Arial", 8.25f, 0);
    RCPtr<LFont> m_boldFont = LFont::Create(u"Arial", 8.25f, LFont::kBold);
};

} // namespace OV
