#pragma once

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Clipboard.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/Renderer/Font.h"
#include "OVFramework/Renderer/Renderer.h"
#include "OVFramework/System/GlobalHotKeyManager.h"
#include "OVFramework/Threads/ElapsedSecondsClock.h"

#include <map>
#include <utility>
#include <vector>

namespace TestSupport {

// The application as controls see it, installed for the test's scope: a clock the test advances, cursor
// handles that name the cursor asked for, a root-window list and a message-box record the test reads, and the
// rest set as the test needs. An application of more services derives from it.
class FakeApplication : public OV::IApplicationServices {
public:
    struct MessageBox {
        OV::WString text;
        OV::WString caption;
        uint32_t flags = 0;
    };

    FakeApplication() { OV::SetApplicationServices(this); }
    virtual ~FakeApplication() { OV::SetApplicationServices(nullptr); }
    FakeApplication(const FakeApplication&) = delete;
    FakeApplication& operator=(const FakeApplication&) = delete;

    void AdvanceClock(uint32_t milliseconds) { ticks += milliseconds; }

    // The name a handle of LoadCursor stands for: the very constant asked for.
    static const char16_t* CursorName(uintptr_t handle) { return reinterpret_cast<const char16_t*>(handle); }

    uint32_t GetTickCount() override { return ticks; }
    double GetElapsedSeconds() override { return m_elapsed.Advance(ticks); }
    OV::RCPtr<OV::LFont> GetDefaultFont() override { return defaultFont; }
    uintptr_t LoadCursor(const char16_t* name) override {
        cursorsAsked.push_back(name);
        return reinterpret_cast<uintptr_t>(name);
    }
    void GetWorkArea(OV::RectT<int32_t>& area) override { area = workArea; }
    OV::OVRESULT GetKeyState(int32_t virtualKey, bool& down, bool& toggled) override;
    void GetCursorPos(OV::PointT<int32_t>& position) override { position = cursorPosition; }
    uint32_t GetMouseButtons() override { return mouseButtons; }
    int32_t GetRootWindowCount() override { return static_cast<int32_t>(rootWindows.size()); }
    OV::LRootWindow* GetRootWindow(int32_t index) override;
    OV::LRootWindow* GetActiveRootWindow() override { return activeRootWindow; }
    OV::RCPtr<OV::LGlobalHotKeyManager> GetHotKeyManager() override { return hotKeyManager; }
    int32_t ShowMessageBox(const OV::WString& text, const OV::WString& caption, uint32_t flags) override {
        messageBoxes.push_back({text, caption, flags});
        return messageBoxAnswer;
    }
    OV::RCPtr<OV::LStringTable> GetFrameworkStringTable() override { return frameworkStrings; }
    OV::RCPtr<OV::LStringTable> GetApplicationStringTable() override { return applicationStrings; }
    OV::RCPtr<OV::LMeasurementRenderer> GetMeasurementRenderer() override { return measurementRenderer; }
    OV::RCPtr<OV::LControlFactory> GetControlFactory() override { return factory; }
    OV::RCPtr<OV::LClipboard> GetClipboard() override { return clipboard; }
    // The status line: the last text set, empty again after a reset.
    OV::OVRESULT SetStatusText(const OV::WString& text, bool) override {
        statusText = text;
        return OV::S_OK;
    }
    OV::OVRESULT ResetStatusText(bool) override {
        statusText = OV::WString();
        return OV::S_OK;
    }

    uint32_t ticks = 0;
    std::vector<const char16_t*> cursorsAsked;
    std::vector<OV::LRootWindow*> rootWindows;
    OV::LRootWindow* activeRootWindow = nullptr;
    std::vector<MessageBox> messageBoxes;
    int32_t messageBoxAnswer = 1; // IDOK
    OV::WString statusText;

    OV::RCPtr<OV::LFont> defaultFont;
    OV::RectT<int32_t> workArea{0, 0, 1024, 768};
    // Virtual key -> (down, toggled); keys not listed are up.
    std::map<int32_t, std::pair<bool, bool>> keys;
    OV::PointT<int32_t> cursorPosition;
    uint32_t mouseButtons = 0;
    OV::RCPtr<OV::LGlobalHotKeyManager> hotKeyManager;
    OV::RCPtr<OV::LStringTable> frameworkStrings;
    OV::RCPtr<OV::LStringTable> applicationStrings;
    OV::RCPtr<OV::LMeasurementRenderer> measurementRenderer;
    OV::RCPtr<OV::LControlFactory> factory;
    OV::RCPtr<OV::LClipboard> clipboard;

private:
    OV::ElapsedSecondsClock m_elapsed{0};
};

} // namespace TestSupport
