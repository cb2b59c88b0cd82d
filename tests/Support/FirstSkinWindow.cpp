#include "tests/Support/FirstSkinWindow.h"

#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"
#include "tests/Support/EmbeddedResourceFinder.h"
#include "tests/Support/PlainControls.h"

#include <stdexcept>
#include <string>

namespace TestSupport {

namespace {
constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

// A window that cannot be set up has nothing to show: its callers stop at once.
void Require(OV::OVRESULT result, const char* step) {
    if (result != OV::S_OK)
        throw std::runtime_error(std::string("the first skin's window: ") + step + " failed");
}
} // namespace

FirstSkinWindow::FirstSkinWindow()
    : renderer(new OV::LGDIRenderer(OV::LGDIRenderer::Environment{
          {},
          96,
          96,
          [](const std::string&, bool bold, bool italic) {
              return Platform::Graphics::FontFile{kLiberationSans, 0, bold, italic};
          }})),
      factory(new OV::LControlFactory(u"Sprayline")), window(OV::LRootWindow::Create(renderer, &services)) {
    OV::LBitmap::SetResourceFinder(&FindEmbeddedResource);
    OV::SetApplicationMeasurementRenderer(renderer);
    RegisterPlainControlClasses(*factory);
    application.factory = factory;
    application.defaultFont = OV::LFont::Create(u"Arial", 8.25f, 0);
    application.measurementRenderer = renderer;
    Require(factory->LoadStringsAndSkins(u"::", 0x0409), "loading the strings and skins");
    Require(renderer->InitRenderContextInfo({0, 0, kWidth, kHeight}, &presenter, 0, context),
            "making the render context");
}

FirstSkinWindow::~FirstSkinWindow() {
    OV::SetApplicationMeasurementRenderer(nullptr);
    OV::LBitmap::SetResourceFinder(nullptr);
}

OV::LControl& FirstSkinWindow::Open() {
    Require(window->SetRootControlByName(u"mainControl"), "making the main control");
    SelectFirstLooks(*window->GetRootControl());
    return *window->GetRootControl();
}

OV::LControl& FirstSkinWindow::Child(const char16_t* name) {
    OV::LControl* found = FindControl(*window->GetRootControl(), name);
    if (!found)
        throw std::runtime_error(std::string("the first skin has no control ") +
                                 OV::WString(name).ToUTF8().GetBuffer());
    return *found;
}

void FirstSkinWindow::Show(const char16_t* name, bool visible) {
    Child(name).SetVisible(visible);
}

void FirstSkinWindow::SetTextFrom(const char16_t* name, const char16_t* key) {
    Child(name).SetText(Child(name).GetLocalizedString(key), true);
}

// The control's "LABEL" with the version for its "%s".
void FirstSkinWindow::SetVersion(const char16_t* name, const char* version) {
    std::string text = Child(name).GetLocalizedString(u"LABEL").ToUTF8().GetBuffer();
    text.replace(text.find("%s"), 2, version);
    Child(name).SetText(OV::WString(text.c_str()), true);
}

void FirstSkinWindow::ReadyToUpdate() {
    SetTextFrom(u"labelDeviceInformation", u"LABEL_DEVICE_NOT_IN_UPDATE_MODE");
    SetTextFrom(u"labelFirmwareFileInformation", u"LABEL_FIRMARE_FILE_FOUND_VERSION_KNOWN");
    SetTextFrom(u"labelUpdateProcessInformation", u"LABEL_READY_FOR_UPDATE");
    SetTextFrom(u"labelDeviceCannotUpdateError", u"LABEL_DEVICE_CANNOT_BE_UPDATED_NO_REASON");
    SetVersion(u"labelDeviceFirmwareVersion", "1.0.0.5");
    SetVersion(u"labelFileFirmwareVersion", "1.0.0.6");
    for (const char16_t* name :
         {u"labelFirmwareFileInformation", u"labelDeviceInformation", u"labelFileFirmwareVersion",
          u"labelDeviceFirmwareVersion", u"buttonUpdateFirmware", u"labelUpdateProcessInformation"})
        Show(name, true);
    for (const char16_t* name : {u"progressBar", u"labelDeviceCannotUpdateError", u"buttonReinitialize",
                                 u"buttonScanForDevice", u"buttonManualDeviceReadyForUpdateButton"})
        Show(name, false);
}

void FirstSkinWindow::Running() {
    ReadyToUpdate();
    SetTextFrom(u"labelUpdateProcessInformation", u"LABEL_UPDATE_IN_PROGRESS");
    for (const char16_t* name :
         {u"labelFirmwareFileInformation", u"labelDeviceInformation", u"buttonUpdateFirmware", u"buttonExit"})
        Show(name, false);
    Show(u"progressBar", true);
    OV::LControl& overlay = Child(u"activeOverlay");
    OV::LLayoutDescriptor::PositionRule position;
    OV::LLayoutDescriptor::SizeRule size;
    bool docked = false;
    overlay.GetLayout()->GetAxisSpecs(0, position, size, docked);
    size.absolute = 0.4 * 356;
    overlay.SetAxisLayoutRules(0, position, size, docked);
    overlay.SetVisible(true);
    Child(u"percentCompleteLabel").SetText(u"40", true);
}

void FirstSkinWindow::Paint() {
    OV::RectRegion collected;
    window->CollectDirtyRegion(collected);
    OV::RectRegion& region = context->GetDirtyRegion();
    region.Clear();
    region.AppendRegion(collected);
    renderer->RenderStart(context);
    OV::RectRegion::Rect bounds{};
    const bool full = region.GetCount() == 1 && region.GetBounds(bounds) && bounds.left == 0 &&
                      bounds.top == 0 && bounds.right == kWidth && bounds.bottom == kHeight;
    window->PaintRegion(full ? region : collected);
    renderer->RenderFinish(context);
}

std::unique_ptr<Platform::Graphics::Image> FirstSkinWindow::Picture() const {
    return presenter.GetWindow().ToImage();
}

} // namespace TestSupport
