#pragma once

#include <cstddef>

namespace TestSupport {

// The control class names the application registers, in registration order: the framework's 35, then the
// updater's main control.
inline constexpr const char16_t* kControlClassNames[] = {
    u"Framework.Button",
    u"Framework.OverlayButton",
    u"Framework.ListBox",
    u"Framework.listboxNoScroll",
    u"Framework.ListBoxItem",
    u"Framework.CheckedListBox",
    u"Framework.CheckedListBoxItem",
    u"Framework.ListBoxWithIcons",
    u"Framework.listbox2ColumnSortable",
    u"Framework.ScrollBar",
    u"Framework.ScrollChannel",
    u"Framework.ComboBox",
    u"Framework.ComboTextBox",
    u"Framework.CheckedComboBox",
    u"Framework.ComboBoxWithIcons",
    u"Framework.ComboSlider",
    u"Framework.ComboSlider.DropDownPanel",
    u"Framework.Slider",
    u"Framework.Knob",
    u"Framework.TabControl",
    u"Framework.Label",
    u"Framework.TextBox",
    u"Framework.NumericUpDown",
    u"Framework.Panel",
    u"Framework.ToolTip",
    u"Framework.PopupMenu",
    u"Framework.MenuItem",
    u"Framework.ComboMenu",
    u"Framework.MainMenu",
    u"Framework.FileDropper",
    u"Framework.StatusBar",
    u"Framework.SplitterH",
    u"Framework.SplitterV",
    u"Framework.LevelMeter",
    u"Framework.ProgressBar",
    u"FirmwareUpdater.MainControl",
};
inline constexpr size_t kFrameworkClassCount = 35;

} // namespace TestSupport
