#pragma once

#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Renderer/Gdi/GDIRenderer.h"
#include "Platform/Graphics/MemoryPresenter.h"
#include "tests/Support/FakeApplication.h"
#include "tests/Support/RecordingWindowServices.h"

#include <memory>

namespace TestSupport {

// The updater's window from the program's own skin, its strings and its sprite sheet (the program's
// resources, embedded in the caller's table), over plain test classes: the GDI+ back end paints it into a
// window kept in memory, as the OS window does. The application's default font is the skin's, Arial 8.25,
// drawn from Liberation Sans. The window goes first, the application last.
class FirstSkinWindow {
public:
    FirstSkinWindow();
    ~FirstSkinWindow();
    FirstSkinWindow(const FirstSkinWindow&) = delete;
    FirstSkinWindow& operator=(const FirstSkinWindow&) = delete;

    // The window with its main control, every control showing its first look.
    OV::LControl& Open();
    OV::LControl& Child(const char16_t* name);

    // Ready to update: r 0, d 5 (keyboard in normal mode), f 3 (image found), an update allowed.
    void ReadyToUpdate();
    // Running: r 1, the transfer 40 % done.
    void Running();

    // The OS window's painting steps: the dirty region collected, painted, presented.
    void Paint();
    std::unique_ptr<Platform::Graphics::Image> Picture() const;

    static constexpr int32_t kWidth = 400;
    static constexpr int32_t kHeight = 311;

    OV::RCPtr<OV::LGDIRenderer> renderer;
    OV::RCPtr<OV::LControlFactory> factory;
    FakeApplication application;
    RecordingWindowServices services;
    OV::RCPtr<OV::LRootWindow> window;
    Platform::Graphics::MemoryPresenter presenter{kWidth, kHeight};
    OV::RCPtr<OV::LRenderContextInfo> context;

private:
    void Show(const char16_t* name, bool visible);
    void SetTextFrom(const char16_t* name, const char16_t* key);
    void SetVersion(const char16_t* name, const char* version);
};

} // namespace TestSupport
