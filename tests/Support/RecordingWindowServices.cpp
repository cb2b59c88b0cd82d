/*
 * Plays the operating system's window by first recording each call as a line and then answering
 * from public fields. Queries are recorded as well, so a test comparing the whole record must
 * expect them. SetClientRect, SetFocus and SetCursor also change the fields that later queries
 * read; the other setters leave only their line.
 */
#include "tests/Support/RecordingWindowServices.h"

#include <utility>

namespace TestSupport {

namespace {

std::string Text(const OV::RectT<int32_t>& rect) {
    return std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " + std::to_string(rect.width) + ", " +
           std::to_string(rect.height);
}

std::string Text(const OV::PointT<int32_t>& point) {
    return std::to_string(point.x) + ", " + std::to_string(point.y);
}

} // namespace

OV::OVRESULT RecordingWindowServices::SetTitle(const OV::WString& text) {
    Record("SetTitle(" + std::string(text.ToUTF8().GetBuffer()) + ")");
    return OV::S_OK;
}

void RecordingWindowServices::InvalidateAll() {
    Record("InvalidateAll()");
}

OV::OVRESULT RecordingWindowServices::InvalidateRect(const OV::RectT<int32_t>& rect) {
    Record("InvalidateRect(" + Text(rect) + ")");
    return OV::S_OK;
}

void RecordingWindowServices::GetClientRect(OV::RectT<int32_t>& rect) {
    Record("GetClientRect()");
    rect = clientRect;
}

OV::PointT<int32_t> RecordingWindowServices::ScreenToClient(const OV::PointT<int32_t>& point) {
    Record("ScreenToClient(" + Text(point) + ")");
    // With the origin at (100, 50), screen point (130, 70) becomes (30, 20). ClientToScreen adds
    // the same origin, so the two undo each other.
    return {point.x - clientOrigin.x, point.y - clientOrigin.y};
}

OV::PointT<int32_t> RecordingWindowServices::ClientToScreen(const OV::PointT<int32_t>& point) {
    Record("ClientToScreen(" + Text(point) + ")");
    return {point.x + clientOrigin.x, point.y + clientOrigin.y};
}

OV::OVRESULT RecordingWindowServices::SetClientRect(const OV::RectT<int32_t>& rect) {
    Record("SetClientRect(" + Text(rect) + ")");
    // The given rectangle is in screen coordinates: its position becomes the origin, and its size
    // a client area starting at 0, 0. Given (200, 80, 300, 150), GetClientRect then answers (0, 0,
    // 300, 150).
    clientOrigin = {rect.x, rect.y};
    clientRect = {0, 0, rect.width, rect.height};
    return OV::S_OK;
}

bool RecordingWindowServices::Show(int32_t showCommand) {
    Record("Show(" + std::to_string(showCommand) + ")");
    return true;
}

OV::OVRESULT RecordingWindowServices::RedrawNow() {
    Record("RedrawNow()");
    return OV::S_OK;
}

OV::OVRESULT RecordingWindowServices::BringToTop() {
    Record("BringToTop()");
    return OV::S_OK;
}

OV::OVRESULT RecordingWindowServices::SetTopMost(bool topMost) {
    Record(std::string("SetTopMost(") + (topMost ? "true" : "false") + ")");
    return OV::S_OK;
}

OV::OVRESULT RecordingWindowServices::EndModal(int32_t result) {
    Record("EndModal(" + std::to_string(result) + ")");
    // Nothing after the hook reads a member, because the hook may let go of the window.
    if (endModalHook)
        endModalHook(result);
    return OV::S_OK;
}

int32_t RecordingWindowServices::RunModalLoop() {
    Record("RunModalLoop()");
    // Returns at once without waiting for EndModal, whose result is not stored here, so a test
    // sets modalResult beforehand.
    return modalResult;
}

bool RecordingWindowServices::IsModal() {
    Record("IsModal()");
    return modal;
}

bool RecordingWindowServices::IsActive() {
    Record("IsActive()");
    return active;
}

bool RecordingWindowServices::HasFocus() {
    Record("HasFocus()");
    return focus;
}

OV::OVRESULT RecordingWindowServices::SetFocus() {
    Record("SetFocus()");
    focus = true;
    return OV::S_OK;
}

uintptr_t RecordingWindowServices::SetCursor(uintptr_t newCursor) {
    Record("SetCursor(" + std::to_string(newCursor) + ")");
    // Hands back the previous cursor, as the Windows function of this name does, so callers can
    // restore it.
    return std::exchange(cursor, newCursor);
}

OV::PointT<int32_t> RecordingWindowServices::GetCursorPos() {
    Record("GetCursorPos()");
    return pointer;
}

int32_t RecordingWindowServices::GetMouseButtons() {
    Record("GetMouseButtons()");
    return mouseButtons;
}

uintptr_t RecordingWindowServices::GetHWND() {
    Record("GetHWND()");
    // The address serves as a handle that is never 0 and differs between windows alive at the same
    // time.
    return hwnd ? hwnd : reinterpret_cast<uintptr_t>(this);
}

void RecordingWindowServices::SetTextInputFocus(bool hasTextInput) {
    Record(std::string("SetTextInputFocus(") + (hasTextInput ? "true" : "false") + ")");
}

std::vector<std::string> RecordingWindowServices::TakeCalls() {
    // Leaves calls empty, so the next batch starts afresh; the other fields keep their values.
    return std::exchange(calls, {});
}

} // namespace TestSupport
