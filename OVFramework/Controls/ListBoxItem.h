#pragma once

#include "OVFramework/ControlBase/Control.h"

namespace OV {

// The item control of a list box ("Framework.ListBoxItem", "Framework.OverlayButton"): it shows one item's
// text and, through its look, the item's state, the pointer and the mouse buttons. The list box binds it to
// an item and sets its value, enabled state and flags; it keeps no item data of its own.
class LListBoxItem : public LControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LListBoxItem>(out, parent, descriptor);
    }

    LListBoxItem(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    // 0 normal, 1 hot, 2 pressed, 3 to 5 the same marked, 6 disabled; 7 to 12 the same selected; 13
    // disabled-selected and separator.
    virtual int32_t GetLookIndex() const;
    // Shows the look of the state alone and repaints the control.
    OVRESULT UpdateLook();
    // A separator shows no text and the separator look.
    void SetSeparator(bool separator);
    bool IsSeparator() const { return m_separator; }
    void SetMarked(bool marked);
    bool IsMarked() const { return m_marked; }
    // In drop-down mode a press hands the mouse capture to the list box.
    void SetDropDownMode(bool dropDown) { m_dropDown = dropDown; }

    OVRESULT OnValueChanged() override { return UpdateLook(); }
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& /*conditions*/) override {
        return UpdateLook();
    }
    // Item controls never take the keyboard focus.
    OVRESULT LayoutParts() override;
    // The whole text when it is cut, else the ordinary tool tip.
    const WString& GetToolTipText() const override;
    // In drop-down mode the list takes the press, at the point where the list sees the pointer.
    int32_t BeginButtonCapture(int32_t button, int32_t x, int32_t y) override;

protected:
    ~LListBoxItem() override = default;

private:
    bool m_marked = false;
    bool m_dropDown = false;
    bool m_separator = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LListBoxItem);
