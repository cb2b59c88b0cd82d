#pragma once

#include "OVFramework/ControlBase/MenuItemUpdater.h"
#include "OVFramework/ObjectBase/TaggableObject.h"
#include "OVFramework/Utilities/Storage/Array.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"
#include "OVFramework/Utilities/Storage/RCPtrArray.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>

namespace OV {

class LMenuItemDescriptor;

// One level of a menu tree: its items in display order. The menus that show it report the identifier of the
// chosen item. An item links back to the menu that holds it; that link counts as an internal reference of
// the holder, so an item and its submenu go together when the last outside reference goes.
class LMenuDescriptor : public virtual LTaggableObject {
public:
    static RCPtr<LMenuDescriptor> Create();
    // The empty menu that BuildFromItemPaths answers when nothing could be built: made on first use, never
    // freed.
    static const RCPtr<LMenuDescriptor>& GetEmptyMenu();

    // Builds the menu of the (item path, text) pairs into menu, which is emptied and reused when it holds a
    // menu other than the empty one. Item paths: "index.ID" for the top menu, "name.index.ID" for the
    // submenu of that name, a trailing "." marks a submenu entry, "-" a separator; a text's part after
    // its first "|" is the status text. An entry whose index is not the count of its menu so far is dropped.
    static RCPtr<LMenuDescriptor>& BuildFromItemPaths(RCPtr<LMenuDescriptor>& menu,
                                                      const Array<LStringTable::Entry>& pairs);

    uint32_t GetItemCount() const;
    // Null at or past the count.
    RCPtr<LMenuItemDescriptor> GetItem(uint32_t position) const;
    // The menu that holds this item; null for a top menu.
    const RCPtr<LMenuDescriptor>& GetParent() const { return m_parent; }

    // Each inserts at the position (E_INVALIDARG beyond the count) and answers the position.
    OVRESULT AddItem(uint32_t position, const WString& text, const WString& identifier, bool enabled,
                     bool checked);
    // E_INVALIDARG also for no item, an item held by a menu already, and this menu or one it belongs to.
    OVRESULT InsertItem(uint32_t position, const RCPtr<LMenuItemDescriptor>& item);
    OVRESULT InsertSeparator(uint32_t position);
    // Enabled, checked and text of the item; E_INVALIDARG at or past the count, with false, false, empty.
    OVRESULT GetItemInfo(uint32_t position, LMenuItemInfo& information) const;
    // A top menu holding copies of the items and of their submenus.
    RCPtr<LMenuDescriptor> Clone() const;

    // Removes every item, last first, and lets go of the holding menu.
    OVRESULT ReleaseInternalReferences() override;

protected:
    LMenuDescriptor() = default;
    ~LMenuDescriptor() override;

private:
    // The link to the holding menu, counted as that menu's internal reference.
    void SetParent(LMenuDescriptor* menu);
    void CopyItemsTo(LMenuDescriptor& target) const;
    bool IsWithin(const LMenuDescriptor* menu) const;

    RCPtrArray<LMenuItemDescriptor, 1, 0> m_items;
    RCPtr<LMenuDescriptor> m_parent;
};

// An entry of a menu; its own items are the entries of its submenu. A separator has empty texts.
class LMenuItemDescriptor : public LMenuDescriptor {
public:
    LMenuItemDescriptor(const WString& text, const WString& identifier, bool enabled, bool checked,
                        bool separator);

    WString ToString() const override { return m_text; }

    const WString& GetText() const { return m_text; }
    void SetText(const WString& text) { m_text = text; }
    // Shown at the right of the item; the popup menu fills it from the key bindings while it is empty.
    const WString& GetHotKeyText() const { return m_hotKeyText; }
    void SetHotKeyText(const WString& text) { m_hotKeyText = text; }
    // Shown in the status bar while the pointer is over the item.
    const WString& GetStatusText() const { return m_statusText; }
    void SetStatusText(const WString& text) { m_statusText = text; }
    // The command reported when the item is chosen; empty for a submenu entry.
    const WString& GetIdentifier() const { return m_identifier; }
    bool IsEnabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsChecked() const { return m_checked; }
    void SetChecked(bool checked) { m_checked = checked; }
    bool IsSeparator() const { return m_separator; }

protected:
    ~LMenuItemDescriptor() override;

private:
    WString m_text;
    WString m_hotKeyText;
    WString m_statusText;
    WString m_identifier;
    bool m_enabled;
    bool m_checked;
    bool m_separator;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMenuDescriptor);
OV_CLASS_TYPE_NAME(OV::LMenuItemDescriptor);
