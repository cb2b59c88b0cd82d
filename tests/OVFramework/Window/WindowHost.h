/*
 * Stands in for the application around OS windows, keeping everything in public fields that a test
 * can set or read. Windows register in the root-window list, and each idle pass serves the
 * notification center first, then the listed windows, then the test's hook. The remaining calls
 * only record what they were given or answer from a field.
 */
#pragma once

#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Notification/NotificationCenterManager.h"
#include "OVFramework/Window/OSWindow.h"
#include "Platform/Window/TwinWindowSystem.h"
#include "tests/Support/FakeApplication.h"

#include <algorithm>
#include <string>
#include <vector>

namespace OV::Testing {

// The application as OS windows see it: a root-window list, idle passes that count and may run a hook, and
// a record of placements, handed-over texts, status texts and deleted windows.
class WindowHost final : public IWindowApplication {
public:
    int32_t AddRootWindow(const RCPtr<LRootWindow>& rootWindow) override {
        rootWindows.push_back(rootWindow);
        // The index holds only until an earlier window is removed, since removal closes the gap.
        return static_cast<int32_t>(rootWindows.size() - 1);
    }
    int32_t RemoveRootWindow(const RCPtr<LRootWindow>& rootWindow) override {
        const auto found = std::find(rootWindows.begin(), rootWindows.end(), rootWindow);
        if (found == rootWindows.end())
            return -1;
        rootWindows.erase(found);
        return 0;
    }
    LRootWindow* GetRootWindow(int32_t index) override {
        // The list keeps the reference; the caller gets a plain pointer that does not keep the
        // window alive.
        return index >= 0 && index < static_cast<int32_t>(rootWindows.size()) ? rootWindows[index].Get()
                                                                              : nullptr;
    }
    LRootWindow* GetActiveRootWindow() override { return activeRootWindow; }
    bool ProcessNotifications(bool firstPass) override {
        ++passes;
        // A first pass opens a new idle period, so periods counts those while passes counts every
        // call.
        if (firstPass)
            ++periods;
        bool more = LNotificationCenterManager::GetInstance()->ProcessAll(firstPass);
        // The loop walks a copy because a window's idle work may add or remove root windows, which
        // would invalidate iterators into the list. The copied references also keep each window
        // alive until the pass is over.
        const std::vector<RCPtr<LRootWindow>> windows = rootWindows;
        for (auto window = windows.rbegin(); window != windows.rend(); ++window)
            more = (*window)->ProcessIdle(firstPass) || more;
        if (onPass)
            onPass();
        // While moreWork is set, each pass asks for another; the hook can clear it in time for
        // this result.
        return more || moreWork;
    }
    OVRESULT OnCopyData(const WString& text) override {
        handedOver.push_back(text.ToUTF8().GetBuffer());
        return S_OK;
    }
    OVRESULT SetStatusText(const WString& text, bool) override {
        statusTexts.push_back(text.ToUTF8().GetBuffer());
        // The text is recorded, but the failure code tells the caller that no status bar took it.
        return E_FAIL;
    }
    OVRESULT ResetStatusText(bool) override {
        statusTexts.push_back("(reset)");
        return E_FAIL;
    }
    void GetWorkArea(RectT<int32_t>& area) override { area = workArea; }
    void StoreWindowPlacement(const std::vector<uint8_t>& record) override { placements.push_back(record); }
    void OnWindowDeleted(OSWindow& window) override { deleted.push_back(&window); }

    std::vector<RCPtr<LRootWindow>> rootWindows;
    // Set by the test alone; adding or removing root windows does not change it.
    LRootWindow* activeRootWindow = nullptr;
    int passes = 0;
    int periods = 0;
    bool moreWork = false;
    std::function<void()> onPass;
    std::vector<std::string> handedOver;
    // The status texts in order, "(reset)" for a reset; no status bar answers them.
    std::vector<std::string> statusTexts;
    RectT<int32_t> workArea{0, 0, 1024, 768};
    std::vector<std::vector<uint8_t>> placements;
    // Good for comparing identities only, as the windows are reported when they are deleted.
    std::vector<OSWindow*> deleted;
};

} // namespace OV::Testing
