/*
 * Prepares the application before its window and changes skins, at start-up and later. Start-up
 * feeds a fixed table of control names and create functions to the factory, loads hot keys,
 * initializes the clipboard and then applies the stored skin. SetSkin ties together the factory's
 * current skin, the default font, the open windows and the user settings, in that order. Failures
 * inside start-up are raised as exceptions and become one E_FAIL at its end.
 */
#include "OVFramework/Application/FrameworkApp.h"

#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Controls/Button.h"
#include "OVFramework/Controls/CheckedComboBox.h"
#include "OVFramework/Controls/CheckedListBox.h"
#include "OVFramework/Controls/ComboBox.h"
#include "OVFramework/Controls/ComboMenu.h"
#include "OVFramework/Controls/ComboSlider.h"
#include "OVFramework/Controls/FileDropper.h"
#include "OVFramework/Controls/Knob.h"
#include "OVFramework/Controls/Label.h"
#include "OVFramework/Controls/LevelMeter.h"
#include "OVFramework/Controls/ListBox.h"
#include "OVFramework/Controls/MainMenu.h"
#include "OVFramework/Controls/MultiColumnListBox.h"
#include "OVFramework/Controls/NumericUpDown.h"
#include "OVFramework/Controls/Panel.h"
#include "OVFramework/Controls/PopupMenu.h"
#include "OVFramework/Controls/ProgressBar.h"
#include "OVFramework/Controls/ScrollBar.h"
#include "OVFramework/Controls/Slider.h"
#include "OVFramework/Controls/Splitter.h"
#include "OVFramework/Controls/StatusBar.h"
#include "OVFramework/Controls/TabControl.h"
#include "OVFramework/Controls/TextBox.h"
#include "OVFramework/Controls/ToolTip.h"
#include "OVFramework/Notification/Notification.h"
#include "OVFramework/Window/AutoBusyCursor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace OV {

namespace {

// The 0 is not reported: the registration loop takes the method and source from here and puts in
// the line of the row that failed.
constexpr ErrorSite kStartupSite{"OV::LFrameworkApp::RunApplicationStartup", "Application\\FrameworkApp", 0};

// The framework's control classes in registration order, each with the line its registration reports.
constexpr std::array kFrameworkClasses{
    LFrameworkApp::FrameworkClass{u"Framework.Button", &LButton::Create, 93},
    LFrameworkApp::FrameworkClass{u"Framework.OverlayButton", &LListBoxItem::Create, 94},
    LFrameworkApp::FrameworkClass{u"Framework.ListBox", &LListBox::Create, 95},
    LFrameworkApp::FrameworkClass{u"Framework.listboxNoScroll", &LListBox::Create, 96},
    LFrameworkApp::FrameworkClass{u"Framework.ListBoxItem", &LListBoxItem::Create, 97},
    LFrameworkApp::FrameworkClass{u"Framework.CheckedListBox", &LCheckedListBox::Create, 98},
    LFrameworkApp::FrameworkClass{u"Framework.CheckedListBoxItem", &LCheckedListBoxItem::Create, 99},
    LFrameworkApp::FrameworkClass{u"Framework.ListBoxWithIcons", &LCheckedListBox::Create, 100},
    LFrameworkApp::FrameworkClass{u"Framework.listbox2ColumnSortable", &LMultiColumnListBox::Create, 101},
    LFrameworkApp::FrameworkClass{u"Framework.ScrollBar", &LScrollbar::Create, 102},
    LFrameworkApp::FrameworkClass{u"Framework.ScrollChannel", &LPanel::Create, 103},
    LFrameworkApp::FrameworkClass{u"Framework.ComboBox", &LComboBox::Create, 104},
    LFrameworkApp::FrameworkClass{u"Framework.ComboTextBox", &LComboBox::Create, 105},
    LFrameworkApp::FrameworkClass{u"Framework.CheckedComboBox", &LCheckedComboBox::Create, 106},
    LFrameworkApp::FrameworkClass{u"Framework.ComboBoxWithIcons", &LCheckedComboBox::Create, 107},
    LFrameworkApp::FrameworkClass{u"Framework.ComboSlider", &LComboSlider::Create, 108},
    LFrameworkApp::FrameworkClass{u"Framework.ComboSlider.DropDownPanel", &LPanel::Create, 109},
    LFrameworkApp::FrameworkClass{u"Framework.Slider", &LSlider::Create, 110},
    LFrameworkApp::FrameworkClass{u"Framework.Knob", &LKnob::Create, 111},
    LFrameworkApp::FrameworkClass{u"Framework.TabControl", &LTabControl::Create, 112},
    LFrameworkApp::FrameworkClass{u"Framework.Label", &LLabel::Create, 113},
    LFrameworkApp::FrameworkClass{u"Framework.TextBox", &LTextBox::Create, 114},
    LFrameworkApp::FrameworkClass{u"Framework.NumericUpDown", &LNumericUpDown::Create, 115},
    LFrameworkApp::FrameworkClass{u"Framework.Panel", &LPanel::Create, 116},
    LFrameworkApp::FrameworkClass{u"Framework.ToolTip", &LToolTip::Create, 117},
    LFrameworkApp::FrameworkClass{u"Framework.PopupMenu", &LPopupMenu::Create, 118},
    LFrameworkApp::FrameworkClass{u"Framework.MenuItem", &LMenuListBoxItem::Create, 119},
    LFrameworkApp::FrameworkClass{u"Framework.ComboMenu", &LComboMenu::Create, 120},
    LFrameworkApp::FrameworkClass{u"Framework.MainMenu", &LMainMenu::Create, 121},
    LFrameworkApp::FrameworkClass{u"Framework.FileDropper", &LFileDropper::Create, 122},
    LFrameworkApp::FrameworkClass{u"Framework.StatusBar", &LStatusBar::Create, 123},
    LFrameworkApp::FrameworkClass{u"Framework.SplitterH", &LSplitterH::Create, 124},
    LFrameworkApp::FrameworkClass{u"Framework.SplitterV", &LSplitterV::Create, 125},
    LFrameworkApp::FrameworkClass{u"Framework.LevelMeter", &LLevelMeter::Create, 126},
    LFrameworkApp::FrameworkClass{u"Framework.ProgressBar", &LProgressBar::Create, 130},
};

} // namespace

