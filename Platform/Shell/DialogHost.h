#pragma once

#include <cstdint>
#include <functional>

#include <sys/types.h>

namespace Platform::Shell {

// Where the program waits for a dialog of the desktop's, and whose dialog it is: the program's window and
// its message loop, or, with no window, the calling thread alone.
class DialogHost {
public:
    // The X window the dialog belongs to, which the window manager keeps it above; 0 for none.
    virtual uint64_t GetOwner() const = 0;
    // Waits until `step`, called each time the descriptor can be read, answers true; the dialog's process is
    // the one to raise for the user meanwhile. False when the wait ended first (the program is quitting or
    // lost its display).
    virtual bool Wait(int descriptor, pid_t process, const std::function<bool()>& step) = 0;

protected:
    ~DialogHost() = default;
};

// The host with no window: the calling thread waits for the descriptor and does nothing else.
DialogHost& WindowlessDialogHost();

} // namespace Platform::Shell
