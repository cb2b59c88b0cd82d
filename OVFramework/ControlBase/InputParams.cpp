/*
 * Fills the parameter objects that carry mouse and key input to the controls, and samples the
 * modifier keys. The Create functions copy their arguments unchecked into a new object, while
 * GetModifierKeys builds the bit mask that such parameters hold by asking the application services
 * about one key at a time.
 */
#include "OVFramework/ControlBase/InputParams.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/Control.h"
#include "Platform/Window/VirtualKeys.h"

namespace OV {
namespace {

bool IsKeyDown(IApplicationServices& services, uint32_t virtualKey) {
    bool down = false;
    bool toggled = false;
    // A failed query counts as a key that is up; the toggle state is required by the call but
    // ignored.
    return services.GetKeyState(virtualKey, down, toggled) == S_OK && down;
}

} // namespace

RCPtr<LPointWithModifiersParam> LPointWithModifiersParam::Create(const PointT<int32_t>& point,
                                                                 int32_t modifiers) {
    RCPtr<LPointWithModifiersParam> param(new LPointWithModifiersParam);
    param->x = point.x;
    param->y = point.y;
    param->modifiers = modifiers;
    return param;
}

RCPtr<LMouseButtonParam> LMouseButtonParam::Create(int32_t button, const PointT<int32_t>& point,
                                                   int32_t modifiers, int32_t doubleClick,
                                                   int32_t heldButtons) {
    // The inherited fields are set here again because the base class's Create would allocate a
    // plain LPointWithModifiersParam.
    RCPtr<LMouseButtonParam> param(new LMouseButtonParam);
    param->x = point.x;
    param->y = point.y;
    param->modifiers = modifiers;
    param->button = button;
    param->doubleClick = doubleClick;
    param->heldButtons = heldButtons;
    return param;
}

RCPtr<LMouseWheelParam> LMouseWheelParam::Create(const PointT<int32_t>& point, int32_t modifiers,
                                                 int32_t wheelCode) {
    RCPtr<LMouseWheelParam> param(new LMouseWheelParam);
    param->x = point.x;
    param->y = point.y;
    param->modifiers = modifiers;
    param->wheelCode = wheelCode;
    return param;
}

RCPtr<LKeyParam> LKeyParam::Create(uint32_t keyWord, uint32_t sideModifiers, uint32_t keyData,
                                   int32_t stayInside) {
    RCPtr<LKeyParam> param(new LKeyParam);
    // The three words are merged into one KeyCode, so receivers read the key and its modifiers
    // from a single field.
    param->key = KeyCode(keyWord, sideModifiers, keyData);
    param->stayInside = stayInside;
    return param;
}

// Defined here, where Control.h is included, because destroying the path array releases controls
// and the header only forward declares LControl.
LKeyParam::~LKeyParam() = default;

// Reads the state at the time of the call; Ctrl and Alt held together give 0x01 | 0x40 = 0x41, and
// no modifier gives 0.
int32_t GetModifierKeys() {
    IApplicationServices& services = GetApplicationServices();
    int32_t modifiers = 0;
    if (IsKeyDown(services, Platform::Window::VK_CONTROL))
        modifiers |= KeyCode::kCtrlFlag;
    if (IsKeyDown(services, Platform::Window::VK_SHIFT))
        modifiers |= KeyCode::kShiftFlag;
    if (IsKeyDown(services, Platform::Window::VK_MENU))
        modifiers |= KeyCode::kAltFlag;
    return modifiers;
}

} // namespace OV
