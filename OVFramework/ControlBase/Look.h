#pragma once

#include "OVFramework/ControlBase/LookDescriptor.h"
#include "OVFramework/ControlBase/VisualPart.h"
#include "OVFramework/Renderer/Font.h"
#include "OVFramework/Renderer/FontText.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/RectRegion.h"
#include "OVFramework/Utilities/Graphics/RectT.h"

#include <cstdint>
#include <functional>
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

    // Drawing, each part once for every update rectangle that touches it and clipped to it; the update
    // region is in device coordinates. The parts' slots answer whether a part drew; the label's 1 without a
    // label, else 0. A text foreground that is not a solid colour raises a domain error.
    virtual bool DrawNonClientParts(LRenderer& renderer, const RectRegion& updateRegion);
    virtual bool DrawClientPart(LRenderer& renderer, const RectRegion& updateRegion);
    virtual OVRESULT DrawLabelText(LRenderer& renderer, const RectRegion& updateRegion,
                                   const PointT<int32_t>& shift);
    // The packed colour under the point: the first part, non-client parts first, that is not transparent
    // there; else the last colour asked, transparent white when no part was.
    uint32_t GetColorAtPoint(const PointT<int32_t>& point) const;

    // A part over the main part, or instead of it with replaceMainPart; an unshared part of the description.
    // Without a description the part there is removed. 1 when nothing changed, else 0.
    OVRESULT SetClientPart(const RCPtr<LVisualPartDescriptor>& descriptor, bool replaceMainPart);
    // The same with a part made already; none removes the part there, so that the main part shows again.
    OVRESULT SetClientPart(const RCPtr<LVisualPart>& part, bool replaceMainPart);
    const RCPtr<LVisualPart>& GetClientPart() const { return m_clientPart; }
    void SetMainPart(const RCPtr<LVisualPart>& part) { m_mainPart = part; }
    // Where the look draws, in its own coordinates; empty means everywhere.
    const RectRegion& GetRegion() const { return m_region; }
    RectRegion& GetRegion() { return m_region; }

    const RCPtr<LLookDescriptor>& GetDescriptor() const { return m_descriptor; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const RectT<int32_t>& GetClientRect() const { return m_clientRect; }
    uint32_t GetNonClientPartCount() const { return static_cast<uint32_t>(m_nonClientRects.size()); }
    const RectT<int32_t>& GetNonClientRect(uint32_t index) const { return m_nonClientRects.at(index); }
    const RCPtr<LVisualPart>& GetNonClientPart(uint32_t index) const { return m_nonClientParts.at(index); }
    const RCPtr<LVisualPart>& GetMainPart() const { return m_mainPart; }
    const RCPtr<LVisualPart>& GetTextForegroundPart() const { return m_textForegroundPart; }
    // The part whose colour the label's text takes in place of the description's.
    void SetTextForegroundPart(const RCPtr<LVisualPart>& part) { m_textForegroundPart = part; }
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
    // The rectangles to draw in, in look coordinates: the update region's, cut to the look's own region
    // when it has one.
    void GetUpdateRects(const LRenderer& renderer, const RectRegion& updateRegion,
                        std::vector<RectT<double>>& rects) const;
    // Draws the part clipped to each update rectangle that touches the rectangle; whether it drew.
    bool DrawPart(LRenderer& renderer, const std::vector<RectT<double>>& updateRects,
                  const RectT<int32_t>& rect, const std::function<OVRESULT()>& draw) const;

    RCPtr<LLookDescriptor> m_descriptor;
    RCPtr<LVisualPart> m_textForegroundPart;
    int32_t m_width = 0;
    int32_t m_height = 0;
    RectT<int32_t> m_clientRect;
    std::vector<RectT<int32_t>> m_nonClientRects;
    std::vector<RCPtr<LVisualPart>> m_nonClientParts;
    RCPtr<LVisualPart> m_mainPart;
    RCPtr<LVisualPart> m_clientPart;
    bool m_clientPartReplacesMainPart = false;
    RCPtr<LFontText> m_label;
    PointT<int32_t> m_labelOrigin;
    RectRegion m_region;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LLook);
