#pragma once

#include "OVFramework/Controls/PopupMenu.h"
#include "tests/Support/ControlHarness.h"

namespace TestSupport {

// The framework's classes of the program's skin: panels, labels, buttons, the progress bar, the menu bar with
// its titles, popups and items, and the tool tip.
void RegisterSkinClasses(ControlHarness& harness);

// The middle of the control in its window, in whole pixels.
OV::PointT<int32_t> MiddleInWindow(const OV::LControl& control);
// The middle of the popup's item in its window.
OV::PointT<int32_t> ItemInWindow(const OV::LPopupMenu& popup, int32_t index);
// A click on the menu bar's title of that name, as a user opens a menu, and an idle pass; the title's popup,
// null when it did not open.
OV::LPopupMenu* OpenMenu(ControlHarness& harness, const char16_t* title);

// The updater's window from the program's own skin, its strings and its sprite sheet (the program's
// resources, embedded in the caller's table): the framework's own controls (RegisterSkinClasses) in a main
// control that is a plain test control, so that the test sets what each screen shows; painted by
// the harness's GDI+ back end into a window kept in memory.
class FirstSkinWindow : public ControlHarness {
public:
    // Raises when the program's documents cannot be read.
    FirstSkinWindow();

    // The window with its main control, every control showing its first look.
    OV::LControl& Open();
    OV::LControl& Child(const char16_t* name) { return Find(name); }

    // Ready to update: r 0, d 5 (keyboard in normal mode), f 3 (image found), an update allowed.
    void ReadyToUpdate();
    // Running: r 1, the transfer 40 % done.
    void Running();

    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kHeight = 311;

private:
    void SetShown(const char16_t* name, bool visible);
    void SetTextFrom(const char16_t* name, const char16_t* key);
    void SetVersion(const char16_t* name, const char* version);
};

} // namespace TestSupport
