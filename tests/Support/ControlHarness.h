#pragma once

#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/RootWindow.h"
#include "OVFramework/Renderer/Gdi/GDIRenderer.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/MemoryPresenter.h"
#include "tests/Support/FakeApplication.h"
#include "tests/Support/Recorder.h"
#include "tests/Support/RecordingWindowServices.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TestSupport {

// The one bed of the control tests: the real root window over recording window services, the fake
// application with its test clock, and a factory that read one fixture document as its string tables (the
// framework's "Framework" table included) and its skins. The test registers the classes under test. Input
// is injected as the OS window hands it over, with the pointer, the held buttons and the modifier keys of
// each event as the application and the services answer them; idle passes advance the clock; a recorder
// notes what controls announce; with GDI painting, the window paints through the GDI+ back end into a window
// kept in memory. Nothing sleeps.
class ControlHarness {
public:
    // Mouse buttons and modifier bits of the input parameters.
    static constexpr int32_t kLeft = 1;
    static constexpr int32_t kMiddle = 2;
    static constexpr int32_t kRight = 4;
    static constexpr int32_t kCtrl = 0x01;
    static constexpr int32_t kShift = 0x08;
    static constexpr int32_t kAlt = 0x40;

    // Painting through the GDI+ back end, which also measures text, with the skins' "Arial" 8.25 as the
    // default font set in Liberation Sans; bitmaps come from the test program's embedded resources.
    struct GDIPainting {};
    static constexpr GDIPainting kGDIPainting{};

    // A window that draws with the renderer given, if any. An application of more services than the fake
    // one's stands in for it when given.
    explicit ControlHarness(std::string_view document = {}, const OV::RCPtr<OV::LRenderer>& renderer = {},
                            std::unique_ptr<FakeApplication> standIn = {});
    ControlHarness(std::string_view document, GDIPainting, std::unique_ptr<FakeApplication> standIn = {});
    ~ControlHarness();
    ControlHarness(const ControlHarness&) = delete;
    ControlHarness& operator=(const ControlHarness&) = delete;

    // Reads the string tables and skins of a folder as the program does ("::": the test program's
    // embedded documents) and hands the framework's table to the application.
    OV::OVRESULT LoadDocuments(const OV::WString& folder);

    void Register(const char16_t* className, OV::ControlCreateFunction create) {
        factory->RegisterControlCreateFunction(className, create);
    }

    // A top-level control of the current skin, without root window.
    OV::RCPtr<OV::LControl> Make(const char16_t* name);
    // The top-level control of that name as the window's root control, filling the client area.
    OV::LControl& Show(const char16_t* name);
    // The control of the name in the window's tree; raises when there is none.
    OV::LControl& Find(const char16_t* name) const;
    // The control of the name in the tree, depth first; null for none.
    static OV::LControl* Find(OV::LControl& control, const char16_t* name);
    // Every control of the tree shows its first look, as the control classes do when they start.
    static void SelectFirstLooks(OV::LControl& control);

    // Input in client coordinates, as the OS window hands it to the root window.
    void Press(const OV::PointT<int32_t>& point, int32_t button = kLeft, int32_t modifiers = 0);
    void DoubleClick(const OV::PointT<int32_t>& point, int32_t button = kLeft, int32_t modifiers = 0);
    void Release(const OV::PointT<int32_t>& point, int32_t button = kLeft, int32_t modifiers = 0);
    void Move(const OV::PointT<int32_t>& point, int32_t modifiers = 0);
    // Codes: 0 toward the user, 1 away, 2 to the left, 3 to the right.
    void Wheel(const OV::PointT<int32_t>& point, int32_t code, int32_t modifiers = 0);
    int32_t GetHeldButtons() const { return m_heldButtons; }
    // A key as the OS window hands it over (a virtual key: the key-down bit and the key in bits 16 to 23,
    // with the modifier bits of the key word), and a typed character with modifier flags (kCtrl, kShift,
    // kAlt). The application's key states follow the modifiers.
    void Key(uint32_t keyWord, uint32_t sideModifiers = 0);
    void Character(char16_t character, int32_t modifiers = 0);

    // One idle pass after the clock advanced by the milliseconds.
    void Idle(uint32_t milliseconds = 0);
    // Idle passes every step milliseconds until the milliseconds have passed.
    void IdleFor(uint32_t milliseconds, uint32_t step);

    // Notes "<control name>:<notification name>" for each of the notifications that the control sends.
    void Listen(OV::LControl& control, std::initializer_list<const char16_t*> notifications);
    // What was noted since the last call, which empties the record.
    std::vector<std::string> TakeNotifications();

    // Paints what the window collected as dirty, as the OS window's painting steps do. GDI painting only.
    void Paint();
    // The window in memory, and the part of it that a control covers.
    std::unique_ptr<Platform::Graphics::Image> Picture() const;
    std::unique_ptr<Platform::Graphics::Image> PictureOf(const OV::LControl& control) const;

private:
    // Made first and gone last: everything below may ask the application.
    std::unique_ptr<FakeApplication> m_application;

public:
    OV::DeliveryLog notifications;
    OV::RCPtr<OV::LControlFactory> factory{new OV::LControlFactory(u"Sprayline")};
    FakeApplication& application;
    RecordingWindowServices services;
    OV::RCPtr<OV::LRootWindow> window;

private:
    void SetInputState(const OV::PointT<int32_t>& point, int32_t modifiers);
    void DispatchKey(const OV::KeyCode& key, int32_t modifiers);
    void Button(int32_t kind, const OV::PointT<int32_t>& point, int32_t button, int32_t modifiers);

    std::vector<OV::RCPtr<OV::LRecorder>> m_recorders;
    OV::RCPtr<OV::LGDIRenderer> m_gdiRenderer;
    std::unique_ptr<Platform::Graphics::MemoryPresenter> m_presenter;
    OV::RCPtr<OV::LRenderContextInfo> m_context;
    int32_t m_heldButtons = 0;
};

} // namespace TestSupport