// The span views a table of static storage, so it stays valid for the whole run and callers need
// not copy it.
std::span<const LFrameworkApp::FrameworkClass> LFrameworkApp::GetFrameworkClasses() {
    return kFrameworkClasses;
}

OVRESULT LFrameworkApp::RunApplicationStartup() {
    try {
        LNotification::SetPoolingEnabled(true);
        for (const FrameworkClass& row : GetFrameworkClasses()) {
            // The name, not the function, tells the classes apart: Framework.Panel,
            // Framework.ScrollChannel and Framework.ComboSlider.DropDownPanel all create an
            // LPanel. The first row that fails ends start-up, and the rows registered before it
            // stay registered.
            const OVRESULT result = m_factory->RegisterControlCreateFunction(row.name, row.creator);
            ThrowIfFailed(result, {kStartupSite.method, kStartupSite.source, row.line});
        }
        m_hotKeyManager->LoadBindings(m_applicationStrings, u"GHK");
        // The framework's keys come second: a key the application binds keeps its command.
        if (m_frameworkStrings)
            m_hotKeyManager->LoadBindings(m_frameworkStrings, u"GHK");
        m_clipboard->Initialize();
        // A stored index out of range, negative ones included, would leave the factory without a current
        // skin.
        const int32_t count = m_factory ? static_cast<int32_t>(m_factory->GetSkins().GetCount()) : 0;
        // With three skins a stored 7 becomes 2 and a stored -1 becomes 0; SetSkin then writes the
        // corrected index back to the settings. The test for a positive count is needed because
        // std::clamp is undefined when its upper bound lies below its lower one, as -1 would.
        // Without skins the default font stays unset.
        if (count > 0)
            SetSkin(std::clamp(GetCurrentSkinIndex(), 0, count - 1));
        return S_OK;
    } catch (const std::exception&) {
        // The error's text and site are dropped here; the caller learns only that start-up failed.
        // Steps already done are not undone.
        return E_FAIL;
    }
}

int32_t LFrameworkApp::GetCurrentSkinIndex() {
    const int32_t handle = GetIniFileHandle(1);
    // This 0 is the answer when there is no settings file, and the read is given the same default.
    // The index comes back as stored, unchecked against the number of skins.
    int32_t index = 0;
    if (handle != 0)
        GetIniFileManager()->GetIniValueInt(handle, u"CurrentSkinIndex", 0, index);
    return index;
}

// The index goes to the factory without a range check here, so callers must pass one that exists,
// as start-up does by clamping. Failure to read the system font is raised, not returned.
OVRESULT LFrameworkApp::SetSkin(int32_t index) {
    WString name;
    float size = 0;
    int32_t style = 0;
    static constexpr ErrorSite kSite{"OV::LFrameworkApp::SetSkin", "Application\\FrameworkApp", 225};
    // The system font is read before anything changes, so an error here leaves the current skin,
    // the default font and the stored index as they were.
    ThrowIfFailed(GetDefaultFont(name, size, style), kSite);
    // GetSkinFont takes no index and asks for the current skin's font, so the new skin must be
    // current before that call.
    m_factory->SetCurrentSkinIndex(index);
    // The skin's own font settings override the system's where it gives them.
    m_factory->GetSkinFont(name, size, style);
    // Replaced before the windows take the skin, so that a control asking GetDefaultFont meanwhile
    // gets the new font.
    m_defaultFont = LFont::Create(name, size, style);
    // Every open window takes the new skin whole, and an active one keeps its focus; the wait cursor shows
    // once over the whole change. The list is walked as it was, should a control close a window while it
    // changes.
    const std::vector<RCPtr<LRootWindow>> windows = m_rootWindows;
    // The optional delays the cursor until there is a window to change; at start-up with none open
    // no wait cursor is made. Once made, it lasts until the function returns.
    std::optional<CAutoBusyCursor> busy;
    if (!windows.empty())
        busy.emplace(*this, u"Loading Skin...");
    for (const RCPtr<LRootWindow>& window : windows) {
        IWindowOSServices* services = window->GetServices();
        // Read once before the change: the same answer decides both the loss and the return of
        // focus, so the two calls stay paired. A window without services counts as inactive.
        const bool active = services && services->IsActive();
        if (active)
            window->LoseFocus();
        m_factory->ApplySkinToControl(window->GetRootControl());
        const RectT<int32_t> area = window->GetScreenRect();
        // The rectangle starts at 0,0 because it is relative to the window: one at 300,200 on the
        // screen, sized 800 by 600, is repainted as 0,0,800,600.
        window->InvalidateRect({0, 0, area.width, area.height});
        if (active)
            window->RestoreFocus();
    }
    // Stored last, so an error raised while a window changes leaves the old index in the settings.
    // Without a settings file the skin holds for this run only.
    if (const int32_t handle = GetIniFileHandle(1); handle != 0)
        GetIniFileManager()->SetIniValueInt(handle, u"CurrentSkinIndex", index);
    return S_OK;
}

} // namespace OV
