#pragma once

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/Controls/StatusBar.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Notification/NotificationClient.h"
#include "OVFramework/Renderer/Font.h"
#include "OVFramework/System/GlobalHotKeyManager.h"
#include "OVFramework/System/IIniFileManager.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"
#include "OVFramework/Window/WindowApplication.h"

#include <exception>
#include <functional>
#include <span>
#include <vector>

namespace OV {

// The framework half of the application object. It is made on the UI thread before anything starts a thread
// that posts notifications, so that the notification centres and the "application" centre exist first. For
// its lifetime it is the application that controls reach (IApplicationServices), and its string tables are
// reachable from anywhere in the process. Its OS windows reach it as IWindowApplication.
class LFrameworkApp : public LNotificationClient, public IApplicationServices, public IWindowApplication {
public:
    // One control class of the framework: its skin name, its create function and the line of its
    // registration.
    struct FrameworkClass {
        const char16_t* name;
        ControlCreateFunction creator;
        int line;
    };
    // The framework's control classes in registration order.
    static std::span<const FrameworkClass> GetFrameworkClasses();

    // Start-up work before the window: notification recycling on, the framework's control classes, the hot
    // keys, the saved skin. E_FAIL when any of it raises.
    virtual OVRESULT RunApplicationStartup();

    // After the message loop: lets go of the control factory, the hot-key manager and the clipboard (whose
    // text goes to a clipboard manager, where one runs). Answers 0.
    virtual OVRESULT Shutdown();

    // The results with which start-up asks to end without a window (0x8000A000-0x8000A003, 0x8000A010,
    // 0x8000A020).
    static bool IsQuietExitResult(OVRESULT result);

    // The start-up error box, shown by `show`: the framework table's "STARTUP_ERROR" and
    // "STARTUP_ERROR_CAPTION" where it has them, else the built-in texts; then the error's own text as a
    // debug line.
    using MessageBoxFunction =
        std::function<int32_t(const WString& text, const WString& caption, uint32_t flags)>;
    static void ShowStartupError(const RCPtr<LStringTable>& frameworkStrings, const std::exception& error,
                                 const MessageBoxFunction& show);

    // The program's folder (GetProgramFolder).
    static WString GetApplicationFolder();

    // The stored skin index of the user settings; 0 without them.
    int32_t GetCurrentSkinIndex();
    // Makes the skin current, takes its font as the default font and stores the index in the user settings.
    // Raises when the system's font cannot be read.
    OVRESULT SetSkin(int32_t index);

    // The system's font for labels: face, size in points and style bits (1 bold, 2 italic, 4 underline, 8
    // strikeout); E_FAIL with everything empty when it cannot be read.
    virtual OVRESULT GetDefaultFont(WString& name, float& size, int32_t& style) = 0;
    using IApplicationServices::GetDefaultFont;

    // The settings manager; its calls fail quietly when the settings library is missing.
    virtual IIniFileManager* GetIniFileManager() = 0;
    // The settings file of the kind (0 application, 1 user), opened on first use; 0 when there is none.
    virtual int32_t GetIniFileHandle(int32_t kind) = 0;

    // Hooks around the start-up's reading of the command line, and for a command line handed over by a second
    // instance (which is ignored); each answers 0.
    virtual OVRESULT BeforeStartupCommandLine(const WString&) { return S_OK; }
    virtual OVRESULT AfterStartupCommandLine(const WString&) { return S_OK; }
    OVRESULT OnCopyData(const WString&) override { return S_OK; }
    virtual void BeforeMessageLoop() {}

    const UTF8String& GetCommandLine() const { return m_commandLine; }
    virtual bool IsExitRequested() const { return m_exitRequested; }

    // The cursor position and buttons of the active root window; without one, the desktop's pointer and the
    // mouse buttons' key state.
    void GetCursorPos(PointT<int32_t>& position) override;
    uint32_t GetMouseButtons() override;

