#include "Platform/Graphics/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <future>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Platform::Graphics {

namespace {

const std::shared_future<void>& Reading() {
    // At the process's end the future waits for a reading still under way.
    static const std::shared_future<void> reading = std::async(std::launch::async, [] {
#if defined(__SANITIZE_ADDRESS__)
                                                        // Fontconfig loses a block of its own while it parses
                                                        // the system's configuration, once per process. What
                                                        // it allocates while it reads its configuration and
                                                        // caches is its own, kept for the process's life: the
                                                        // leak checker leaves it out, and still reports a
                                                        // fontconfig object that this program makes and
                                                        // drops.
                                                        const __lsan::ScopedDisabler fontconfigsOwn;
#endif
                                                        FcInit();
                                                    }).share();
    return reading;
}

} // namespace

void PrepareFontConfiguration() {
    Reading();
}

void AwaitFontConfiguration() {
    Reading().wait();
}

} // namespace Platform::Graphics
