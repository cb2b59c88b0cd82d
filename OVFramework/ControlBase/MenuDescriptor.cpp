/*
 * Builds trees of menu items from a flat list of key and text pairs, and keeps the links between
 * menus and their items. BuildFromItemPaths first sorts the pairs into one list per menu with
 * Gather, then BuildMenu turns the lists into items, calling itself for submenus, since an item is
 * itself a menu. Items are added through InsertItem, which also sets the parent. Parent and child
 * hold counted references to each other, so a tree is freed only once ReleaseInternalReferences
 * has cut these links.
 */
#include "OVFramework/ControlBase/MenuDescriptor.h"

#include "OVFramework/Utilities/Storage/StringArrayT.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace OV {
namespace {

// The gathered entries of one menu, (identifier, text) in index order.
using EntryList = std::vector<std::pair<WString, WString>>;

// Keys that start with a digit go to the top list; the others go to the submenu named by their
// first component.
struct GatheredMenus {
    EntryList top;
    std::map<WString, EntryList> submenus;
};

bool IsIndexDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

// The decimal number of an index component; -1, which no list length equals, for anything else and for a
// number beyond 32 bits.
int64_t ReadIndex(const WString& component) {
    const WString::View digits = component.GetView();
    if (digits.empty())
        return -1;
    int64_t number = 0;
    for (const char16_t unit : digits) {
        if (!IsIndexDigit(unit))
            return -1;
        number = number * 10 + (unit - u'0');
        // Checking after every digit keeps the 64-bit number far from overflow, however long the
        // component is.
        if (number > UINT32_MAX)
            return -1;
    }
    return number;
}

// The key "0.open" becomes entry 0 of the top menu with identifier "open"; "File.2.save" becomes
// entry 2 of submenu "File" with identifier "save". Keys with fewer than two components or an
// empty first one are passed over.
void Gather(const Array<LStringTable::Entry>& pairs, GatheredMenus& gathered) {
    for (uint32_t index = 0; index < pairs.GetCount(); ++index) {
        const LStringTable::Entry& pair = *pairs.GetItem(index);
        const StringArrayT<char16_t, char> parts = pair.first.Split(WString(u"."));
        if (parts.GetCount() < 2 || parts.GetItem(0)->IsEmpty())
            continue;
        const WString& first = *parts.GetItem(0);
        EntryList* list = &gathered.top;
        int64_t position = 0;
        WString identifier;
        if (IsIndexDigit(first.GetView()[0])) {
            position = ReadIndex(first);
            identifier = *parts.GetItem(1);
        } else {
            // The lookup creates the list even if the entry is refused below, so a submenu can
            // exist with no entries.
            list = &gathered.submenus[first];
            position = ReadIndex(*parts.GetItem(1));
            if (parts.GetCount() > 2)
                identifier = *parts.GetItem(2);
        }
        // Splitting takes away the closing dot, which BuildMenu needs to tell a submenu from a
        // command, so it is put back: "0.File." yields "File.".
        if (pair.first.GetView().ends_with(u'.'))
            identifier += u'.';
        // An entry counts only if its index is the next one of its list. Of the indexes 0, 1, 3
        // the last is dropped, as is a repeated 1, so the pairs have to arrive in index order.
        if (position == static_cast<int64_t>(list->size()))
            list->emplace_back(identifier, pair.second);
    }
}

// Fills the menu from the list. Path holds the submenus being built above it: a submenu that names one of
// them would be built for ever, so it is left out.
void BuildMenu(LMenuDescriptor& menu, const EntryList& list, const GatheredMenus& gathered,
               std::vector<WString>& path) {
    for (const auto& [identifier, text] : list) {
        const WString::View whole = text.GetView();
        const size_t bar = whole.find(u'|');
        // The text before the first bar is the label, the rest the status text: "Open|Opens a
        // file" gives "Open" and "Opens a file".
        const WString label = bar == WString::View::npos ? text : text.Left(static_cast<int32_t>(bar));
        const WString status =
            bar == WString::View::npos ? WString() : text.Mid(static_cast<int32_t>(bar) + 1);
        // The position is the menu's count and not the entry's index, because entries left out
        // must not leave a gap.
        const uint32_t position = menu.GetItemCount();
        const WString::View id = identifier.GetView();
        if (id.ends_with(u'.')) {
            // An identifier made only of dots gives npos + 1 = 0 and so an empty name, which
            // Gather never stores; the entry is then left out.
            const WString name = identifier.Left(static_cast<int32_t>(id.find_last_not_of(u'.') + 1));
            const auto submenu = gathered.submenus.find(name);
            if (submenu == gathered.submenus.end() || std::find(path.begin(), path.end(), name) != path.end())
                continue;
            const RCPtr<LMenuItemDescriptor> item(
                new LMenuItemDescriptor(label, WString(), true, false, false));
            item->SetStatusText(status);
            menu.InsertItem(position, item);
            path.push_back(name);
            BuildMenu(*item, submenu->second, gathered, path);
            // Taking the name off again lets the same submenu appear in several places, as long as
            // it is not inside itself.
            path.pop_back();
        } else if (id == u"-") {
            menu.InsertSeparator(position);
        } else {
            const RCPtr<LMenuItemDescriptor> item(
                new LMenuItemDescriptor(label, identifier, true, false, false));
            item->SetStatusText(status);
            menu.InsertItem(position, item);
        }
    }
}

} // namespace

LMenuDescriptor::~LMenuDescriptor() = default;

RCPtr<LMenuDescriptor> LMenuDescriptor::Create() {
    return RCPtr<LMenuDescriptor>(new LMenuDescriptor());
}

