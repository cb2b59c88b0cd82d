#pragma once

#include "OVFramework/ControlBase/LookDescriptor.h"
#include "OVFramework/ControlBase/VisualPart.h"
#include "OVFramework/Renderer/Font.h"
#include "OVFramework/Renderer/FontText.h"
#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/RectT.h"

#include <cstdint>
#include <vector>

namespace OV {

// One visual state of a control at the control's size: the client rectangle its main part fills, the
// rectangles of the non-client parts around it and the label laid out in its text box.
class LLook : public virtual LRefCountedObject {
public:
    // A look of the description; the label word-wraps when wrap is set.
    static RCPtr<LLook> Create(const RCPtr<LLookDescriptor>& descriptor, bool wrap);

    // Takes the description's parts and label settings, then lays itself out again at its size. 0.
    OVRESULT SetDescriptor(const RCPtr<LLookDescriptor>& descriptor, bool wrap);
    // True when the size is the one the look has; else the look is laid out at the new size (false).
    bool SetSize(int32_t width, int32_t height);
    // Hand the text or font to the label: 0 when it changed, 1 when it was equal or there is no label.
    OVRESULT SetText(const WString& text);
    OVRESULT SetFont(const RCPtr<LFont>& font);

    const RCPtr<LLookDescriptor>& GetDescriptor() const { return m_descriptor; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const RectT<int32_t>& GetClientRect() const { return m_clientRect; }
    uint32_t GetNonClientPartCount() const { return static_cast<uint32_t>(m_nonClientRects.size()); }
    const RectT<int32_t>& GetNonClientRect(uint32_t index) const { return m_nonClientRects.at(index); }
    const RCPtr<LVisualPart>& GetNonClientPart(uint32_t index) const { return m_nonClientParts.at(index); }
    const RCPtr<LVisualPart>& GetMainPart() const { return m_mainPart; }
    const RCPtr<LVisualPart>& GetTextForegroundPart() const { return m_textForegroundPart; }
    // Null when the description has no text properties.
    const RCPtr<LFontText>& GetLabel() const { return m_label; }
    const PointT<int32_t>& GetLabelOrigin() const { return m_labelOrigin; }
    // The text box's width and height for a look of that width or height, before rounding and limited to
    // the float range.
    double GetTextBoxWidth(double width) const;
    double GetTextBoxHeight(double height) const;

private:
    LLook() = default;

    void Layout();

    RCPtr<LLookDescriptor> m_descriptor;
    RCPtr<LVisualPart> m_textForegroundPart;
    int32_t m_width = 0;
    int32_t m_height = 0;
    RectT<int32_t> m_clientRect;
    std::vector<RectT<int32_t>> m_nonClientRects;
    std::vector<RCPtr<LVisualPart>> m_nonClientParts;
    RCPtr<LVisualPart> m_mainPart;
    RCPtr<LFontText> m_label;
    PointT<int32_t> m_labelOrigin;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LLook);
