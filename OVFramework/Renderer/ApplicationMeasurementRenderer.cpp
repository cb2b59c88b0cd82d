/*
 * Holds one counted reference to the current measurement renderer in a function-local static until
 * another renderer or null replaces it.
 */
#include "OVFramework/Renderer/ApplicationMeasurementRenderer.h"

namespace OV {

namespace {

RCPtr<LMeasurementRenderer>& Current() {
    static RCPtr<LMeasurementRenderer> renderer;
    return renderer;
}

} // namespace

const RCPtr<LMeasurementRenderer>& GetApplicationMeasurementRenderer() {
    return Current();
}

void SetApplicationMeasurementRenderer(const RCPtr<LMeasurementRenderer>& renderer) {
    Current() = renderer;
}

} // namespace OV