const RCPtr<LMenuDescriptor>& LMenuDescriptor::GetEmptyMenu() {
    // The reference is held on the heap and never deleted, so the shared menu stays valid while
    // other static objects are being destroyed.
    static const RCPtr<LMenuDescriptor>* const empty = new RCPtr<LMenuDescriptor>(Create());
    return *empty;
}

RCPtr<LMenuDescriptor>& LMenuDescriptor::BuildFromItemPaths(RCPtr<LMenuDescriptor>& menu,
                                                            const Array<LStringTable::Entry>& pairs) {
    GatheredMenus gathered;
    Gather(pairs, gathered);
    // The empty menu is shared: it is never filled.
    if (menu && menu != GetEmptyMenu())
        menu->ReleaseInternalReferences();
    else
        menu = Create();
    std::vector<WString> path;
    BuildMenu(*menu, gathered.top, gathered, path);
    // A result without items is swapped for the shared empty menu in the caller's reference only;
    // other holders keep the menu they have.
    if (menu->GetItemCount() == 0)
        menu = GetEmptyMenu();
    return menu;
}

uint32_t LMenuDescriptor::GetItemCount() const {
    return m_items.GetCount();
}

RCPtr<LMenuItemDescriptor> LMenuDescriptor::GetItem(uint32_t position) const {
    return position < m_items.GetCount() ? *m_items.GetItem(position) : RCPtr<LMenuItemDescriptor>();
}

OVRESULT LMenuDescriptor::AddItem(uint32_t position, const WString& text, const WString& identifier,
                                  bool enabled, bool checked) {
    return InsertItem(position, RCPtr<LMenuItemDescriptor>(
                                    new LMenuItemDescriptor(text, identifier, enabled, checked, false)));
}

OVRESULT LMenuDescriptor::InsertSeparator(uint32_t position) {
    return InsertItem(position, RCPtr<LMenuItemDescriptor>(
                                    new LMenuItemDescriptor(WString(), WString(), true, false, true)));
}

OVRESULT LMenuDescriptor::InsertItem(uint32_t position, const RCPtr<LMenuItemDescriptor>& item) {
    // An item in two menus, or inside itself, would make a tree that never frees and never ends.
    if (!item || item->m_parent || IsWithin(item.Get()))
        return E_INVALIDARG;
    const int32_t result = m_items.InsertItem(position, item);
    // The parent is set only after the insertion has succeeded, so a refused item stays free to be
    // put elsewhere.
    if (result >= 0)
        item->SetParent(this);
    return result;
}

bool LMenuDescriptor::IsWithin(const LMenuDescriptor* menu) const {
    for (const LMenuDescriptor* level = this; level; level = level->m_parent.Get()) {
        if (level == menu)
            return true;
    }
    return false;
}

OVRESULT LMenuDescriptor::GetItemInfo(uint32_t position, LMenuItemInfo& information) const {
    // Clearing first means that a position out of range leaves default values and not those of an
    // earlier call.
    information = LMenuItemInfo();
    if (position >= m_items.GetCount())
        return E_INVALIDARG;
    const LMenuItemDescriptor& item = **m_items.GetItem(position);
    information.enabled = item.IsEnabled();
    information.checked = item.IsChecked();
    information.text = item.GetText();
    return S_OK;
}

RCPtr<LMenuDescriptor> LMenuDescriptor::Clone() const {
    const RCPtr<LMenuDescriptor> copy = Create();
    CopyItemsTo(*copy);
    return copy;
}

void LMenuDescriptor::CopyItemsTo(LMenuDescriptor& target) const {
    for (uint32_t index = 0; index < m_items.GetCount(); ++index) {
        const LMenuItemDescriptor& item = **m_items.GetItem(index);
        const RCPtr<LMenuItemDescriptor> copy(new LMenuItemDescriptor(
            item.GetText(), item.GetIdentifier(), item.IsEnabled(), item.IsChecked(), item.IsSeparator()));
        copy->SetHotKeyText(item.GetHotKeyText());
        copy->SetStatusText(item.GetStatusText());
        // The copy gets its own items before it joins the target. The items are copied level by
        // level, so the two trees share none, and the target's existing items stay in front.
        item.CopyItemsTo(*copy);
        target.InsertItem(target.GetItemCount(), copy);
    }
}

OVRESULT LMenuDescriptor::ReleaseInternalReferences() {
    RCPtr<LMenuItemDescriptor> item;
    while (m_items.RemoveLast(item) >= 0) {
        // The item's link back holds a counted reference to this menu; unless it is cut, the two
        // keep each other alive.
        if (item->m_parent.Get() == this)
            item->SetParent(nullptr);
        item = nullptr;
    }
    SetParent(nullptr);
    return LRefCountedObject::ReleaseInternalReferences();
}

void LMenuDescriptor::SetParent(LMenuDescriptor* menu) {
    if (m_parent.Get() == menu)
        return;
    // The new parent is counted before the old one is let go, and the local reference keeps the
    // old one alive until its internal count has been lowered. The early return above keeps the
    // counts unchanged when the parent stays the same.
    if (menu)
        menu->AddInternalReference();
    const RCPtr<LMenuDescriptor> previous = std::exchange(m_parent, RCPtr<LMenuDescriptor>(menu));
    if (previous)
        previous->RemoveInternalReference();
}

LMenuItemDescriptor::LMenuItemDescriptor(const WString& text, const WString& identifier, bool enabled,
                                         bool checked, bool separator)
    : m_text(text), m_identifier(identifier), m_enabled(enabled), m_checked(checked), m_separator(separator) {
}

LMenuItemDescriptor::~LMenuItemDescriptor() = default;

} // namespace OV
