/*
 * Waits for a dialog by blocking the calling thread in poll until the step function answers true.
 */
#include "Platform/Shell/DialogHost.h"

#include <cerrno>

#include <poll.h>

namespace Platform::Shell {

namespace {

class Windowless final : public DialogHost {
public:
    uint64_t GetOwner() const override { return 0; }
    bool Wait(int descriptor, pid_t, const std::function<bool()>& step) override {
        for (;;) {
            pollfd readable{descriptor, POLLIN, 0};
            const int ready = poll(&readable, 1, -1);
            if (ready < 0 && errno != EINTR)
                return false;
            // The step must consume what is readable: after a false answer, poll would otherwise
            // return at once again.
            if (ready > 0 && step())
                return true;
        }
    }
};

} // namespace

DialogHost& WindowlessDialogHost() {
    static Windowless host;
    return host;
}

} // namespace Platform::Shell
