/*
 * Keeps a row of menu titles and lets menus be inserted among them while the program runs. Titles
 * found at initialization come first and are counted in m_fixedMenuCount; public run-time indices
 * start after them, while positions count all titles. New titles are cloned from a stored
 * descriptor and added at the end, and an insertion then shifts menus, labels and names along the
 * row instead of moving controls. The bar also remembers which control had the focus before it and
 * passes questions about item states to the updater's control.
 */
#include "OVFramework/Controls/MainMenu.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/RootWindow.h"

#include <vector>

namespace OV {

namespace {

constexpr char16_t kTemplateName[] = u"templateMenu";
constexpr char16_t kLabelPrefix[] = u"MENU_LABEL.";

// The menu index of a "MENU_LABEL.n" key; -1 when no decimal number follows the prefix. Numbers above the
// limit answer the limit.
int32_t ReadLabelIndex(const WString& key, int32_t limit) {
    const int32_t start = WString(kLabelPrefix).GetLength();
    const char16_t* digits = key.GetBuffer() + start;
    if (key.GetLength() <= start || *digits < u'0' || *digits > u'9')
        return -1;
    int32_t index = 0;
    // Stopping once the limit is reached keeps a long number from overflowing: index stays below
    // ten times the limit. With a limit of 3, "12" is read as 1, then 12, and answers 3.
    // Characters after the digits are ignored.
    for (; *digits >= u'0' && *digits <= u'9' && index < limit; ++digits)
        index = index * 10 + (*digits - u'0');
    return index < limit ? index : limit;
}

} // namespace

RCPtr<LControl> LMainMenu::GetEditTarget() {
    if (m_focusBeforeMenu && m_focusBeforeMenu->CanPerformEdit())
        return m_focusBeforeMenu;
    return GetParent() ? GetParent()->GetEditTarget() : RCPtr<LControl>();
}

OVRESULT LMainMenu::OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) {
    // The control that had the focus let go of it before the focus entered the bar: the window's last.
    if (conditions && (conditions->WentOn() & kContainsFocus)) {
        const RCPtr<LRootWindow> window = GetRootWindowRef();
        const RCPtr<LControl> focus = window ? window->GetLastFocusControl() : RCPtr<LControl>();
        // Controls inside the bar and those that contain it are passed over, and the earlier note
        // then stays. Otherwise restoring the focus could lead straight back into the menu.
        if (focus && !IsWithin(focus.Get(), *this) && !IsWithin(this, *focus))
            m_focusBeforeMenu = focus;
    }
    return LControl::OnConditionsChanged(conditions);
}

void LMainMenu::RestoreFocusBeforeMenu() {
    // The local reference keeps the control alive during SetFocus, even if the focus change
    // replaces the member.
    const RCPtr<LControl> focus = m_focusBeforeMenu;
    if (focus && focus->GetRootControl()->GetRootWindow())
        focus->SetFocus(true);
}

OVRESULT LMainMenu::OnRootWindowChanged() {
    // AdoptTitle can name a popup's owner only once there is a window, so titles adopted before
    // that are taken through it again here.
    if (GetRootWindowRef()) {
        for (int32_t position = 0; position < GetMenuCount(); ++position)
            AdoptTitle(*GetMenuControl(position));
    }
    return LControl::OnRootWindowChanged();
}

int32_t LMainMenu::GetMenuItemState(const LMenuDescriptor* menu, int32_t index, const WString& identifier,
                                    LMenuItemInfo& information) {
    if (!m_menuItemUpdater)
        return 1;
    // The control is asked for at each call, so a newly set updater takes effect without touching
    // the popups.
    const RCPtr<LControl> control = m_menuItemUpdater->GetControl();
    if (!control)
        return E_FAIL;
    // The bar's own updater would ask the bar again.
    if (control.Get() == this)
        return 1;
    return control->GetMenuItemState(menu, index, identifier, information);
}

bool LMainMenu::SetMenuItemUpdater(const RCPtr<LMenuItemUpdater>& updater) {
    const bool same = m_menuItemUpdater == updater;
    m_menuItemUpdater = updater;
    return same;
}

OVRESULT LMainMenu::ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) {
    struct Title {
        RCPtr<LMenuDescriptor> menu;
        WString label;
        WString name;
    };
    // Must be empty before the base class applies the descriptor: AttachChild takes a plain title
    // as the pattern only while none is stored, and the old skin's would otherwise stay in use.
    m_template = nullptr;
    std::vector<Title> titles;
    for (int32_t position = m_fixedMenuCount; position < GetMenuCount(); ++position) {
        const RCPtr<LComboMenu> title = GetMenuControl(position);
        titles.push_back({GetMenuOfControl(title), title->GetText(), title->GetName()});
    }
    const OVRESULT result = LControl::ApplyDescriptor(descriptor);
    for (const Title& saved : titles) {
        // A title that cannot be made again, for example because the new skin offers no pattern or
        // already uses its name, is left out and the rest go on.
        if (Failed(AddMenu(saved.name)))
            continue;
        const RCPtr<LComboMenu> title = GetMenuControl(GetMenuCount() - 1);
        if (const RCPtr<LPopupMenu> popup = title->GetPopup(); popup && saved.menu)
            popup->SetMenu(saved.menu);
        title->SetValueFromText(saved.label);
    }
    return result;
}

