#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/RectT.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include "OVFramework/Threads/ElapsedSecondsClock.h"
#include "OVFramework/Threads/MillisecondClock.h"

#include <cstdint>
#include <mutex>

namespace OV {

class LClipboard;
class LControlFactory;
class LFont;
class LGlobalHotKeyManager;
class LMeasurementRenderer;
class LRootWindow;
class LStringTable;

// What controls, root windows and renderers ask of the application object. The application installs itself
// for its lifetime; a test installs a stand-in. Cursor handles are 0 (no cursor), a system cursor number or a
// resource id of the program.
class IApplicationServices {
public:
    // Milliseconds of the application's 32-bit clock, and the seconds it has counted while asked.
    virtual uint32_t GetTickCount() = 0;
    virtual double GetElapsedSeconds() = 0;

    // The font the current skin chose; null before a skin was chosen.
    virtual RCPtr<LFont> GetDefaultFont() = 0;
    // The cursor for one of the cursor names below (any other name gives the arrow).
    virtual uintptr_t LoadCursor(const char16_t* name) = 0;
    virtual void GetWorkArea(RectT<int32_t>& area) = 0;

    // Input as of the event being dispatched: a virtual key's state, the pointer in screen coordinates, and
    // the held mouse buttons (1 left, 2 middle, 4 right).
    virtual OVRESULT GetKeyState(int32_t virtualKey, bool& down, bool& toggled) = 0;
    virtual void GetCursorPos(PointT<int32_t>& position) = 0;
    virtual uint32_t GetMouseButtons() = 0;

    // The root windows in order of creation (index 0 is the main window's), and the active one; null for an
    // index out of range and when none is active.
    virtual int32_t GetRootWindowCount() = 0;
    virtual LRootWindow* GetRootWindow(int32_t index) = 0;
    virtual LRootWindow* GetActiveRootWindow() = 0;

    virtual RCPtr<LGlobalHotKeyManager> GetHotKeyManager() = 0;
    // Shows the text in a box of the flags' kind and answers the button that closed it.
    virtual int32_t ShowMessageBox(const WString& text, const WString& caption, uint32_t flags) = 0;
    virtual RCPtr<LStringTable> GetFrameworkStringTable() = 0;
    virtual RCPtr<LStringTable> GetApplicationStringTable() = 0;
    virtual RCPtr<LMeasurementRenderer> GetMeasurementRenderer() = 0;
    virtual RCPtr<LControlFactory> GetControlFactory() = 0;
    // The clipboard service: what the text box cuts, copies and pastes; the OS window drops its content
    // when another program takes the system clipboard.
    virtual RCPtr<LClipboard> GetClipboard() = 0;
    // The application's status bar: the text shown at once (now) or with its next idle pass, and its own
    // text back. E_FAIL without a status bar.
    virtual OVRESULT SetStatusText(const WString& text, bool now) = 0;
    virtual OVRESULT ResetStatusText(bool now) = 0;

protected:
    ~IApplicationServices() = default;
};

// Services whose clocks run and that answer "none" to everything else (no font, no cursor, an empty work
// area, nothing down, no root window, 0 from a message box, no status bar): what GetApplicationServices gives
// while nothing is installed, and the base of a stand-in that answers a few operations of its own.
class NoApplicationServices : public IApplicationServices {
public:
    virtual ~NoApplicationServices() = default;

    uint32_t GetTickCount() override;
    double GetElapsedSeconds() override;
    RCPtr<LFont> GetDefaultFont() override;
    uintptr_t LoadCursor(const char16_t* name) override;
    void GetWorkArea(RectT<int32_t>& area) override;
    OVRESULT GetKeyState(int32_t virtualKey, bool& down, bool& toggled) override;
    void GetCursorPos(PointT<int32_t>& position) override;
    uint32_t GetMouseButtons() override;
    int32_t GetRootWindowCount() override;
    LRootWindow* GetRootWindow(int32_t index) override;
    LRootWindow* GetActiveRootWindow() override;
    RCPtr<LGlobalHotKeyManager> GetHotKeyManager() override;
    int32_t ShowMessageBox(const WString& text, const WString& caption, uint32_t flags) override;
    RCPtr<LStringTable> GetFrameworkStringTable() override;
    RCPtr<LStringTable> GetApplicationStringTable() override;
    RCPtr<LMeasurementRenderer> GetMeasurementRenderer() override;
    RCPtr<LControlFactory> GetControlFactory() override;
    RCPtr<LClipboard> GetClipboard() override;
    OVRESULT SetStatusText(const WString& text, bool now) override;
    OVRESULT ResetStatusText(bool now) override;

private:
    std::mutex m_mutex;
    ElapsedSecondsClock m_clock{GetMillisecondClock()};
};

// Installs the services (null removes them). Called on the UI thread while no control is asking.
void SetApplicationServices(IApplicationServices* services);

// The installed services; with none installed, NoApplicationServices.
IApplicationServices& GetApplicationServices();

// The cursor names, each a constant of its own: code may compare them by identity. kCursorDefaultArrow has
// the text of kCursorArrow; the root window uses it for its default cursor and at the end of a drag move.
extern const char16_t kCursorAppStarting[];
extern const char16_t kCursorArrow[];
extern const char16_t kCursorCross[];
extern const char16_t kCursorDefaultArrow[];
extern const char16_t kCursorDropCopy[];
extern const char16_t kCursorDropMove[];
extern const char16_t kCursorHand[];
extern const char16_t kCursorHelp[];
extern const char16_t kCursorIBeam[];
extern const char16_t kCursorMag[];
extern const char16_t kCursorMagMinus[];
extern const char16_t kCursorMagPlus[];
extern const char16_t kCursorNoDrop[];
extern const char16_t kCursorRotate[];
extern const char16_t kCursorSizeAll[];
extern const char16_t kCursorSizeNESW[];
extern const char16_t kCursorSizeNS[];
extern const char16_t kCursorSizeNWSE[];
extern const char16_t kCursorSizeWE[];
extern const char16_t kCursorSplitH[];
extern const char16_t kCursorSplitV[];
extern const char16_t kCursorUpArrow[];
extern const char16_t kCursorWait[];

// All 23 in the order above.
extern const char16_t* const kCursorNames[23];

// The application's cursor for the name.
uintptr_t LoadCursorByName(const char16_t* name);

} // namespace OV
