#pragma once

#include "OVFramework/ControlBase/WindowOSServices.h"

#include <functional>
#include <string>
#include <vector>

namespace TestSupport {

// An OS window for root-window tests: every call leaves one line "Name(arguments)" in calls, and the answers
// come from the public state below, which the test sets.
class RecordingWindowServices final : public OV::IWindowOSServices {
public:
    OV::OVRESULT SetTitle(const OV::WString& text) override;
    void InvalidateAll() override;
    OV::OVRESULT InvalidateRect(const OV::RectT<int32_t>& rect) override;
    void GetClientRect(OV::RectT<int32_t>& rect) override;
    OV::PointT<int32_t> ScreenToClient(const OV::PointT<int32_t>& point) override;
    OV::PointT<int32_t> ClientToScreen(const OV::PointT<int32_t>& point) override;
    OV::OVRESULT SetClientRect(const OV::RectT<int32_t>& rect) override;
    bool Show(int32_t showCommand) override;
    OV::OVRESULT RedrawNow() override;
    OV::OVRESULT BringToTop() override;
    OV::OVRESULT SetTopMost(bool topMost) override;
    // Runs the hook after recording the call: a test may let go of the window there, as the OS window does.
    OV::OVRESULT EndModal(int32_t result) override;
    int32_t RunModalLoop() override;
    bool IsModal() override;
    bool IsActive() override;
    bool HasFocus() override;
    OV::OVRESULT SetFocus() override;
    uintptr_t SetCursor(uintptr_t cursor) override;
    OV::PointT<int32_t> GetCursorPos() override;
    int32_t GetMouseButtons() override;
    uintptr_t GetHWND() override;
    void SetTextInputFocus(bool hasTextInput) override;

    // The lines recorded since the last call, which empties the record.
    std::vector<std::string> TakeCalls();

    std::vector<std::string> calls;
    bool active = true;
    bool focus = true;
    bool modal = false;
    // The client area: its size, and where its origin lies on the screen.
    OV::RectT<int32_t> clientRect{0, 0, 400, 311};
    OV::PointT<int32_t> clientOrigin{100, 50};
    int32_t mouseButtons = 0;
    OV::PointT<int32_t> pointer;
    uintptr_t cursor = 0;
    // The system window handle; while 0, the object's own address.
    uintptr_t hwnd = 0;
    int32_t modalResult = 0;
    std::function<void(int32_t result)> endModalHook;

private:
    void Record(const std::string& line) { calls.push_back(line); }
};

} // namespace TestSupport
