#pragma once

#include "OVFramework/ControlBase/LayoutDescriptor.h"
#include "OVFramework/Utilities/Graphics/PointT.h"
#include "OVFramework/Utilities/Graphics/RectT.h"

namespace OV {

class LControl;

// Where the rules place a control in its parent's content coordinates, rounded to whole pixels. A control
// without parent is placed against the outer rectangle (frame 0), the client size (frame 1) and the
// reference point (for a named reference). A hidden sibling named as a reference has no extent, so that
// controls placed one after the other close up over it. E_INVALIDARG without rules, else 0.
OVRESULT ComputeLayoutRect(const LLayoutDescriptor* rules, const LControl* parent, const RectT<double>& outer,
                           const PointT<double>& clientSize, const PointT<double>& referencePoint,
                           RectT<double>& result);

} // namespace OV
