#include "tests/Support/ControlHarness.h"

#include "OVFramework/ControlBase/InputParams.h"
#include "OVFramework/ControlBase/XMLDocument.h"
#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"
#include "OVFramework/Utilities/Graphics/Bitmap.h"
#include "tests/Support/EmbeddedResourceFinder.h"

#include <stdexcept>

namespace TestSupport {

using namespace OV;

namespace {

constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// Virtual keys of the modifiers.
constexpr int32_t kShiftKey = 0x10;
constexpr int32_t kControlKey = 0x11;
constexpr int32_t kAltKey = 0x12;

RCPtr<LRenderer> CreateGDIRenderer() {
    return RCPtr<LRenderer>(new LGDIRenderer(
        LGDIRenderer::Environment{{}, 96, 96, [](const std::string&, bool bold, bool italic) {
                                      return Platform::Graphics::FontFile{kLiberationSans, 0, bold, italic};
                                  }}));
}

} // namespace

ControlHarness::ControlHarness(std::string_view document, const RCPtr<LRenderer>& renderer,
                               std::unique_ptr<FakeApplication> standIn)
    : m_application(standIn ? std::move(standIn) : std::make_unique<FakeApplication>()),
      application(*m_application), window(LRootWindow::Create(renderer, &services)) {
    if (!document.empty()) {
        const XMLDocument fixture{u"fixture", std::vector<char>(document.begin(), document.end())};
        factory->LoadStringTableDocuments(&fixture, nullptr, 0x0409);
        factory->LoadSkinDocument(fixture);
    }
    application.factory = factory;
    application.frameworkStrings = factory->GetFrameworkStringTable();
}

ControlHarness::ControlHarness(std::string_view document, GDIPainting,
                               std::unique_ptr<FakeApplication> standIn)
    : ControlHarness(document, CreateGDIRenderer(), std::move(standIn)) {
    m_gdiRenderer = DynamicRCPtrCast<LGDIRenderer>(window->GetRenderer());
    LBitmap::SetResourceFinder(&FindEmbeddedResource);
    SetApplicationMeasurementRenderer(m_gdiRenderer);
    application.measurementRenderer = m_gdiRenderer;
    application.defaultFont = LFont::Create(u"Arial", 8.25f, 0);
}

ControlHarness::~ControlHarness() {
    if (m_gdiRenderer) {
        SetApplicationMeasurementRenderer(nullptr);
        LBitmap::SetResourceFinder(nullptr);
    }
}

OVRESULT ControlHarness::LoadDocuments(const WString& folder) {
    const OVRESULT result = factory->LoadStringsAndSkins(folder, 0x0409);
    application.frameworkStrings = factory->GetFrameworkStringTable();
    return result;
}

RCPtr<LControl> ControlHarness::Make(const char16_t* name) {
    RCPtr<LControl> control;
    return factory->CreateControlByName(control, name, RCPtr<LRootWindow>());
}

LControl& ControlHarness::Show(const char16_t* name) {
    if (window->SetRootControlByName(name) < 0 || !window->GetRootControl())
        throw std::runtime_error("the skin has no such top-level control");
    return *window->GetRootControl();
}

LControl& ControlHarness::Find(const char16_t* name) const {
    LControl* found = window->GetRootControl() ? Find(*window->GetRootControl(), name) : nullptr;
    if (!found)
        throw std::runtime_error("no control of that name in the window");
    return *found;
}

LControl* ControlHarness::Find(LControl& control, const char16_t* name) {
    if (control.GetName() == name)
        return &control;
    for (uint32_t index = 0; index < control.GetChildren().GetCount(); ++index) {
        if (LControl* found = Find(*control.GetChildren().GetAt(index, LControl::kInsertionOrder), name))
            return found;
    }
    return nullptr;
}

void ControlHarness::SelectFirstLooks(LControl& control) {
    if (control.GetLookCount() > 0)
        control.SelectLook(0);
    for (uint32_t index = 0; index < control.GetChildren().GetCount(); ++index)
        SelectFirstLooks(*control.GetChildren().GetAt(index, LControl::kInsertionOrder));
}

void ControlHarness::SetInputState(const PointT<int32_t>& point, int32_t modifiers) {
    services.pointer = point;
    services.mouseButtons = m_heldButtons;
    application.mouseButtons = static_cast<uint32_t>(m_heldButtons);
    application.cursorPosition = {point.x + services.clientOrigin.x, point.y + services.clientOrigin.y};
    for (const auto& [bit, key] : {std::pair{kCtrl, kControlKey}, {kShift, kShiftKey}, {kAlt, kAltKey}}) {
        if (modifiers & bit)
            application.keys[key] = {true, false};
        else
            application.keys.erase(key);
    }
}

void ControlHarness::Button(int32_t kind, const PointT<int32_t>& point, int32_t button, int32_t modifiers) {
    // A press's event has its button down, a release's no longer.
    m_heldButtons = kind == 1 ? m_heldButtons & ~button : m_heldButtons | button;
    SetInputState(point, modifiers);
    window->OnMouseButton(kind, button, modifiers, point);
}

void ControlHarness::Press(const PointT<int32_t>& point, int32_t button, int32_t modifiers) {
    Button(0, point, button, modifiers);
}

void ControlHarness::DoubleClick(const PointT<int32_t>& point, int32_t button, int32_t modifiers) {
    Button(2, point, button, modifiers);
}

void ControlHarness::Release(const PointT<int32_t>& point, int32_t button, int32_t modifiers) {
    Button(1, point, button, modifiers);
}

void ControlHarness::Move(const PointT<int32_t>& point, int32_t modifiers) {
    SetInputState(point, modifiers);
    window->OnMouseMove(point, modifiers);
}

void ControlHarness::Wheel(const PointT<int32_t>& point, int32_t code, int32_t modifiers) {
    SetInputState(point, modifiers);
    window->OnMouseWheel(point, modifiers, code);
}

void ControlHarness::DispatchKey(const KeyCode& key, int32_t modifiers) {
    SetInputState(services.pointer, modifiers);
    window->DispatchKey(LKeyParam::Create(key.keyWord, key.sideModifiers, key.keyData, 1));
}

void ControlHarness::Key(uint32_t keyWord, uint32_t sideModifiers) {
    int32_t modifiers = 0;
    for (const auto& [flag, bit] :
         {std::pair{KeyCode::kCtrl, kCtrl}, {KeyCode::kShift, kShift}, {KeyCode::kAlt, kAlt}})
        modifiers |= (keyWord & flag) != 0 ? bit : 0;
    DispatchKey(KeyCode(keyWord, sideModifiers, 0), modifiers);
}

void ControlHarness::Character(char16_t character, int32_t modifiers) {
    DispatchKey(KeyCode(character, static_cast<uint32_t>(modifiers)), modifiers);
}

void ControlHarness::Idle(uint32_t milliseconds) {
    application.AdvanceClock(milliseconds);
    window->ProcessIdle(true);
}

void ControlHarness::IdleFor(uint32_t milliseconds, uint32_t step) {
    for (uint32_t passed = 0; passed < milliseconds; passed += step)
        Idle(step);
}

void ControlHarness::Listen(LControl& control, std::initializer_list<const char16_t*> names) {
    const RCPtr<LRecorder> recorder =
        LRecorder::Create(control.GetName().ToUTF8().GetBuffer(), &notifications);
    for (const char16_t* name : names)
        recorder->Subscribe(RCPtr<LNotificationDistributor>(&control), name, 0);
    m_recorders.push_back(recorder);
}

std::vector<std::string> ControlHarness::TakeNotifications() {
    std::vector<std::string> taken;
    taken.swap(notifications);
    return taken;
}

void ControlHarness::Paint() {
    if (!m_gdiRenderer)
        throw std::logic_error("the harness paints only with GDI painting");
    if (!m_context) {
        m_presenter = std::make_unique<Platform::Graphics::MemoryPresenter>(services.clientRect.width,
                                                                            services.clientRect.height);
        m_gdiRenderer->InitRenderContextInfo(services.clientRect, m_presenter.get(), 0, m_context);
    }
    // The OS window's steps: the dirty region collected, painted, presented; the whole area painted as
    // one when it is all dirty.
    RectRegion collected;
    window->CollectDirtyRegion(collected);
    RectRegion& region = m_context->GetDirtyRegion();
    region.Clear();
    region.AppendRegion(collected);
    m_gdiRenderer->RenderStart(m_context);
    RectRegion::Rect bounds{};
    const bool full = region.GetCount() == 1 && region.GetBounds(bounds) && bounds.left == 0 &&
                      bounds.top == 0 && bounds.right == services.clientRect.width &&
                      bounds.bottom == services.clientRect.height;
    window->PaintRegion(full ? region : collected);
    m_gdiRenderer->RenderFinish(m_context);
}

std::unique_ptr<Platform::Graphics::Image> ControlHarness::Picture() const {
    if (!m_presenter)
        throw std::logic_error("nothing painted yet");
    return m_presenter->GetWindow().ToImage();
}

std::unique_ptr<Platform::Graphics::Image> ControlHarness::PictureOf(const LControl& control) const {
    const PointT<double> origin = control.GetPositionInRoot();
    const RectT<int32_t> area =
        RectT<double>{origin.x, origin.y, control.GetRect().width, control.GetRect().height}.GetRounded();
    return Picture()->CloneArea({area.x, area.y, area.width, area.height});
}

} // namespace TestSupport
