#pragma once

#include "OVFramework/Application/ApplicationBase.h"
#include "OVFramework/Notification/NotificationCenter.h"
#include "fuzz/TestControl.h"
#include "tests/Support/RecordingIniFileManager.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace OV::Testing {

// The framework's application layers with settings in memory: the user settings are the recording manager's
// first file, open from the start unless the test says otherwise.
class TestApp final : public LApplicationBase {
public:
    static RCPtr<TestApp> Create(const RCPtr<LControlFactory>& factory,
                                 const RCPtr<LStringTable>& strings = nullptr,
                                 FontSource fontSource = SystemFontSource()) {
        return RCPtr<TestApp>(new TestApp(factory, strings, std::move(fontSource)));
    }

    WString GetSettingsVersion() const override { return u"1_0_0"; }
    WString GetMainControlName() const override { return u"mainControl"; }
    int32_t GetRendererType() const override { return 1; }
    IIniFileManager* GetIniFileManager() override { return &settings; }
    int32_t GetIniFileHandle(int32_t kind) override { return kind == 1 ? userSettings : 0; }
    bool CanExit() override { return canExit; }
    bool ProcessNotifications(bool firstPass) override {
        ++passes;
        return LApplicationBase::ProcessNotifications(firstPass);
    }
    // The look whether idle passes are needed, then once what the test gave, before the answer is used.
    bool NeedsIdlePasses() override {
        const bool needed = LApplicationBase::NeedsIdlePasses();
        if (afterLook)
            std::exchange(afterLook, nullptr)();
        return needed;
    }
    // With a clock given, the application's clocks are its milliseconds: a test's twin window system moves
    // the controls' time as it moves the loop's.
    uint32_t GetTickCount() override { return clock ? clock->Now() : LApplicationBase::GetTickCount(); }
    double GetElapsedSeconds() override {
        return clock ? clock->Now() / 1000.0 : LApplicationBase::GetElapsedSeconds();
    }
    // Boxes are recorded when the test asks, else shown as the application shows them.
    int32_t ShowMessageBox(const WString& text, const WString& caption, uint32_t flags) override {
        if (!recordMessageBoxes)
            return LApplicationBase::ShowMessageBox(text, caption, flags);
        messageBoxes.push_back(text.ToUTF8().GetBuffer());
        return 1;
    }

    TestSupport::RecordingIniFileManager settings;
    const Platform::Window::WindowSystem* clock = nullptr;
    // The idle passes so far.
    int passes = 0;
    std::function<void()> afterLook;
    int32_t userSettings = 1;
    bool canExit = true;
    bool recordMessageBoxes = false;
    std::vector<std::string> messageBoxes;

private:
    TestApp(const RCPtr<LControlFactory>& factory, const RCPtr<LStringTable>& strings, FontSource fontSource)
        : LApplicationBase(factory, strings, UTF8String("test"), std::move(fontSource)) {}
};

// Throws from its handler, as a control's error would in the loop.
class FailingClient final : public LNotificationClient {
public:
    static RCPtr<FailingClient> Create() { return RCPtr<FailingClient>(new FailingClient); }
    void Receive(const RCPtr<LNotificationDistributor>&, const RCPtr<LNotification>&) override {
        throw std::runtime_error("Multiple devices found");
    }
};

inline void Post(const char16_t* name) {
    RCPtr<LNotification> notification;
    LNotificationCenterManager::GetInstance()
        ->GetCenter(u"application")
        ->Post(LNotification::Create(notification, name));
}

// A factory with the skins named, each with one control.
inline RCPtr<LControlFactory> FactoryWithSkins(const std::vector<std::string>& names) {
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root><Skins>";
    for (const std::string& name : names)
        text += "<Skin Name=\"" + name +
                "\" FontName=\"Skin Face\"><SubControl Name=\"mainControl\" Class=\"X\"/></Skin>";
    text += "</Skins></Root>\n";
    if (!names.empty())
        factory->LoadSkinDocument(XMLDocument{u"skins.xml", std::vector<char>(text.begin(), text.end())});
    return factory;
}

// The colorizer, part, look and look list, each named `name`, that cover a control in the colour
// ("0xAARRGGBB").
inline std::string FillLook(const std::string& name, const std::string& colour) {
    const std::string named = "Name=\"" + name + "\"";
    return "<Colorizers><Colorizer " + named + " ColorType=\"SolidFill\" Color=\"" + colour +
           "\"/></Colorizers><Parts><Part " + named +
           " Width=\"64\" Height=\"64\" ResizeType=\"Tile\" ColorizerName=\"" + name +
           "\" ColorizerAlphaMod=\"1\"/></Parts><Looks><Look " + named + "><ClientPart " + named +
           " OffsetLeft=\"0\" OffsetTop=\"0\" OffsetRight=\"0\" OffsetBottom=\"0\"/></Look></Looks>"
           "<LookLists><LookList " +
           named + " NumLooks=\"1\"><Look " + named + " Index=\"0\"/></LookList></LookLists>";
}

// A skin whose main control has the updater's layout: 400 x 311 at the origin, minimum = maximum. Its class
// "X" makes a TestControl when makeable. With a fill ("0xAARRGGBB"), its look covers it in that colour.
// Further top-level controls (skin text) and the looks they name may follow it.
inline RCPtr<LControlFactory> FactoryWithMainControl(bool makeable = false, const std::string& fill = {},
                                                     const std::string& furtherLooks = {},
                                                     const std::string& furtherControls = {}) {
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    const std::string looks = (fill.empty() ? std::string() : FillLook("Fill", fill)) + furtherLooks;
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root>" + looks +
        "<Skins><Skin Name=\"A\">"
        "<SubControl Name=\"mainControl\" Class=\"X\" XPositionToControl=\"Screen\" XPositionAbs=\"0\" "
        "YPositionToControl=\"Screen\" YPositionAbs=\"0\" XSizeToControl=\"Self\" XSizeAbs=\"400\" "
        "YSizeToControl=\"Self\" YSizeAbs=\"311\" XMinSizeToControl=\"Self\" XMinSizeAbs=\"400\" "
        "YMinSizeToControl=\"Self\" YMinSizeAbs=\"311\" XMaxSizeToControl=\"Self\" XMaxSizeAbs=\"400\" "
        "YMaxSizeToControl=\"Self\" YMaxSizeAbs=\"311\">" +
        (fill.empty() ? std::string() : "<Skin Name=\"mainControl\" LookList=\"Fill\"/>") + "</SubControl>" +
        furtherControls + "</Skin></Skins></Root>\n";
    factory->LoadSkinDocument(XMLDocument{u"skins.xml", std::vector<char>(text.begin(), text.end())});
    if (makeable)
        factory->RegisterControlCreateFunction(u"X", &TestControl::Create);
    return factory;
}

} // namespace OV::Testing
