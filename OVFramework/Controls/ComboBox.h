#pragma once

#include "OVFramework/Controls/DropDownControl.h"
#include "OVFramework/Controls/ListBox.h"
#include "OVFramework/Controls/TextBox.h"
#include "OVFramework/Notification/NotificationHandler.h"

#include <cstdint>

namespace OV {

// The combo box ("Framework.ComboBox", "Framework.ComboTextBox"): a box showing the chosen item's text that
// opens its list part "listBox" below itself, or above when the window has more room there. With a
// "textBox" part the text can also be typed; a validated text chooses the item of that text. The list stays
// inside the window's client area, as a control of the same window that does not clip to the box.
// Looks: 0 normal, 1 focused, 2 pointer over, 3 pointer over and focused, 4 open, 5 open with the pointer
// over, 6 disabled.
class LComboBox : public LDropDownControl {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LComboBox>(out, parent, descriptor);
    }

    LComboBox(const RCPtr<LControl>& parent, const WString& name) : LDropDownControl(parent, name) {}

    // The list's count; a selection past it is dropped and an open list is placed again. E_FAIL without a
    // list, E_INVALIDARG for a negative count.
    virtual int32_t SetItemCount(int32_t count);
    // Selects the item and shows its text; -1 for a negative index, an index past the end or no list.
    // "NID_SELECTION_CHANGE" follows when another item became the selected one.
    virtual int32_t SetSelectedIndex(int32_t index);
    virtual void UpdateLooks();

    // The new item's index; E_FAIL without a list.
    int32_t AddItem(const WString& text);
    // The index; E_INVALIDARG for no item or an index outside 0..count, E_FAIL without a list. The selected
    // item stays selected; an item of the box's text is selected when nothing was.
    int32_t InsertItem(int32_t index, const RCPtr<LTaggableObject>& item);
    RCPtr<LListBox> GetListBox() const;
    RCPtr<LTextBox> GetTextBox() const;
    // The item's object; the empty reference for none.
    const RCPtr<LTaggableObject>& GetItem(int32_t index) const;
    int32_t GetSelectedIndex() const { return m_selectedIndex; }

    // The list shows with a width and a height.
    bool IsDroppedDown() const override;
    // Opening announces "NID_DROPDOWN_OPENING" (once, even when a listener places the list again), places
    // the list, selects the item of the box's text (else the first), and hands it the press and the focus.
    // E_FAIL without a list.
    OVRESULT ShowDropDown(bool open) override;
    // Sets the text; a new text selects the last item of that text, or nothing. 0 when the text changed,
    // 1 when not.
    OVRESULT SetValueFromText(const WString& text) override;
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    // Down and Enter open the closed list, Escape closes the open one; 1 for any other key.
    int32_t OnKey(const RCPtr<LKeyParam>& key) override;
    // Escape that reaches the box from its list closes the list; every other key goes on.
    OVRESULT HandleHotKey(const RCPtr<LKeyParam>& key) override;
    // E_FAIL without a "listBox" part.
    OVRESULT Initialize() override;
    OVRESULT ApplyCreateParams() override;
    // Hides the list and gives it at least the box's width and one item's height.
    OVRESULT LayoutParts() override;
    // The whole text when its first line does not fit the look's text area, else the "TOOLTIP" string.
    const WString& GetToolTipText() const override;

    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t Unsubscribe(const RCPtr<LNotificationDistributor>& sender, NotificationID id) override;

protected:
    ~LComboBox() override = default;

private:
    int OnListVisibilityChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnItemActivated(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnTextBoxValidating(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnTextBoxValidated(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnTextBoxTextChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    int OnTextBoxFocusChange(RCPtr<LNotificationDistributor> sender, RCPtr<LNotification> notification);
    // The item's text in the box and in its text box, if any.
    void ShowItemText(int32_t index);
    // Below or above the box, as high as the items or the room on that side allows; across, inside the
    // window.
    void PlaceList(LListBox& list);

    // Released in reverse: the list, then the handler.
    RCPtr<LNotificationHandler<LComboBox>> m_comboHandler;
    RCPtr<LListBox> m_listBox;
    int32_t m_selectedIndex = -1;
    int32_t m_initialSelectedIndex = 0;
    // Passed to the list's text searches; nothing in the system sets them.
    bool m_matchCaseBackward = false;
    bool m_matchCaseForward = false;
    // Set while "NID_DROPDOWN_OPENING" is delivered: a listener that fills the list then places it again
    // without being told a second time.
    bool m_announcingOpening = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LComboBox);