OVRESULT LMainMenu::AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor) {
    if (!child && descriptor && descriptor->GetName() == kTemplateName) {
        m_template = descriptor;
        m_templateFromPattern = true;
        return S_OK;
    }
    const OVRESULT result = LControl::AttachChild(child, descriptor);
    // The first title attached serves as the pattern until one with the pattern name arrives,
    // which replaces it in any case. Run-time titles do not get here as patterns, since AddMenu
    // needs m_template to be set already.
    if (child && descriptor && !m_template && dynamic_cast<LComboMenu*>(child.Get()))
        m_template = descriptor;
    return result;
}

OVRESULT LMainMenu::Initialize() {
    const OVRESULT result = LControl::Initialize();
    SetNotFocusable(true);
    const RCPtr<LMainMenu> self(this);
    const ChildControlList& children = GetChildren();
    // Walking backwards keeps the indices still to come valid when closing the pattern title
    // shortens the list.
    for (uint32_t index = children.GetCount(); index-- > 0;) {
        const RCPtr<LComboMenu> title = DynamicRCPtrCast<LComboMenu>(children.GetAt(index, kInsertionOrder));
        if (!title)
            continue;
        if (title->GetName() == kTemplateName) {
            m_template = title->GetDescriptor();
            m_templateFromPattern = true;
            title->Close();
            continue;
        }
        AdoptTitle(*title);
        ++m_fixedMenuCount;
        if (!m_template)
            m_template = title->GetDescriptor();
    }
    // Comes after the loop because the insertions count their positions from the finished
    // m_fixedMenuCount.
    AddStringTableMenus();
    return result;
}

void LMainMenu::AddStringTableMenus() {
    const RCPtr<LStringTable> strings = GetStringTable();
    if (!strings)
        return;
    RCPtrArray<LMenuDescriptor, 1, 0> menus;
    BuildContextMenuFromStrings(menus);
    const auto menuCount = static_cast<int32_t>(menus.GetCount());
    Array<LStringTable::Entry> entries;
    strings->GetStringsWithPrefix(kLabelPrefix, entries);
    // A label past the menus can never pair up: its number is not read further.
    std::vector<WString> labels;
    for (uint32_t entry = 0; entry < entries.GetCount(); ++entry) {
        const int32_t index = ReadLabelIndex(entries.GetItem(entry)->first, menuCount);
        if (index < 0)
            continue;
        if (index >= static_cast<int32_t>(labels.size()))
            labels.resize(static_cast<size_t>(index) + 1);
        labels[static_cast<size_t>(index)] = entries.GetItem(entry)->second;
    }
    // The size is the highest label number plus one. Three menus need a highest label of 2; a
    // label 7 was read as 3, makes the size 4, and no menu is added at all.
    if (menuCount == 0 || static_cast<int32_t>(labels.size()) != menuCount)
        return;
    // Ascending order matters: InsertMenuAt accepts an index no higher than the number of run-time
    // titles there are so far. The label doubles as the control's name.
    for (int32_t index = 0; index < menuCount; ++index) {
        const WString& label = labels[static_cast<size_t>(index)];
        InsertMenuAt(index, label, label, *menus.GetItem(static_cast<uint32_t>(index)));
    }
}

void LMainMenu::AdoptTitle(LComboMenu& title) {
    title.SetFocusScope(true);
    const RCPtr<LPopupMenu> popup = title.GetPopup();
    if (!popup)
        return;
    popup->SetMenuItemUpdater(GetMenuItemUpdater());
    // A popup keeps the owner it has: SetOwner refuses a second one.
    if (const RCPtr<LRootWindow> window = GetRootWindowRef())
        popup->SetOwner(window->GetPostingReceiver());
}

int32_t LMainMenu::GetMenuCount() const {
    int32_t count = 0;
    const ChildControlList& children = GetChildren();
    for (uint32_t index = 0; index < children.GetCount(); ++index)
        count += dynamic_cast<LComboMenu*>(children.GetAt(index, kInsertionOrder).Get()) ? 1 : 0;
    return count;
}

// Only titles use up the position. Among the children title, button, title, position 1 drops to 0
// at the first title and matches at the second. A negative position skips the loop and gives null.
RCPtr<LComboMenu> LMainMenu::GetMenuControl(int32_t position) const {
    const ChildControlList& children = GetChildren();
    for (uint32_t index = 0; index < children.GetCount() && position >= 0; ++index) {
        const RCPtr<LComboMenu> title = DynamicRCPtrCast<LComboMenu>(children.GetAt(index, kInsertionOrder));
        if (title && position-- == 0)
            return title;
    }
    return RCPtr<LComboMenu>();
}

WString LMainMenu::GetMenuLabel(int32_t index) const {
    // Without the test for negative values, index -1 would reach the last of the skin's own
    // titles.
    const RCPtr<LComboMenu> title = index >= 0 ? GetMenuControl(m_fixedMenuCount + index) : nullptr;
    return title ? title->GetText() : WString();
}

