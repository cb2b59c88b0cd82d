/*
 * Decodes PNG files and embedded resources into bitmaps and keeps the named ones in one map, so
 * that loading a name again gives the same object. Load adds an entry and
 * ReleaseInternalReferences takes it out. A sub-bitmap has no pixels of its own: it holds its
 * owner and reads the owner's image, with its rectangle as the offset. ApplyColorizer tints pixels
 * in place, so CreatePartBitmap clones first. The map and the resource finder are shared state
 * without a lock.
 */
#include "OVFramework/Utilities/Graphics/Bitmap.h"

#include "OVFramework/Utilities/Graphics/BitmapData.h"
#include "OVFramework/Utilities/Storage/OVFile.h"
#include "Platform/Graphics/Png.h"

#include <algorithm>
#include <map>
#include <string>

namespace OV {

namespace {

constexpr const char* kSource = "Utilities\\Graphics\\Bitmap";
constexpr std::u16string_view kResourcePrefix = u"::";

// A function-local static is built on first use, so a finder can be set even while other statics
// are still being initialised.
LBitmap::ResourceFinder& Finder() {
    static LBitmap::ResourceFinder finder;
    return finder;
}

// Keys ordered by code units. The registry's references are internal references of the bitmaps; at exit
// they are handed back without running the hook that would erase from the map being destroyed.
class Registry {
public:
    ~Registry() {
        std::map<std::u16string, RCPtr<LBitmap>> entries;
        // With the entries moved out first, a ReleaseInternalReferences that runs during this loop
        // finds no entry and erases nothing.
        entries.swap(m_entries);
        for (auto& [key, bitmap] : entries)
            bitmap->RemoveInternalReference();
    }
    std::map<std::u16string, RCPtr<LBitmap>>& Entries() { return m_entries; }

private:
    std::map<std::u16string, RCPtr<LBitmap>> m_entries;
};

std::map<std::u16string, RCPtr<LBitmap>>& Entries() {
    static Registry registry;
    return registry.Entries();
}

// Copies the text, so that a map key does not depend on the buffer of the WString it came from.
std::u16string KeyText(const WString& key) {
    return std::u16string(key.GetView());
}

bool IsResourceName(const WString& name) {
    return name.GetView().starts_with(kResourcePrefix);
}

std::unique_ptr<Platform::Graphics::Image> Decode(const WString& name) {
    const std::string text(name.ToUTF8().GetBuffer());
    if (!IsResourceName(name))
        return Platform::Graphics::DecodePngFile(text);
    if (!Finder())
        return nullptr;
    // The finder gets the spelling of this Load, not the upper-case key: "::Logo" and "::LOGO"
    // share one entry, but only the spelling that was decoded reached the finder.
    const std::optional<std::span<const unsigned char>> bytes = Finder()("GDIPLUS", text);
    return bytes ? Platform::Graphics::DecodePng(*bytes) : nullptr;
}

// Works out channel * keep + add on a 0 to 1 scale; the 0.5 rounds to nearest, since the cast
// truncates. Channel 100 with keep 0.5 and add 0.25 gives 113.75 + 0.5, stored as 114.
uint8_t Blend(uint32_t channel, float keep, float add) {
    const float value = (static_cast<float>(channel) / 255.0f * keep + add) * 255.0f + 0.5f;
    // Alphas above 1 would push the sum out of the byte; it saturates there instead.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

// Affects later decodes only: bitmaps already in the registry are returned without asking the
// finder.
void LBitmap::SetResourceFinder(ResourceFinder finder) {
    Finder() = std::move(finder);
}

// Leaves the name empty, which marks the bitmap as unregistered for ReleaseInternalReferences.
LBitmap::LBitmap(const RectT<int32_t>& rect, std::unique_ptr<Platform::Graphics::Image> image,
                 const ConstRCPtr<LBitmap>& owner)
    : m_rect(rect), m_owner(owner), m_image(std::move(image)) {}

LBitmap::LBitmap(const WString& name, const WString& key) : m_name(name), m_key(key), m_image(Decode(name)) {
    if (m_image)
        m_rect = {0, 0, m_image->GetWidth(), m_image->GetHeight()};
}

LBitmap::~LBitmap() = default;

RCPtr<LBitmap> LBitmap::Load(const WString& name) {
    const WString key = IsResourceName(name) ? name.ToUpper() : File::GetLongPathName(name);
    if (key.IsEmpty())
        return nullptr;
    auto& entries = Entries();
    if (const auto found = entries.find(KeyText(key)); found != entries.end())
        return found->second;
    RCPtr<LBitmap> bitmap(new LBitmap(name, key));
    // A failed decode is not registered, so a later Load of the same name tries again.
    if (!bitmap->m_image)
        return nullptr;
    entries.emplace(KeyText(key), bitmap);
    // Counts the map's reference as internal; ReleaseInternalReferences or the registry's
    // destructor takes this one count back.
    bitmap->AddInternalReference();
    return bitmap;
}

OVRESULT LBitmap::ReleaseInternalReferences() {
    if (!m_name.IsEmpty()) {
        auto& entries = Entries();
        const auto found = entries.find(KeyText(m_key));
        // The entry must be this very object before it is erased; another bitmap could stand under
        // the same key.
        if (found != entries.end() && found->second.Get() == this) {
            // Cleared before the reference is given back, so that a nested call skips this block.
            // GetName is empty from here on.
            m_name = WString();
            RemoveInternalReference();
            entries.erase(found);
        }
    }
    return LRefCountedObject::ReleaseInternalReferences();
}

RCPtr<LBitmap> LBitmap::CreateSubBitmap(int32_t x, int32_t y, int32_t width, int32_t height) const {
    // Offsets add up: a part at (5, 5) of a bitmap whose rectangle starts at (10, 20) starts at
    // (15, 25) in the image. With a width or height of 0 or less, x and y are ignored too.
    const RectT<int32_t> rect =
        width <= 0 || height <= 0 ? m_rect : RectT<int32_t>{m_rect.x + x, m_rect.y + y, width, height};
    // A part of a part takes the same owner as its parent, so owners do not form chains, and the
    // reference keeps the image alive.
    const ConstRCPtr<LBitmap> owner = m_owner ? m_owner : ConstRCPtr<LBitmap>(const_cast<LBitmap*>(this));
    return RCPtr<LBitmap>(new LBitmap(rect, nullptr, owner));
}

RCPtr<LBitmap> LBitmap::Clone() const {
    const Platform::Graphics::Image* source = GetSourceImage();
    // The copy starts at (0, 0) because its image holds just the copied area; it has neither owner
    // nor name.
    return RCPtr<LBitmap>(new LBitmap({0, 0, m_rect.width, m_rect.height},
                                      source ? source->CloneArea(GetImageRect()) : nullptr, nullptr));
}

ColorT<float> LBitmap::GetPixel(int32_t x, int32_t y) const {
    const Platform::Graphics::Image* source = GetSourceImage();
    uint32_t argb = 0;
    // The status is written only on failure, so after a good read it still shows an earlier
    // failure.
    if (!source || !source->GetPixel(x + m_rect.x, y + m_rect.y, argb)) {
        m_lastStatus = kInvalidParameter;
        return {};
    }
    return {static_cast<float>((argb >> 16) & 255) / 255.0f, static_cast<float>((argb >> 8) & 255) / 255.0f,
            static_cast<float>(argb & 255) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

RCPtr<LBitmapData> LBitmap::LockPixels() const {
    // The caller gets the whole image of the owner and has to add this bitmap's GetRect offset
    // itself.
    if (m_owner)
        return m_owner->LockPixels();
    return RCPtr<LBitmapData>(
        new LBitmapData(RCPtr<LBitmap>(const_cast<LBitmap*>(this)), LBitmapData::kRead));
}

// For a sub-bitmap this is the owner's image: a write through it shows in every bitmap cut from
// that image.
Platform::Graphics::Image* LBitmap::GetWritableImage() {
    return const_cast<Platform::Graphics::Image*>(GetSourceImage());
}

RCPtr<LBitmap> LBitmap::CreateFilledBitmap(int32_t width, int32_t height, const ColorT<float>& color) {
    if (width <= 0 || height <= 0)
        Raise(ErrorKind::Runtime, {}, {"OV::LBitmap::CreateFilledBitmap", kSource, 319});
    auto image = std::make_unique<Platform::Graphics::Image>(width, height);
    image->Fill(color.ToARGB());
    return RCPtr<LBitmap>(new LBitmap({0, 0, width, height}, std::move(image), nullptr));
}

RCPtr<LBitmap> LBitmap::CreateColorizedBitmap(const ConstRCPtr<LColorizer>& colorizer, float alpha,
                                              int32_t width, int32_t height) {
    if (!colorizer || width <= 0 || height <= 0)
        Raise(ErrorKind::Runtime, {}, {"OV::LBitmap::CreateColorizedBitmap", kSource, 290});
    if (colorizer->IsGradient())
        CreateGradientFilledBitmap(width, height, colorizer, alpha);
    // Works on a copy of the colour, since the colorizer is shared. A colour alpha of 0.5 with
    // alpha 0.5 fills at 0.25.
    ColorT<float> color = colorizer->color;
    color.a *= alpha;
    return CreateFilledBitmap(width, height, color);
}

RCPtr<LBitmap> LBitmap::CreateGradientFilledBitmap(int32_t, int32_t, const ConstRCPtr<LColorizer>&, float) {
    Raise(ErrorKind::Domain, {}, {"OV::LBitmap::CreateGradientFilledBitmap", kSource, 354});
}

RCPtr<LBitmap> LBitmap::CreatePartBitmap(const ConstRCPtr<LColorizer>& colorizer, float alpha, int32_t width,
                                         int32_t height, const ConstRCPtr<LBitmap>& image,
                                         const ConstRCPtr<LBitmap>& mask) {
    if (!colorizer)
        Raise(ErrorKind::Runtime, {}, {"OV::LBitmap::ApplyColorizer", kSource, 366});
    if (image && mask)
        Raise(ErrorKind::Domain, {}, {"OV::LBitmap::ApplyColorizer", kSource, 432});
    if (!image && !mask)
        return CreateColorizedBitmap(colorizer, alpha, width, height);
    // Clone leaves the copy without an image when the rectangle is not wholly inside the source;
    // ApplyColorizer then raises its runtime error.
    RCPtr<LBitmap> copy = (image ? image : mask)->Clone();
    ApplyColorizer(copy, colorizer, alpha);
    return copy;
}

void LBitmap::ApplyColorizer(const RCPtr<LBitmap>& bitmap, const ConstRCPtr<LColorizer>& colorizer,
                             float alpha) {
    if (!bitmap || !colorizer || !bitmap->GetSourceImage())
        Raise(ErrorKind::Runtime, {}, {"OV::LBitmap::ApplyColorizer", kSource, 366});
    // Called only for the error it raises; a gradient does not get past this line.
    if (colorizer->IsGradient())
        CreateColorizedBitmap(colorizer, alpha, bitmap->GetWidth(), bitmap->GetHeight());
    // The colour is multiplied by its weight once, outside the loop. Pure red with alpha 0.5 and
    // alpha 0.5 has c = 0.25, keep = 0.75 and red = 0.25, so a red channel of 100 becomes 139.
    const float c = colorizer->color.a * alpha;
    const float red = colorizer->color.r * c, green = colorizer->color.g * c, blue = colorizer->color.b * c;
    const float keep = 1.0f - c;
    Platform::Graphics::Image& image = *bitmap->GetWritableImage();
    // The loop writes through a raw pointer without checking, so the rectangle must be cut to the
    // image first; no overlap must mean no writes.
    const Platform::Graphics::Rect area = bitmap->GetImageRect().Intersection(image.GetBounds());
    uint32_t* pixels = image.WritablePixels();
    for (int32_t y = area.y; y < area.y + area.height; ++y) {
        for (int32_t x = area.x; x < area.x + area.width; ++x) {
            // Rows follow each other at the full image width, not the rectangle's. The cast to
            // size_t keeps the product from overflowing 32-bit arithmetic.
            uint32_t& pixel = pixels[static_cast<size_t>(y) * image.GetWidth() + x];
            pixel = (pixel & 0xFF000000u) | uint32_t{Blend((pixel >> 16) & 255, keep, red)} << 16 |
                    uint32_t{Blend((pixel >> 8) & 255, keep, green)} << 8 | Blend(pixel & 255, keep, blue);
        }
    }
}

} // namespace OV
