#pragma once

#include "FirmwareUpdater/Engine/UpdateProcessor.h"

namespace OV {

// What the updater's window asks of the application object that it cannot reach through the control base: the
// update processor that start-up made. The application implements it; the window finds it among the
// application's services.
class IUpdaterApplication {
public:
    // Empty before start-up.
    virtual const RCPtr<LUpdateProcessor>& GetUpdateProcessor() const = 0;

protected:
    ~IUpdaterApplication() = default;
};

} // namespace OV
