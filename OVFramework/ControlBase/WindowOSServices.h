#pragma once

#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/RectT.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>

namespace OV {

// What a root window asks of its OS window. The OS window implements it and outlives the calls: it tells its
// root window to let go (LRootWindow::DetachServices) before it goes. UI thread only.
class IWindowOSServices {
public:
    // E_FAIL without a window, else 0.
    virtual OVRESULT SetTitle(const WString& text) = 0;
    virtual void InvalidateAll() = 0;
    virtual OVRESULT InvalidateRect(const RectT<int32_t>& rect) = 0;
    // Leaves rect unchanged when the system's rectangle is inverted.
    virtual void GetClientRect(RectT<int32_t>& rect) = 0;
    virtual PointT<int32_t> ScreenToClient(const PointT<int32_t>& point) = 0;
    virtual PointT<int32_t> ClientToScreen(const PointT<int32_t>& point) = 0;
    // Moves and sizes the window so that its client area covers the screen rectangle.
    virtual OVRESULT SetClientRect(const RectT<int32_t>& rect) = 0;
    // True when the window was visible.
    virtual bool Show(int32_t showCommand) = 0;
    virtual OVRESULT RedrawNow() = 0;
    virtual OVRESULT BringToTop() = 0;
    virtual OVRESULT SetTopMost(bool topMost) = 0;
    // Ends the modal loop with the result, or destroys a window that runs none: the root window may go
    // with it.
    virtual OVRESULT EndModal(int32_t result) = 0;
    virtual int32_t RunModalLoop() = 0;
    virtual bool IsModal() = 0;
    virtual bool IsActive() = 0;
    virtual bool HasFocus() = 0;
    virtual OVRESULT SetFocus() = 0;
    // Answers the previous cursor.
    virtual uintptr_t SetCursor(uintptr_t cursor) = 0;
    // In client coordinates.
    virtual PointT<int32_t> GetCursorPos() = 0;
    // 1 left, 2 middle, 4 right.
    virtual int32_t GetMouseButtons() = 0;
    virtual uintptr_t GetHWND() = 0;
    virtual void SetTextInputFocus(bool hasTextInput) = 0;

protected:
    ~IWindowOSServices() = default;
};

} // namespace OV
