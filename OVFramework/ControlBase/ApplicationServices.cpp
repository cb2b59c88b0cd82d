/*
 * Gives controls one place to reach the application object, and an answer even when none is
 * installed. A process-wide pointer holds the installed services; while it is null, callers get a
 * shared fallback object whose clocks run and whose other answers are empty. The cursor names are
 * defined here too, and loading a cursor by name goes through whichever services are current.
 */
#include "OVFramework/ControlBase/ApplicationServices.h"

#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/Renderer/Font.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/System/GlobalHotKeyManager.h"
#include "OVFramework/Threads/MillisecondClock.h"

#include <atomic>
#include <mutex>

namespace OV {

// A const array at namespace scope is private to its source file by default. The extern
// declarations in the header give these external linkage, so each name has one address across the
// program, which comparing by identity needs.
const char16_t kCursorAppStarting[] = u"UI_CURSOR_APP_STARTING";
const char16_t kCursorArrow[] = u"UI_CURSOR_ARROW";
const char16_t kCursorCross[] = u"UI_CURSOR_CROSS";
const char16_t kCursorDefaultArrow[] = u"UI_CURSOR_ARROW";
const char16_t kCursorDropCopy[] = u"UI_CURSOR_DROP_COPY";
const char16_t kCursorDropMove[] = u"UI_CURSOR_DROP_MOVE";
const char16_t kCursorHand[] = u"UI_CURSOR_HAND";
const char16_t kCursorHelp[] = u"UI_CURSOR_HELP";
const char16_t kCursorIBeam[] = u"UI_CURSOR_IBEAM";
const char16_t kCursorMag[] = u"UI_CURSOR_MAG";
const char16_t kCursorMagMinus[] = u"UI_CURSOR_MAG_MINUS";
const char16_t kCursorMagPlus[] = u"UI_CURSOR_MAG_PLUS";
const char16_t kCursorNoDrop[] = u"UI_CURSOR_NO_DROP";
const char16_t kCursorRotate[] = u"UI_CURSOR_ROTATE";
const char16_t kCursorSizeAll[] = u"UI_CURSOR_SIZE_ALL";
const char16_t kCursorSizeNESW[] = u"UI_CURSOR_SIZE_NESW";
const char16_t kCursorSizeNS[] = u"UI_CURSOR_SIZE_NS";
const char16_t kCursorSizeNWSE[] = u"UI_CURSOR_SIZE_NWSE";
const char16_t kCursorSizeWE[] = u"UI_CURSOR_SIZE_WE";
const char16_t kCursorSplitH[] = u"UI_CURSOR_SPLIT_H";
const char16_t kCursorSplitV[] = u"UI_CURSOR_SPLIT_V";
const char16_t kCursorUpArrow[] = u"UI_CURSOR_UP_ARROW";
const char16_t kCursorWait[] = u"UI_CURSOR_WAIT";

// The order must follow the header's declarations. With fewer than 23 entries the array would
// still compile and end in null pointers, so dropping a name means lowering the count in both
// places.
const char16_t* const kCursorNames[23] = {
    kCursorAppStarting, kCursorArrow,  kCursorCross,   kCursorDefaultArrow, kCursorDropCopy, kCursorDropMove,
    kCursorHand,        kCursorHelp,   kCursorIBeam,   kCursorMag,          kCursorMagMinus, kCursorMagPlus,
    kCursorNoDrop,      kCursorRotate, kCursorSizeAll, kCursorSizeNESW,     kCursorSizeNS,   kCursorSizeNWSE,
    kCursorSizeWE,      kCursorSplitH, kCursorSplitV,  kCursorUpArrow,      kCursorWait,
};

namespace {

// Not owned: whoever installs the services must remove them before they are destroyed.
std::atomic<IApplicationServices*> g_installed{nullptr};

} // namespace

void SetApplicationServices(IApplicationServices* services) {
    // The release pairs with the acquire in GetApplicationServices: a thread that sees the pointer
    // also sees the object as it was built before installation.
    g_installed.store(services, std::memory_order_release);
}

IApplicationServices& GetApplicationServices() {
    if (IApplicationServices* installed = g_installed.load(std::memory_order_acquire))
        return *installed;
    // Made at the first request that finds nothing installed; the language makes that first
    // construction happen once even with several threads. Its seconds clock takes its starting
    // time then.
    static NoApplicationServices none;
    return none;
}

uint32_t NoApplicationServices::GetTickCount() {
    return GetMillisecondClock();
}

double NoApplicationServices::GetElapsedSeconds() {
    // Tests on several threads may ask at once while nothing is installed.
    std::lock_guard lock(m_mutex);
    // The time is read with the lock held, so the clock receives readings in the order they were
    // taken.
    return m_clock.Advance(GetMillisecondClock());
}

RCPtr<LFont> NoApplicationServices::GetDefaultFont() {
    return nullptr;
}

uintptr_t NoApplicationServices::LoadCursor(const char16_t*) {
    return 0;
}

void NoApplicationServices::GetWorkArea(RectT<int32_t>& area) {
    area = {};
}

OVRESULT NoApplicationServices::GetKeyState(int32_t, bool& down, bool& toggled) {
    // Both outputs are written, so a caller that takes S_OK at its word reads defined values.
    down = toggled = false;
    return S_OK;
}

void NoApplicationServices::GetCursorPos(PointT<int32_t>& position) {
    position = {};
}

uint32_t NoApplicationServices::GetMouseButtons() {
    return 0;
}

int32_t NoApplicationServices::GetRootWindowCount() {
    return 0;
}

LRootWindow* NoApplicationServices::GetRootWindow(int32_t) {
    return nullptr;
}

LRootWindow* NoApplicationServices::GetActiveRootWindow() {
    return nullptr;
}

// Null here and in the object getters below: code that may run with nothing installed must test
// the pointer before use.
RCPtr<LGlobalHotKeyManager> NoApplicationServices::GetHotKeyManager() {
    return nullptr;
}

int32_t NoApplicationServices::ShowMessageBox(const WString&, const WString&, uint32_t) {
    return 0;
}

RCPtr<LStringTable> NoApplicationServices::GetFrameworkStringTable() {
    return nullptr;
}

RCPtr<LStringTable> NoApplicationServices::GetApplicationStringTable() {
    return nullptr;
}

RCPtr<LMeasurementRenderer> NoApplicationServices::GetMeasurementRenderer() {
    return nullptr;
}

RCPtr<LControlFactory> NoApplicationServices::GetControlFactory() {
    return nullptr;
}

RCPtr<LClipboard> NoApplicationServices::GetClipboard() {
    return nullptr;
}

OVRESULT NoApplicationServices::SetStatusText(const WString&, bool) {
    return E_FAIL;
}

OVRESULT NoApplicationServices::ResetStatusText(bool) {
    return E_FAIL;
}

// The services are looked up at each call, so a later installation takes effect at once; with none
// installed the answer is 0.
uintptr_t LoadCursorByName(const char16_t* name) {
    return GetApplicationServices().LoadCursor(name);
}

} // namespace OV