    // The status bar of every application of the process; none unless one is set (the updater sets none).
    // The application lets go of it when it goes.
    static void SetStatusBar(const RCPtr<LStatusBar>& statusBar);
    static const RCPtr<LStatusBar>& GetStatusBar();
    // With a first root window and a status bar: the text shown at once (with a repaint) or posted for the
    // next idle pass, and the status bar's own "LABEL" text back. E_FAIL otherwise.
    OVRESULT SetStatusText(const WString& text, bool now) override;
    OVRESULT ResetStatusText(bool now) override;

    RCPtr<LFont> GetDefaultFont() override { return m_defaultFont; }

    // The root windows in order of creation; the first one's renderer measures the application's text.
    int32_t AddRootWindow(const RCPtr<LRootWindow>& rootWindow) override;
    int32_t RemoveRootWindow(const RCPtr<LRootWindow>& rootWindow) override;
    int32_t GetRootWindowCount() override { return static_cast<int32_t>(m_rootWindows.size()); }
    LRootWindow* GetRootWindow(int32_t index) override;
    // The last one whose window is active.
    LRootWindow* GetActiveRootWindow() override;
    // One pass of idle time: every notification centre, the newest first, then every root window from the
    // last to the first (each one even when work remains already). True when work remains.
    bool ProcessNotifications(bool firstPass) override;
    // The idle hook of the message loop: one pass per call, the first of an idle period marked; true asks for
    // another, at most three per period. Once the exit is requested idle time does nothing.
    bool OnIdle(int32_t count);
    // Whether idle periods must keep coming: a centre's queue holds a notification, or a root window needs
    // them (LRootWindow::NeedsIdlePasses). While none does, the loop sleeps until something wakes it. None
    // once the exit is requested.
    virtual bool NeedsIdlePasses();

    // The granted exit request: the exit is recorded and every further root window asked to close.
    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    // Shows the first root window at once, runs the first notification pass, the message loop and a last
    // pass. An error in any of them shows the start-up error box and requests the exit; the run then ends
    // normally. Answers 1 when the last pass left work, else 0.
    OVRESULT Start();
    // Runs the message loop until it quits.
    virtual int32_t RunMessageLoop() = 0;

    RCPtr<LGlobalHotKeyManager> GetHotKeyManager() override { return m_hotKeyManager; }
    RCPtr<LStringTable> GetFrameworkStringTable() override { return m_frameworkStrings; }
    RCPtr<LStringTable> GetApplicationStringTable() override { return m_applicationStrings; }
    RCPtr<LMeasurementRenderer> GetMeasurementRenderer() override;
    RCPtr<LControlFactory> GetControlFactory() override { return m_factory; }
    RCPtr<LClipboard> GetClipboard() override { return m_clipboard; }

protected:
    // The framework string table may be empty; the application's table is the factory's.
    LFrameworkApp(const RCPtr<LControlFactory>& factory, const RCPtr<LStringTable>& frameworkStrings,
                  const UTF8String& commandLine);
    // The centres go before notification recycling is switched off, so that no queued notification is
    // recycled into a pool that is being emptied.
    ~LFrameworkApp() override;

private:
    // Runs one step of Start; an error shows the start-up error box and requests the exit.
    void RunGuarded(const std::function<void()>& step);

    // The desktop's pointer and mouse buttons, for when no root window is active.
    static void GetDesktopCursorPos(PointT<int32_t>& position);
    static uint32_t GetDesktopMouseButtons();

    // The status bar the text operations act on, class-wide.
    static RCPtr<LStatusBar> s_statusBar;

    RCPtr<LControlFactory> m_factory;
    UTF8String m_commandLine;
    RCPtr<LStringTable> m_frameworkStrings;
    RCPtr<LStringTable> m_applicationStrings;
    bool m_exitRequested = false;
    RCPtr<LFont> m_defaultFont;
    RCPtr<LGlobalHotKeyManager> m_hotKeyManager;
    RCPtr<LClipboard> m_clipboard;
    RCPtr<LNotificationCenterManager> m_centerManager;
    std::vector<RCPtr<LRootWindow>> m_rootWindows;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LFrameworkApp);
