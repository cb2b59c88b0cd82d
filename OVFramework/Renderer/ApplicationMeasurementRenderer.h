#pragma once

#include "OVFramework/Renderer/Renderer.h"

namespace OV {

// The renderer that measures text outside painting: the renderer of the application's first root window,
// or null while there is none (silent runs, start-up). The application sets it; fonts and text layout ask
// for it at every measurement.
const RCPtr<LMeasurementRenderer>& GetApplicationMeasurementRenderer();
void SetApplicationMeasurementRenderer(const RCPtr<LMeasurementRenderer>& renderer);

} // namespace OV
