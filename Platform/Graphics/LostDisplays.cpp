/*
 * Remembers lost display connections, and pointers to objects made on them, in one process-wide
 * registry made at first use. Each call locks its mutex, so threads may add and look up at once.
 */
#include "Platform/Graphics/LostDisplays.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Platform::Graphics {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<const void*> displays;
    // Only written, never read: a pointer held here keeps its object reachable.
    std::vector<const void*> kept;
};

// Never destroyed: what it keeps must outlive every static destructor that might still look.
Registry& TheRegistry() {
    static Registry* const registry = new Registry;
    return *registry;
}

} // namespace

void LostDisplays::Add(const void* display) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    // A display added twice is stored once.
    if (std::find(registry.displays.begin(), registry.displays.end(), display) == registry.displays.end())
        registry.displays.push_back(display);
}

bool LostDisplays::Contains(const void* display) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    return std::find(registry.displays.begin(), registry.displays.end(), display) != registry.displays.end();
}

void LostDisplays::Keep(const void* object) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    registry.kept.push_back(object);
}

} // namespace Platform::Graphics
