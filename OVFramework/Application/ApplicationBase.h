#pragma once

#include "OVFramework/Application/FrameworkApp.h"
#include "OVFramework/System/LIniFileManager.h"
#include "OVFramework/Threads/ElapsedSecondsClock.h"
#include "Platform/Graphics/SystemFont.h"
#include "Platform/Window/Clipboard.h"
#include "Platform/Window/MessageLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OV {

// The platform layer of the application object: folders, names, clocks, cursors, the system font, input
// state, message boxes and the settings manager.
class LApplicationBase : public LFrameworkApp {
public:
    // Where the system font comes from; nullopt when it cannot be read.
    using FontSource = std::function<std::optional<Platform::Graphics::SystemFont>()>;
    static FontSource SystemFontSource();

    // Start-up of the framework (a failure becomes E_FAIL), then the exit request of the "application" centre
    // is subscribed.
    OVRESULT RunApplicationStartup() override;

    // 0 the program's folder, 1 "::" (the program's embedded documents), 2 machine-wide and 3 the user's data
    // folder of the company and product (made when missing), 4 the home folder; "" where the base is unknown.
    // Raises "Unknown Path ID." for any other id.
    WString GetFolder(int32_t id);

    WString GetCompanyName() const;
    WString GetProductName() const;
    WString GetProductVersion() const;
    WString GetProductTitle() const { return GetProductName(); }
    virtual WString GetSettingsVersion() const = 0;
    virtual WString GetMainControlName() const = 0;
    virtual int32_t GetRendererType() const = 0;

    // The language the process started in, which picked the string tables' texts; the user's until the
    // process gives it.
    uint32_t GetLanguageID() const { return m_languageId; }
    void SetLanguageID(uint32_t language) { m_languageId = language; }
    // The window system of the UI thread (the X server's, opened with the first window, unless another was
    // given before) and its message loop.
    Platform::Window::MessageLoop& GetMessageLoop();
    void UseWindowSystem(std::unique_ptr<Platform::Window::WindowSystem> system);
    // Null before the main window is made and after it is gone.
    OSWindow* GetMainWindow() const { return m_mainWindow; }
    // Whether the display went away after the window system opened it.
    bool IsDisplayGone() const { return m_windowSystem && m_windowSystem->IsGone(); }

    // The main window from the skin's main control: its style from the control's size limits, its client area
    // from the control's position and size, at the placement of the last run. E_FAIL when the window cannot
    // be made; raises when the skin has no main control.
    virtual OVRESULT CreateMainWindow(int32_t rendererType);
    // A further window whose root control is the control (which must have its description), over the active
    // root window (else the first): at the control's place in that window's client area, kept inside the work
    // area, titled with the control's text. A modal window belongs to that window and cannot be resized; a
    // modeless one stands alone, resizable as the main window's rule says. The new root window's index, or
    // E_FAIL without a root window to place it over or when the window cannot be made.
    int32_t CreateRootWindow(const RCPtr<LControl>& control, bool modeless, bool systemMenu, bool minimizeBox,
                             bool maximizeBox);
    // Runs a modal window of the control until it closes; the result it closed with, or E_FAIL when it
    // could not be made.
    OVRESULT RunModalRootWindow(const RCPtr<LControl>& control, bool systemMenu);
    // Opens a modeless window of the control beside the others (CreateRootWindow) and shows it; it takes its
    // own input and closes on its own or with the main window. Its root window's index, or E_FAIL.
    int32_t CreateModelessRootWindow(const RCPtr<LControl>& control, bool systemMenu, bool minimizeBox,
                                     bool maximizeBox);
    // Puts the main window where the last run left it, restored and on the desktop.
    void RestoreWindowPlacement();
    // Whether the exit may be granted now; the updater refuses it while a transfer runs.
    virtual bool CanExit() { return true; }
    // A granted exit request closes the main window and quits the message loop after it; a refused one is
    // dropped.
    void Receive(const RCPtr<LNotificationDistributor>& sender,
                 const RCPtr<LNotification>& notification) override;
    int32_t RunMessageLoop() override;
    // Carries out what is still posted (a close the last pass asked for after the loop ended); further
    // windows still open go, then a main window still there is closed keeping its placement; then the
    // framework's shut-down.
    OVRESULT Shutdown() override;

    // The main window's placement ("WP") goes into the profile section of the application's name.
    void StoreWindowPlacement(const std::vector<uint8_t>& record) override;
    void OnWindowDeleted(OSWindow& window) override;
    // Allows every power event.
    virtual OVRESULT OnPowerBroadcast(uint32_t, uintptr_t) { return 1; }

    // The current time in UTC: year, month, day of week, day, hour, minute, second, milliseconds.
    OVRESULT GetSystemTime(int32_t (&parts)[8]) const;
    int32_t ShowCursor(bool show);
    OVRESULT SetCursorPos(int32_t x, int32_t y);
    uintptr_t LoadIcon() const;

    // The program's profile entries, in "Profile.ini" beside the user settings; none (false) without that
    // folder.
    std::optional<std::vector<uint8_t>> GetProfileBinary(const std::string& section,
                                                         const std::string& entry);
    bool WriteProfileBinary(const std::string& section, const std::string& entry,
                            const std::vector<uint8_t>& bytes);

    OVRESULT GetDefaultFont(WString& name, float& size, int32_t& style) override;
    using LFrameworkApp::GetDefaultFont;
    IIniFileManager* GetIniFileManager() override { return m_settings.Get(); }

    uint32_t GetTickCount() override;
    double GetElapsedSeconds() override;
    uintptr_t LoadCursor(const char16_t* name) override;
    void GetWorkArea(RectT<int32_t>& area) override;
    OVRESULT GetKeyState(int32_t virtualKey, bool& down, bool& toggled) override;
    // The desktop's box, waited for in the message loop where there is one (WindowDialogHost).
    int32_t ShowMessageBox(const WString& text, const WString& caption, uint32_t flags) override;
    // The desktop's message box with no owner, also before any application exists.
    static int32_t ShowDesktopMessageBox(const WString& text, const WString& caption, uint32_t flags);

protected:
    LApplicationBase(const RCPtr<LControlFactory>& factory, const RCPtr<LStringTable>& frameworkStrings,
                     const UTF8String& commandLine, FontSource fontSource = SystemFontSource());

    // Windows still there go with the application, before its message loop.
    ~LApplicationBase() override;

private:
    // Before the loop waits: the main window's idle timer runs only while idle passes are needed; else the
    // loop sleeps, and the next post into a notification queue wakes it.
    void BeforeWait();
    // The loop goes with its wake-up.
    void RemoveMessageLoop();
    // The windows still open beside the main window go.
    void DeleteFurtherWindows();
    // The clipboard goes before the window system whose connection it uses.
    void RemoveSystemClipboard();
    // Empty without the user settings folder.
    std::string ProfilePath();

    std::unique_ptr<Platform::Window::WindowSystem> m_windowSystem;
    // The system clipboard on the X server's connection, installed while the window system lasts.
    std::unique_ptr<Platform::Window::Clipboard> m_systemClipboard;
    std::unique_ptr<Platform::Window::MessageLoop> m_messageLoop;
    OSWindow* m_mainWindow = nullptr;
    ElapsedSecondsClock m_clock;
    RCPtr<LIniFileManager> m_settings;
    FontSource m_fontSource;
    uint32_t m_languageId;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LApplicationBase);
