/*
 * Builds the drawable parts of the skin, draws them and finds the colour under a point. A part
 * copies what it needs from its description when it is built, and from then on its bitmap, if it
 * has one, decides both drawing and colour lookup; otherwise its colorizer's plain colour does. A
 * description and its cached part point at each other, and whichever lets go first must clear the
 * other's pointer.
 */
#include "OVFramework/ControlBase/VisualPart.h"

#include "OVFramework/ControlBase/DockedPart.h"
#include "OVFramework/ObjectBase/Exception.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace OV {

namespace {

// The image's rectangle of the named bitmap; null when the name is empty or nothing could be loaded.
RCPtr<LBitmap> LoadImage(const ImageSpec& image) {
    if (image.reference.IsEmpty())
        return RCPtr<LBitmap>();
    const RCPtr<LBitmap> whole = LBitmap::Load(image.reference);
    return whole ? whole->CreateSubBitmap(image.x, image.y, image.width, image.height) : RCPtr<LBitmap>();
}

constexpr const char* kVisualPartSource = "ControlBase\\VisualPart";
constexpr uint32_t kPartTransparentWhite = 0x00FFFFFF;
// Drawn sizes this close to the part's own size count as equal, and GetColorAtPoint then looks the
// point up unscaled.
constexpr float kSizeTolerance = 1.1920929e-6f;

// floor() of a value of 0 or more, except that a value within one part in 2^23 below a whole number gives
// that number: the edges of a source block that a float step lands just short of.
int64_t FloorOfBlockEdge(double value) {
    // With 2.9999999 the added share lifts the sum past 3 and the result is 3; 2.999 stays at 2.
    return TruncateToInt64(value + value * FLT_EPSILON);
}

} // namespace

LVisualPartDescriptor::LVisualPartDescriptor() = default;

// Looks may still hold the part after its description is gone, so the back pointer is cleared
// first. The internal mark is then taken off before the member lets go of its hold.
LVisualPartDescriptor::~LVisualPartDescriptor() {
    if (m_visualPart) {
        m_visualPart->m_descriptor = nullptr;
        m_visualPart->RemoveInternalReference();
    }
}

RCPtr<LVisualPart> LVisualPartDescriptor::GetVisualPart() {
    if (!m_visualPart) {
        // The part takes the sizes, images and alpha factor as they are now; later changes to
        // these fields do not reach a part that is already cached.
        m_visualPart = RCPtr<LVisualPart>(new LVisualPart(*this, alphaFactor));
        // Paired with one RemoveInternalReference, either in the destructor or in
        // LVisualPart::ReleaseInternalReferences.
        m_visualPart->AddInternalReference();
    }
    return m_visualPart;
}

RCPtr<LVisualPart> LDockedPart::GetVisualPart() const {
    return part ? part->GetVisualPart() : RCPtr<LVisualPart>();
}

RCPtr<LVisualPart> LVisualPart::CreateUnshared(LVisualPartDescriptor& descriptor) {
    RCPtr<LVisualPart> part(new LVisualPart(descriptor, 1.0f));
    // The constructor set the back pointer, but the description does not cache this part. Left in
    // place, it would make ReleaseInternalReferences remove a mark that was never added and clear
    // the cache of another part.
    part->m_descriptor = nullptr;
    return part;
}

RCPtr<LVisualPart> LVisualPart::CreateFromBitmap(const RCPtr<LBitmap>& bitmap) {
    return RCPtr<LVisualPart>(new LVisualPart(bitmap));
}

LVisualPart::LVisualPart(const RCPtr<LBitmap>& bitmap)
    : m_bitmap(bitmap), m_width(bitmap ? bitmap->GetWidth() : 0), m_height(bitmap ? bitmap->GetHeight() : 0),
      m_descriptor(nullptr) {}

LVisualPart::LVisualPart(LVisualPartDescriptor& descriptor, float alphaFactor)
    : m_name(descriptor.name), m_bitmap(LoadImage(descriptor.image)), m_width(descriptor.width),
      m_height(descriptor.height), m_resizeType(descriptor.resizeType), m_colorizer(descriptor.colorizer),
      m_alphaFactor(alphaFactor), m_mask(LoadImage(descriptor.mask)), m_descriptor(&descriptor) {
    // The size of the loaded image overrides the described one, and must be settled before the
    // part bitmap below is made with it.
    if (m_bitmap) {
        m_width = m_bitmap->GetWidth();
        m_height = m_bitmap->GetHeight();
    }
    // Only a plain colour without image or mask stays a fill. Everything else that has a colorizer
    // is worked into the bitmap together with the alpha factor, so drawing the bitmap does not
    // apply the factor again.
    if (m_colorizer && (m_bitmap || m_mask || m_colorizer->IsGradient()))
        m_bitmap = LBitmap::CreatePartBitmap(m_colorizer, m_alphaFactor, m_width, m_height, m_bitmap, m_mask);
}

OVRESULT LVisualPart::Draw(LRenderer& renderer, const PointT<float>& size) {
    const int32_t width = RoundToLong(size.x);
    const int32_t height = RoundToLong(size.y);
    if (m_bitmap) {
        renderer.DrawBitmap(m_bitmap, {0, 0, width, height}, m_resizeType);
        return S_OK;
    }
    if (!m_colorizer)
        Raise(ErrorKind::Runtime, {}, {"OV::LVisualPart::Draw", kVisualPartSource, 218});
    ColorT<float> color = m_colorizer->color;
    color.a *= m_alphaFactor;
    if (!(color.a > 0))
        return S_OK;
    RectT<int32_t> rect{0, 0, width, height};
    // Centred, a fill keeps its own size: 20 wide in 100 starts at 40, and in 10 it starts at -5
    // and sticks out on both sides. With the other resize types it covers the whole size.
    if (m_resizeType == LVisualPartDescriptor::kCenter)
        rect = {(width - m_width) / 2, (height - m_height) / 2, m_width, m_height};
    renderer.FillRect(rect, color, true);
    return S_OK;
}

