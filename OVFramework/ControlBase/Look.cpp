/*
 * Lays out one look, draws it and answers which colour lies under a point. SetDescriptor and
 * SetSize both end in Layout, which works out the client rectangle, the non-client rectangles and
 * the label's box that the drawing and colour methods then read. For drawing, GetUpdateRects
 * brings the device update region into look coordinates, and the parts go through DrawPart, which
 * clips each pass. The label has its own loop because it needs a second clip for its text box.
 */
#include "OVFramework/ControlBase/Look.h"

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/Utilities/Storage/Array.h"

#include <algorithm>
#include <cfloat>

namespace OV {

namespace {

constexpr const char* kSource = "ControlBase\\Look";
constexpr uint32_t kLookTransparentWhite = 0x00FFFFFF;

// Limits to low..high; an empty range gives low.
int64_t Limit(int64_t value, int64_t low, int64_t high) {
    return std::max(low, std::min(value, high));
}

// One axis of a non-client part: its near edge and extent from the edges given, else its own size,
// centred when neither edge is given.
void PlaceNonClientAxis(int64_t extent, bool hasNear, int32_t nearOffset, bool hasFar, int32_t farOffset,
                        int64_t partSize, int32_t& position, int32_t& size) {
    // Far offsets count from the far end, so negative ones lie inside. With extent 100, near 5 and
    // far -10 the part runs from 5 to 90, size 85. With only far -10 and a part size of 20 it runs
    // from 70 to 90. With neither edge and size 21 it starts at 79 / 2 = 39. The sums are made in
    // 64 bits so that they cannot overflow before the narrowing.
    int64_t farEdge = hasFar ? extent + farOffset : extent;
    int64_t nearEdge = hasNear ? nearOffset : 0;
    if (!hasNear && !hasFar) {
        nearEdge = (extent - partSize) / 2;
        farEdge = nearEdge + partSize;
    } else if (!hasNear) {
        nearEdge = farEdge - partSize;
    } else if (!hasFar) {
        farEdge = nearEdge + partSize;
    }
    position = static_cast<int32_t>(nearEdge);
    size = static_cast<int32_t>(farEdge - nearEdge);
}

} // namespace

RCPtr<LLook> LLook::Create(const RCPtr<LLookDescriptor>& descriptor, bool wrap) {
    RCPtr<LLook> look(new LLook());
    look->SetDescriptor(descriptor, wrap);
    return look;
}

// A null descriptor is allowed and clears the parts and the label. The part set through
// SetClientPart is not touched and outlives a change of descriptor.
OVRESULT LLook::SetDescriptor(const RCPtr<LLookDescriptor>& descriptor, bool wrap) {
    m_descriptor = descriptor;
    const LLookDescriptor* look = descriptor.Get();
    m_textForegroundPart =
        look && look->textForegroundPart ? look->textForegroundPart->GetVisualPart() : RCPtr<LVisualPart>();
    if (look && look->hasTextProperties) {
        // An existing label is reused, so a change between two descriptors with text properties
        // does not replace the object that holds the text and font. A descriptor without them
        // drops it, and a label made later has to be given both again.
        if (!m_label)
            m_label = LFontText::Create();
        m_label->SetWrap(wrap);
        m_label->SetAlignment(look->text.hAlign, look->text.vAlign);
    } else {
        m_label = nullptr;
    }
    m_mainPart = look && look->clientPart ? look->clientPart->GetVisualPart() : RCPtr<LVisualPart>();
    const uint32_t count = look ? look->nonClientParts.GetCount() : 0;
    // Both lists get the descriptor's count before Layout runs, since Layout walks them and the
    // descriptor's parts by the same index. The part slots stay null until Layout fills them.
    m_nonClientRects.assign(count, RectT<int32_t>());
    m_nonClientParts.assign(count, RCPtr<LVisualPart>());
    Layout();
    return S_OK;
}

bool LLook::SetSize(int32_t width, int32_t height) {
    if (width == m_width && height == m_height)
        return true;
    m_width = width;
    m_height = height;
    Layout();
    return false;
}

OVRESULT LLook::SetText(const WString& text) {
    return m_label && m_label->SetText(text) ? S_OK : S_FALSE;
}

OVRESULT LLook::SetFont(const RCPtr<LFont>& font) {
    return m_label && m_label->SetFont(font) ? S_OK : S_FALSE;
}

OVRESULT LLook::SetClientPart(const RCPtr<LVisualPartDescriptor>& descriptor, bool replaceMainPart) {
    return SetClientPart(descriptor ? LVisualPart::CreateUnshared(*descriptor) : RCPtr<LVisualPart>(),
                         replaceMainPart);
}

OVRESULT LLook::SetClientPart(const RCPtr<LVisualPart>& part, bool replaceMainPart) {
    if (!part) {
        if (!m_clientPart)
            return S_FALSE;
        // The replace flag may stay set, because DrawClientPart heeds it only while there is a
        // client part.
        m_clientPart = nullptr;
        return S_OK;
    }
    m_clientPart = part;
    m_clientPartReplacesMainPart = replaceMainPart;
    return S_OK;
}

void LLook::GetUpdateRects(const LRenderer& renderer, const RectRegion& updateRegion,
                           std::vector<RectT<double>>& rects) const {
    rects.clear();
    const LRenderContextInfo* context = renderer.GetCurrentRenderContext();
    const PointT<double> translation = context ? context->GetCurrentState().translation : PointT<double>{};
    Array<RectT<int32_t>> device;
    if (m_region.GetCount() == 0) {
        updateRegion.GetRects(device);
    } else {
        // The look's region is copied because Offset changes it in place, and the member has to
        // stay in look coordinates.
        RectRegion own(m_region);
        // The region holds whole pixels, so the translation is truncated here, while the way back
        // below subtracts it in full. With a translation of 10.5 a region starting at 0 moves to
        // 10 and comes back as -0.5.
        own.Offset(TruncateToLong(translation.x), TruncateToLong(translation.y));
        own.Intersect(updateRegion);
        own.GetRects(device);
    }
    for (uint32_t index = 0; index < device.GetCount(); ++index) {
        const RectT<int32_t>& rect = *device.GetItem(index);
        rects.push_back({rect.x - translation.x, rect.y - translation.y, static_cast<double>(rect.width),
                         static_cast<double>(rect.height)});
    }
}

namespace {

// Whether the rectangle and the renderer's current clip overlap: each start lies before the other's end.
bool OverlapsCurrentClip(const LRenderer& renderer, const RectT<double>& rect) {
    const LRenderContextInfo* context = renderer.GetCurrentRenderContext();
    if (!context)
        return true;
    const RectT<double>& clip = context->GetCurrentState().clipRect;
    // The comparisons are strict, so rectangles that merely share an edge do not overlap: a clip
    // from 0 to 10 and a rectangle starting at 10 give false.
    return rect.x < clip.x + clip.width && clip.x < rect.x + rect.width && rect.y < clip.y + clip.height &&
           clip.y < rect.y + rect.height;
}

} // namespace

bool LLook::DrawPart(LRenderer& renderer, const std::vector<RectT<double>>& updateRects,
                     const RectT<int32_t>& rect, const std::function<OVRESULT()>& draw) const {
    bool drew = false;
    const RectT<double> frame = rect.ToDouble();
    for (const RectT<double>& update : updateRects) {
        RectT<double> clip;
        if (!RectT<double>::Intersect(clip, update, frame) || !OverlapsCurrentClip(renderer, clip))
            continue;
        // The draw function is given no place, only the renderer, so the frame passed here is what
        // tells where the part lies. The clip lasts for one pass of the loop.
        const CAutoClip scope(renderer, frame, clip, RCPtr<LStencil>());
        // The call stands on the left of the || so that it runs for every update rectangle; the
        // other way round, drawing would stop after the first success. Any result other than S_OK
        // counts as drawn.
        drew = draw() != S_OK || drew;
    }
    return drew;
}

namespace {

// A part's drawn size: its rectangle's, within the float range.
PointT<float> DrawnSize(const RectT<int32_t>& rect) {
    return {ClampToFloatRange(rect.width), ClampToFloatRange(rect.height)};
}

} // namespace

bool LLook::DrawNonClientParts(LRenderer& renderer, const RectRegion& updateRegion) {
    std::vector<RectT<double>> updateRects;
    GetUpdateRects(renderer, updateRegion, updateRects);
    bool drew = false;
    for (size_t index = 0; index < m_nonClientParts.size(); ++index) {
        // The local reference keeps the part alive while it draws. As in DrawPart, the drawing
        // call comes before the || so that later parts are not skipped.
        const RCPtr<LVisualPart> part = m_nonClientParts[index];
        if (!part)
            continue;
        const RectT<int32_t>& rect = m_nonClientRects[index];
        drew = DrawPart(renderer, updateRects, rect, [&] { return part->Draw(renderer, DrawnSize(rect)); }) ||
               drew;
    }
    return drew;
}

bool LLook::DrawClientPart(LRenderer& renderer, const RectRegion& updateRegion) {
    // The main part is left out only while a client part is there to replace it; without one, the
    // flag has no effect.
    const RCPtr<LVisualPart> mainPart = m_clientPart && m_clientPartReplacesMainPart ? nullptr : m_mainPart;
    const RCPtr<LVisualPart> clientPart = m_clientPart;
    if (!mainPart && !clientPart)
        return false;
    std::vector<RectT<double>> updateRects;
    GetUpdateRects(renderer, updateRegion, updateRects);
    const PointT<float> size = DrawnSize(m_clientRect);
    return DrawPart(renderer, updateRects, m_clientRect, [&] {
        OVRESULT result = S_OK;
        if (mainPart)
            result = mainPart->Draw(renderer, size);
        // The client part is drawn second and so lies over the main part. When it returns S_OK the
        // main part's result stands, so DrawPart reports drawing if either of them drew.
        if (clientPart && clientPart->Draw(renderer, size) != S_OK)
            result = S_FALSE;
        return result;
    });
}

OVRESULT LLook::DrawLabelText(LRenderer& renderer, const RectRegion& updateRegion,
                              const PointT<int32_t>& shift) {
    if (!m_label)
        return S_FALSE;
    const RCPtr<LFontText> label = m_label;
    const RCPtr<LVisualPart> foreground = m_textForegroundPart;
    const RectT<double> box{static_cast<double>(m_labelOrigin.x), static_cast<double>(m_labelOrigin.y),
                            static_cast<double>(label->GetWidth()), static_cast<double>(label->GetHeight())};
    std::vector<RectT<double>> updateRects;
    GetUpdateRects(renderer, updateRegion, updateRects);
    for (const RectT<double>& update : updateRects) {
        RectT<double> clip;
        if (!RectT<double>::Intersect(clip, update, box) || !OverlapsCurrentClip(renderer, clip))
            continue;
        // Two clips are nested: this one has the whole look as its frame and admits only the part
        // of the text box to be updated, the inner one has the text box as its frame. The lines
        // below are therefore placed by their own rectangles, without adding the label origin.
        const CAutoClip look(renderer, {0, 0, static_cast<double>(m_width), static_cast<double>(m_height)},
                             clip, RCPtr<LStencil>());
        // These checks sit inside the loop, so an unsupported foreground raises only when some
        // visible part of the text box is to be drawn.
        if (foreground && foreground->GetBitmap())
            Raise(ErrorKind::Domain, {"Bitmap fill for text foreground part not yet implemented."},
                  {"OV::LLook::DrawLabelText", kSource, 293});
        if (foreground && foreground->GetColorizer() && foreground->GetColorizer()->IsGradient())
            Raise(ErrorKind::Domain, {"Gradient fill for text foreground part not yet implemented."},
                  {"OV::LLook::DrawLabelText", kSource, 302});
        if (!foreground || !foreground->GetColorizer())
            continue;
        const CAutoClip text(renderer, box, box, RCPtr<LStencil>());
        ColorT<float> color;
        // Gradients and bitmaps have been ruled out above, so the colour at one point serves for
        // all lines.
        color.FromARGB(foreground->GetColorAtPoint(0, 0));
        const int32_t lines = label->Layout();
        for (int32_t line = 0; line < lines; ++line) {
            const RectT<float> rect = label->GetLineRect(line);
            // The shift is subtracted: a line at x 4 with a shift of 1 is drawn at 3.
            renderer.DrawText(label->GetLine(line), label->GetFont(),
                              {RoundToLong(rect.x) - shift.x, RoundToLong(rect.y) - shift.y}, color);
        }
    }
    return S_OK;
}

uint32_t LLook::GetColorAtPoint(const PointT<int32_t>& point) const {
    uint32_t color = kLookTransparentWhite;
    const auto ask = [&](const RCPtr<LVisualPart>& part, const RectT<int32_t>& rect) {
        // The top byte is the alpha. The starting colour has alpha 0, so the first part present is
        // asked, and the first answer with a non-zero alpha ends the search.
        if (!part || (color >> 24))
            return;
        // The part is asked in its own coordinates: point (12, 7) with a rectangle at (10, 5)
        // becomes (2, 2).
        color = part->GetColorAtPoint(
            PointT<float>{static_cast<float>(point.x - rect.x), static_cast<float>(point.y - rect.y)},
            DrawnSize(rect));
    };
    for (size_t index = 0; index < m_nonClientParts.size(); ++index)
        ask(m_nonClientParts[index], m_nonClientRects[index]);
    // The client part is asked before the main part because it is drawn on top of it.
    ask(m_clientPart, m_clientRect);
    ask(m_mainPart, m_clientRect);
    return color;
}

double LLook::GetTextBoxWidth(double width) const {
    if (!m_descriptor)
        return 0;
    const TextProperties& text = m_descriptor->text;
    // Each edge is a share of the width plus pixels. With left 0 and 4 pixels, right 1 and -4
    // pixels, a width of 100 gives 96 - 4 = 92.
    return ClampToFloatRange((text.rightRel * width + text.rightAbs) - (text.leftRel * width + text.leftAbs));
}

double LLook::GetTextBoxHeight(double height) const {
    if (!m_descriptor)
        return 0;
    const TextProperties& text = m_descriptor->text;
    return ClampToFloatRange((text.bottomRel * height + text.bottomAbs) -
                             (text.topRel * height + text.topAbs));
}

void LLook::Layout() {
    const int64_t width = m_width;
    const int64_t height = m_height;
    const LDockedPart* client = m_descriptor ? m_descriptor->clientPart.Get() : nullptr;
    // The right and bottom values are offsets from the far edges. In a look 100 wide, left 10 and
    // right -10 give x 10 and width 80. Limiting x first keeps the rest inside the look: left 120
    // gives x 100 and width 0. Without a client part the rectangle covers the whole look.
    const int64_t x = Limit(client ? client->left : 0, 0, width);
    const int64_t y = Limit(client ? client->top : 0, 0, height);
    m_clientRect = {static_cast<int32_t>(x), static_cast<int32_t>(y),
                    static_cast<int32_t>(Limit(width + (client ? client->right : 0) - x, 0, width - x)),
                    static_cast<int32_t>(Limit(height + (client ? client->bottom : 0) - y, 0, height - y))};

    // Without a descriptor the list is empty, so the loop body may use m_descriptor unchecked.
    for (uint32_t index = 0; index < m_nonClientRects.size(); ++index) {
        const LDockedPart* part = m_descriptor->nonClientParts.GetItem(index)->Get();
        RectT<int32_t>& rect = m_nonClientRects[index];
        if (!part) {
            rect = {};
            m_nonClientParts[index] = nullptr;
            continue;
        }
        // A size of the docked part's own comes first, then that of the part it describes, then 0.
        // PlaceNonClientAxis uses it only where an edge is missing.
        const int64_t partWidth = part->hasWidth ? part->width : (part->part ? part->part->width : 0);
        const int64_t partHeight = part->hasHeight ? part->height : (part->part ? part->part->height : 0);
        PlaceNonClientAxis(width, part->edges & LDockedPart::kLeft, part->left,
                           part->edges & LDockedPart::kRight, part->right, partWidth, rect.x, rect.width);
        PlaceNonClientAxis(height, part->edges & LDockedPart::kTop, part->top,
                           part->edges & LDockedPart::kBottom, part->bottom, partHeight, rect.y, rect.height);
        // Non-client parts are fetched anew at each layout, while the main part is fetched only in
        // SetDescriptor.
        m_nonClientParts[index] = part->GetVisualPart();
    }

    // A label exists only when the descriptor has text properties, so m_descriptor is not null
    // here.
    if (m_label) {
        const TextProperties& text = m_descriptor->text;
        // The origin is truncated but the box size is rounded: a left edge at 10.7 becomes 10, a
        // width of 50.6 becomes 51.
        m_labelOrigin = {TruncateToLong(text.leftAbs + text.leftRel * static_cast<double>(width)),
                         TruncateToLong(text.topAbs + text.topRel * static_cast<double>(height))};
        m_label->SetBox(RoundToLong(GetTextBoxWidth(static_cast<double>(width))),
                        RoundToLong(GetTextBoxHeight(static_cast<double>(height))));
    }
}

} // namespace OV
