#include "Platform/Graphics/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <future>

namespace Platform::Graphics {

namespace {

const std::shared_future<void>& Reading() {
    // At the process's end the future waits for a reading still under way.
    static const std::shared_future<void> reading = std::async(std::launch::async, [] { FcInit(); }).share();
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