uint32_t LVisualPart::GetColorAtPoint(int32_t x, int32_t y) const {
    // The scaled lookup relies on this check: it may pass positions outside the part and gets a
    // colour with alpha 0 for them.
    if (x < 0 || x >= m_width || y < 0 || y >= m_height)
        return kPartTransparentWhite;
    if (m_bitmap)
        return m_bitmap->GetPixel(x, y).ToARGB();
    if (!m_colorizer)
        Raise(ErrorKind::Runtime, {}, {"OV::LVisualPart::GetColorAtPoint", kVisualPartSource, 91});
    // A gradient has no single colour to answer with; the constructor turns gradients into
    // bitmaps, which are handled above.
    if (m_colorizer->IsGradient())
        Raise(ErrorKind::Runtime, {},
              {"OV::LVisualPart::GetColorAtPoint", kVisualPartSource,
               m_colorizer->type == LColorizer::kRadialGradient ? 81 : 76});
    ColorT<float> color = m_colorizer->color;
    color.a *= m_alphaFactor;
    return color.ToARGB();
}

uint32_t LVisualPart::GetColorAtPoint(const PointT<float>& point, const PointT<float>& drawnSize) const {
    const double partWidth = m_width;
    const double partHeight = m_height;
    if (std::fabs(drawnSize.x - partWidth) <= kSizeTolerance &&
        std::fabs(drawnSize.y - partHeight) <= kSizeTolerance)
        return GetColorAtPoint(RoundToLong(point.x), RoundToLong(point.y));
    // Written as a negation so that NaN fails too. Passing it also means that the drawn size is
    // above 0, which the divisions below need.
    if (!(point.x >= 0 && point.x < drawnSize.x && point.y >= 0 && point.y < drawnSize.y))
        return kPartTransparentWhite;
    switch (m_resizeType) {
    case LVisualPartDescriptor::kTile: {
        const int64_t tileWidth = TruncateToInt64(partWidth + 0.5);
        const int64_t tileHeight = TruncateToInt64(partHeight + 0.5);
        // A tile of no size repeats nothing: there is nothing to see.
        if (tileWidth <= 0 || tileHeight <= 0)
            return kPartTransparentWhite;
        // With a tile 16 wide, point 35.2 rounds to 35 and falls on column 3 of the third tile.
        return GetColorAtPoint(static_cast<int32_t>(TruncateToInt64(point.x + 0.5) % tileWidth),
                               static_cast<int32_t>(TruncateToInt64(point.y + 0.5) % tileHeight));
    }
    case LVisualPartDescriptor::kCenter:
        // A part 20 wide drawn at 100 starts at 40, so point 45 reads column 5 and point 30 lies
        // outside the part.
        return GetColorAtPoint(RoundToLong(point.x - (drawnSize.x - partWidth) * 0.5),
                               RoundToLong(point.y - (drawnSize.y - partHeight) * 0.5));
    case LVisualPartDescriptor::kStretch:
        break;
    default:
        Raise(ErrorKind::Runtime, {}, {"OV::LVisualPart::GetColorAtPoint", kVisualPartSource, 165});
    }
    const double scaleX = partWidth / drawnSize.x;
    const double scaleY = partHeight / drawnSize.y;
    // Enlarged in both directions, each point has one source pixel: 10 wide drawn at 40, point 39
    // gives 9.75 and so column 9.
    if (drawnSize.x >= partWidth && drawnSize.y >= partHeight)
        return GetColorAtPoint(TruncateToLong(scaleX * point.x), TruncateToLong(scaleY * point.y));
    // Shrunk: the point covers a block of source pixels, and any opaque one of them is what shows.
    const double startX = scaleX * point.x;
    const double startY = scaleY * point.y;
    const int64_t left = FloorOfBlockEdge(startX);
    const int64_t top = FloorOfBlockEdge(startY);
    // 40 wide drawn at 10 has scale 4, so point 2 covers columns 8 to 11. A direction that is not
    // shrunk uses a step of 1, and the block is at least one pixel wide.
    const int64_t right = std::max(left + 1, FloorOfBlockEdge(startX + std::max(scaleX, 1.0)));
    const int64_t bottom = std::max(top + 1, FloorOfBlockEdge(startY + std::max(scaleY, 1.0)));
    uint32_t color = kPartTransparentWhite;
    for (int64_t x = left; x < right; ++x) {
        for (int64_t y = top; y < bottom; ++y) {
            color = GetColorAtPoint(static_cast<int32_t>(x), static_cast<int32_t>(y));
            // Any alpha above 0 counts as opaque here. If no pixel has any, the last one looked at
            // is the answer.
            if (color >> 24)
                return color;
        }
    }
    return color;
}

OVRESULT LVisualPart::ReleaseInternalReferences() {
    // Unlink in the same order as the description's destructor: back pointer, internal mark, then
    // the cache's hold. The next GetVisualPart builds a new part. Unshared parts have no
    // description and skip this.
    if (LVisualPartDescriptor* descriptor = m_descriptor) {
        m_descriptor = nullptr;
        RemoveInternalReference();
        descriptor->m_visualPart = nullptr;
    }
    return LRefCountedObject::ReleaseInternalReferences();
}

} // namespace OV
