#pragma once

#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "tests/Support/EmbeddedResourceFinder.h"

namespace OV {

// The renderers' tests' sprite sheet, embedded as "::Sheet.png" (40 x 20: framed sprite, checker, white disc
// mask and brick tile of 10 x 10 each, a colour strip of 40 x 10 below), and its parts.
struct SpriteSheet {
    // Embedded resources are found from now on.
    void LoadSprites() {
        LBitmap::SetResourceFinder(&TestSupport::FindEmbeddedResource);
        sheet = LBitmap::Load(u"::Sheet.png");
        framed = sheet->CreateSubBitmap(0, 0, 10, 10);
        checker = sheet->CreateSubBitmap(10, 0, 10, 10);
        mask = sheet->CreateSubBitmap(20, 0, 10, 10);
        brick = sheet->CreateSubBitmap(30, 0, 10, 10);
        strip = sheet->CreateSubBitmap(0, 10, 40, 10);
    }
    // Lets the bitmaps go; no resources are found any more.
    void UnloadSprites() {
        sheet = framed = checker = mask = brick = strip = nullptr;
        LBitmap::SetResourceFinder(nullptr);
    }

    RCPtr<LBitmap> sheet, framed, checker, mask, brick, strip;
};

} // namespace OV
