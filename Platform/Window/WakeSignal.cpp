/*
 * Keeps the raised state in an eventfd's kernel counter, which Raise increments and Take empties.
 */
#include "Platform/Window/WakeSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace Platform::Window {

WakeSignal::WakeSignal() : m_descriptor(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (m_descriptor < 0)
        throw std::system_error(errno, std::generic_category(), "The loop's wake-up signal cannot be made");
}

WakeSignal::~WakeSignal() {
    ::close(m_descriptor);
}

void WakeSignal::Raise() {
    const uint64_t one = 1;
    // A full counter is raised already.
    [[maybe_unused]] const ssize_t written = ::write(m_descriptor, &one, sizeof one);
}

bool WakeSignal::Take() {
    uint64_t count = 0;
    // One read takes the whole count, so three raises give one true; at zero the non-blocking read
    // fails and the answer is false.
    return ::read(m_descriptor, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

} // namespace Platform::Window