int32_t LMainMenu::FindMenuByLabel(const WString& label) const {
    for (int32_t position = GetMenuCount(); position-- > 0;) {
        if (GetMenuControl(position)->GetText() == label)
            return position;
    }
    return -1;
}

int32_t LMainMenu::IndexOfMenuByLabel(const WString& label) const {
    const int32_t position = FindMenuByLabel(label);
    // The -1 for an unknown label is below any count, so this one test covers it and the skin's
    // titles. With two skin titles, position 3 becomes index 1.
    return position < m_fixedMenuCount ? -1 : position - m_fixedMenuCount;
}

RCPtr<LMenuDescriptor> LMainMenu::GetMenuOfControl(const RCPtr<LComboMenu>& title) {
    const RCPtr<LPopupMenu> popup = title ? title->GetPopup() : nullptr;
    return popup ? popup->GetMenu() : RCPtr<LMenuDescriptor>();
}

OVRESULT LMainMenu::AddMenu(const WString& name) {
    if (FindChildByName(name))
        return E_INVALIDARG;
    const RCPtr<LControlFactory> factory = GetApplicationServices().GetControlFactory();
    if (!factory || !m_template || !m_template->GetLayout())
        return E_FAIL;
    // A copy, since the position rules changed below must not reach the stored pattern.
    const RCPtr<LLayoutDescriptor> layout = m_template->GetLayout()->Copy();
    const int32_t count = GetMenuCount();
    // Each title starts at the right edge of the one before; the first one made from the pattern stays
    // where the pattern is.
    if (count > 0 && (count > m_fixedMenuCount || !m_templateFromPattern)) {
        layout->xPosition.reference = LLayoutDescriptor::kPositionSibling;
        layout->xPosition.referenceName = GetMenuControl(count - 1)->GetName();
        layout->xPosition.relative = 1;
        layout->xPosition.absolute = 0;
    }
    const RCPtr<LMainMenu> self(this);
    RCPtr<LControlDescriptor> descriptor;
    factory->CloneControlDescriptor(descriptor, m_template, layout, name);
    RCPtr<LControl> created;
    factory->CreateControl(created, descriptor, self);
    const RCPtr<LComboMenu> title = DynamicRCPtrCast<LComboMenu>(created);
    // The factory may give a control of another type or one that is not a child of the bar; it is
    // closed rather than left behind half attached.
    if (!title || title->GetParent() != self) {
        if (created)
            created->Close();
        return E_FAIL;
    }
    AdoptTitle(*title);
    return S_OK;
}

int32_t LMainMenu::InsertMenuAt(int32_t index, const WString& name, const WString& label,
                                const RCPtr<LMenuDescriptor>& menu) {
    if (index < 0 || index > GetMenuCount() - m_fixedMenuCount)
        return E_INVALIDARG;
    return InsertMenuAtPosition(m_fixedMenuCount + index, name, label, menu);
}

int32_t LMainMenu::InsertMenu(const WString& labelBefore, const WString& name, const WString& label,
                              const RCPtr<LMenuDescriptor>& menu) {
    int32_t position = GetMenuCount();
    if (!labelBefore.IsEmpty()) {
        const int32_t index = IndexOfMenuByLabel(labelBefore);
        if (index < 0)
            return E_INVALIDARG;
        position = m_fixedMenuCount + index;
    }
    return InsertMenuAtPosition(position, name, label, menu);
}

int32_t LMainMenu::InsertMenuAtPosition(int32_t position, const WString& name, const WString& label,
                                        const RCPtr<LMenuDescriptor>& menu) {
    // Adding comes first, so a failure leaves the row untouched. Inserting X before B in A, B, C
    // first gives A, B, C, X; then the last title takes over C, the third B, and the second is
    // free for X. At the end of the row the loop has nothing to shift.
    const OVRESULT added = AddMenu(name);
    if (Failed(added))
        return added;
    const RCPtr<LMainMenu> self(this);
    // The titles from the position on move one place right: each takes the menu, label and name of the one
    // before. A name passes through a temporary one, as sibling names stay unique.
    for (int32_t at = GetMenuCount() - 1; at > position; --at) {
        const RCPtr<LComboMenu> title = GetMenuControl(at);
        const RCPtr<LComboMenu> before = GetMenuControl(at - 1);
        if (const RCPtr<LMenuDescriptor> moved = GetMenuOfControl(before); moved && title->GetPopup())
            title->GetPopup()->SetMenu(moved);
        title->SetValueFromText(before->GetText());
        const WString name = before->GetName();
        RenameChild(before, name + WString(u"_"));
        RenameChild(title, name);
    }
    const RCPtr<LComboMenu> title = GetMenuControl(position);
    title->SetValueFromText(label);
    if (const RCPtr<LPopupMenu> popup = title->GetPopup(); popup && menu)
        popup->SetMenu(menu);
    // The name is free again by now: the added title gave it up when it took its neighbour's.
    RenameChild(title, name);
    // An index of 0 or more, which callers can tell from the negative failure codes.
    return position - m_fixedMenuCount;
}

} // namespace OV
