#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Utilities/Graphics/RectT.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>
#include <vector>

namespace OV {

class LRootWindow;
class OSWindow;

// What the window layer asks of the application: its OS windows, busy scopes and dialogs. UI thread only.
class IWindowApplication {
public:
    // The root-window list: the index of the root window (it joins at the end when it is new);
    // RemoveRootWindow answers -1 for one that is not in the list.
    virtual int32_t AddRootWindow(const RCPtr<LRootWindow>& rootWindow) = 0;
    virtual int32_t RemoveRootWindow(const RCPtr<LRootWindow>& rootWindow) = 0;
    // Null for an index out of range; index 0 is the main window's.
    virtual LRootWindow* GetRootWindow(int32_t index) = 0;
    // The last root window whose window is active; null when none is.
    virtual LRootWindow* GetActiveRootWindow() = 0;
    // One notification pass (the first of an idle period when firstPass); true when work remains.
    virtual bool ProcessNotifications(bool firstPass) = 0;
    // A command line handed over by a later start of the program.
    virtual OVRESULT OnCopyData(const WString& text) = 0;
    // The status bar's text, shown at once (now) or with the next pass, and its default text back; E_FAIL
    // without a status bar.
    virtual OVRESULT SetStatusText(const WString& text, bool now) = 0;
    virtual OVRESULT ResetStatusText(bool now) = 0;
    virtual void GetWorkArea(RectT<int32_t>& area) = 0;
    // Keeps the main window's placement record for the next run.
    virtual void StoreWindowPlacement(const std::vector<uint8_t>& record) = 0;
    // The window is about to be deleted: the application lets go of any pointer to it.
    virtual void OnWindowDeleted(OSWindow& window) = 0;

protected:
    ~IWindowApplication() = default;
};

} // namespace OV
