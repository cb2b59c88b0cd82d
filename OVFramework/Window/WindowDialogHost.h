#pragma once

#include "Platform/Shell/DialogHost.h"
#include "Platform/Window/MessageLoop.h"

namespace OV {

// The desktop's dialogs belong to the program's windows: to the active root window's, else the first one's.
// They are waited for in the window layer's loop, which keeps painting, serves its descriptors (a later
// start's hand-over) and hears the display's loss meanwhile, with the owner taking no input and the
// application doing no idle work, as under a system dialog. UI thread only.
class WindowDialogHost final : public Platform::Shell::DialogHost {
public:
    explicit WindowDialogHost(Platform::Window::MessageLoop& loop);

    uint64_t GetOwner() const override { return m_owner; }
    bool Wait(int descriptor, pid_t process, const std::function<bool()>& step) override;

private:
    Platform::Window::MessageLoop& m_loop;
    Platform::Window::WindowId m_owner;
};

} // namespace OV
