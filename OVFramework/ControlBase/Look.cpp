#include "OVFramework/ControlBase/Look.h"

#include <algorithm>

namespace OV {

namespace {

// Limits to low..high; an empty range gives low.
int64_t Limit(int64_t value, int64_t low, int64_t high) {
    return std::max(low, std::min(value, high));
}

// One axis of a non-client part: its near edge and extent from the edges given, else its own size,
// centred when neither edge is given.
void PlaceNonClientAxis(int64_t extent, bool hasNear, int32_t nearOffset, bool hasFar, int32_t farOffset,
                        int64_t partSize, int32_t& position, int32_t& size) {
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

OVRESULT LLook::SetDescriptor(const RCPtr<LLookDescriptor>& descriptor, bool wrap) {
    m_descriptor = descriptor;
    const LLookDescriptor* look = descriptor.Get();
    m_textForegroundPart =
        look && look->textForegroundPart ? look->textForegroundPart->GetVisualPart() : RCPtr<LVisualPart>();
    if (look && look->hasTextProperties) {
        if (!m_label)
            m_label = LFontText::Create();
        m_label->SetWrap(wrap);
        m_label->SetAlignment(look->text.hAlign, look->text.vAlign);
    } else {
        m_label = nullptr;
    }
    m_mainPart = look && look->clientPart ? look->clientPart->GetVisualPart() : RCPtr<LVisualPart>();
    const uint32_t count = look ? look->nonClientParts.GetCount() : 0;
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

double LLook::GetTextBoxWidth(double width) const {
    if (!m_descriptor)
        return 0;
    const TextProperties& text = m_descriptor->text;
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
    const int64_t x = Limit(client ? client->left : 0, 0, width);
    const int64_t y = Limit(client ? client->top : 0, 0, height);
    m_clientRect = {static_cast<int32_t>(x), static_cast<int32_t>(y),
                    static_cast<int32_t>(Limit(width + (client ? client->right : 0) - x, 0, width - x)),
                    static_cast<int32_t>(Limit(height + (client ? client->bottom : 0) - y, 0, height - y))};

    for (uint32_t index = 0; index < m_nonClientRects.size(); ++index) {
        const LDockedPart* part = m_descriptor->nonClientParts.GetItem(index)->Get();
        RectT<int32_t>& rect = m_nonClientRects[index];
        if (!part) {
            rect = {};
            m_nonClientParts[index] = nullptr;
            continue;
        }
        const int64_t partWidth = part->hasWidth ? part->width : (part->part ? part->part->width : 0);
        const int64_t partHeight = part->hasHeight ? part->height : (part->part ? part->part->height : 0);
        PlaceNonClientAxis(width, part->edges & LDockedPart::kLeft, part->left,
                           part->edges & LDockedPart::kRight, part->right, partWidth, rect.x, rect.width);
        PlaceNonClientAxis(height, part->edges & LDockedPart::kTop, part->top,
                           part->edges & LDockedPart::kBottom, part->bottom, partHeight, rect.y, rect.height);
        m_nonClientParts[index] = part->GetVisualPart();
    }

    if (m_label) {
        const TextProperties& text = m_descriptor->text;
        m_labelOrigin = {TruncateToLong(text.leftAbs + text.leftRel * static_cast<double>(width)),
                         TruncateToLong(text.topAbs + text.topRel * static_cast<double>(height))};
        m_label->SetBox(RoundToLong(GetTextBoxWidth(static_cast<double>(width))),
                        RoundToLong(GetTextBoxHeight(static_cast<double>(height))));
    }
}

} // namespace OV
