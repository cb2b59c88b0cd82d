#pragma once

#include "OVFramework/ControlBase/Control.h"
#include "OVFramework/ControlBase/MenuDescriptor.h"
#include "OVFramework/ControlBase/MenuItemUpdater.h"
#include "OVFramework/Controls/ComboMenu.h"
#include "OVFramework/Controls/PopupMenu.h"

#include <cstdint>

namespace OV {

// The menu bar of a window ("Framework.MainMenu"): a row of menu titles (combo menus). Titles come from the
// skin, from the bar's string table ("MENU_LABEL.n" labels with "CONTEXT_MENUn" menus) or from the program;
// those made at run time are copies of the skin's pattern title "templateMenu" (else of its first title),
// each one starting at the right edge of the one before. The popups post their commands into the window's
// queue, so that the window's clients receive them at the next idle pass, and ask the control set with
// SetMenuItemUpdater for their items' states. The control focused before a menu opened gets the focus back
// before the command goes out, and edits act on it while the menu is open.
//
// Menu indices count the run-time titles only: 0 is the first title after the skin's own.
class LMainMenu : public LControl, public IMenuBar {
public:
    static RCPtr<LControl>& Create(RCPtr<LControl>& out, const RCPtr<LControl>& parent,
                                   const RCPtr<LControlDescriptor>& descriptor) {
        return ControlCreator<LMainMenu>(out, parent, descriptor);
    }

    LMainMenu(const RCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    // The control focused before the menu opened when it takes edits, else the parent's target.
    RCPtr<LControl> GetEditTarget() override;
    // Notes the focused control as the focus enters the bar.
    OVRESULT OnConditionsChanged(const RCPtr<LConditionsParam>& conditions) override;
    // In a window, every title's popup posts its commands into the window's queue.
    OVRESULT OnRootWindowChanged() override;
    // The answer of the control set with SetMenuItemUpdater; E_FAIL once it has gone; 1 without one.
    int32_t GetMenuItemState(const LMenuDescriptor* menu, int32_t index, const WString& identifier,
                             LMenuItemInfo& information) override;
    // A change of skin makes the run-time titles again with their menus and labels.
    OVRESULT ApplyDescriptor(const RCPtr<LControlDescriptor>& descriptor) override;
    // Takes the skin's titles and pattern, then adds the string table's menus.
    OVRESULT Initialize() override;
    // A pattern title is kept as a description only.
    OVRESULT AttachChild(const RCPtr<LControl>& child, const RCPtr<LControlDescriptor>& descriptor) override;

    // IMenuBar: the control focused before the menu opened takes the focus back while it is in a window.
    void RestoreFocusBeforeMenu() override;

    // True when the updater was the stored one already.
    bool SetMenuItemUpdater(const RCPtr<LMenuItemUpdater>& updater);

    // Titles: all of them, skin and run-time, in child order.
    int32_t GetMenuCount() const;
    // Null out of range.
    RCPtr<LComboMenu> GetMenuControl(int32_t position) const;
    // The label of a run-time title; empty out of range.
    WString GetMenuLabel(int32_t index) const;
    // The position among all titles of the last title of that label; -1 for none.
    int32_t FindMenuByLabel(const WString& label) const;
    // The run-time index of the last title of that label; -1 for none or a skin title.
    int32_t IndexOfMenuByLabel(const WString& label) const;
    static RCPtr<LMenuDescriptor> GetMenuOfControl(const RCPtr<LComboMenu>& title);

    // A title of the name at the end, made from the pattern. E_INVALIDARG when a child has the name.
    OVRESULT AddMenu(const WString& name);
    // A title of the name, label and menu before the run-time title of the label before (at the end for an
    // empty one). The run-time index, or E_INVALIDARG for an unknown label before or a used name.
    int32_t InsertMenu(const WString& labelBefore, const WString& name, const WString& label,
                       const RCPtr<LMenuDescriptor>& menu);
    // The same before run-time title index (at the end for the count). E_INVALIDARG past the count.
    int32_t InsertMenuAt(int32_t index, const WString& name, const WString& label,
                         const RCPtr<LMenuDescriptor>& menu);

protected:
    ~LMainMenu() override = default;

private:
    // A new title's popup asks the bar for item states and posts into the window's queue.
    void AdoptTitle(LComboMenu& title);
    // The labels "MENU_LABEL.n" and menus "CONTEXT_MENUn" of the string table, when they pair up.
    void AddStringTableMenus();
    // The insertion at a position among all titles; the run-time index.
    int32_t InsertMenuAtPosition(int32_t position, const WString& name, const WString& label,
                                 const RCPtr<LMenuDescriptor>& menu);

    RCPtr<LControl> m_focusBeforeMenu;
    RCPtr<LControlDescriptor> m_template;
    RCPtr<LMenuItemUpdater> m_menuItemUpdater;
    int32_t m_fixedMenuCount = 0;
    bool m_templateFromPattern = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LMainMenu);
