/*
 * Ties a menu to its owner control by a reference the control itself can cut, after which
 * GetControl answers null.
 */
#include "OVFramework/ControlBase/MenuItemUpdater.h"

#include "OVFramework/ControlBase/Control.h"

namespace OV {

LMenuItemUpdater::LMenuItemUpdater(const RCPtr<LControl>& control) : m_control(control) {}

LMenuItemUpdater::~LMenuItemUpdater() = default;

void LMenuItemUpdater::DropControl() {
    m_control = nullptr;
}

} // namespace OV
