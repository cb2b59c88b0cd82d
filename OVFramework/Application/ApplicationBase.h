#pragma once

#include "OVFramework/Application/FrameworkApp.h"
#include "OVFramework/System/LIniFileManager.h"
#include "OVFramework/Threads/ElapsedSecondsClock.h"
#include "Platform/Graphics/SystemFont.h"

#include <functional>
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

    // The user's language identifier.
    uint32_t GetLanguageID() const;
    // The main window comes with the OS window; until then there is none to make.
    virtual OVRESULT CreateMainWindow(int32_t) { return E_FAIL; }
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
    int32_t ShowMessageBox(const WString& text, const WString& caption, uint32_t flags) override;

protected:
    LApplicationBase(const RCPtr<LControlFactory>& factory, const RCPtr<LStringTable>& frameworkStrings,
                     const UTF8String& commandLine, FontSource fontSource = SystemFontSource());

private:
    // Empty without the user settings folder.
    std::string ProfilePath();

    ElapsedSecondsClock m_clock;
    RCPtr<LIniFileManager> m_settings;
    FontSource m_fontSource;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LApplicationBase);
