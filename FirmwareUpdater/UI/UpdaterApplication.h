#pragma once

#include "FirmwareUpdater/Engine/UpdateProcessor.h"
#include "Platform/Window/MessageLoop.h"

namespace OV {

// What the updater's window asks of the application object that it cannot reach through the control base: the
// update processor that start-up made. The application implements it; the window finds it among the
// application's services.
class IUpdaterApplication {
public:
    // Empty before start-up.
    virtual const RCPtr<LUpdateProcessor>& GetUpdateProcessor() const = 0;
    // The loop in which the open-file dialog waits for the desktop's chooser; null where there is none.
    virtual Platform::Window::MessageLoop* GetDialogLoop() { return nullptr; }

protected:
    ~IUpdaterApplication() = default;
};

} // namespace OV
