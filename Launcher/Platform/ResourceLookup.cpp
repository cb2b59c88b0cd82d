/*
 * Searches a resource table from front to back, remembering whether the type occurred so that a
 * miss can be told apart.
 */
#include "Launcher/Platform/ResourceLookup.h"

#include "Launcher/Platform/WindowsErrors.h"

namespace Launcher {

int FindResourceIn(std::span<const EmbeddedResource> table, std::string_view type, std::string_view name,
                   std::span<const unsigned char>& bytes) {
    // Cleared first, so a miss cannot leave bytes from an earlier lookup.
    bytes = {};
    bool typeFound = false;
    for (const EmbeddedResource& entry : table) {
        if (type != entry.type) {
            continue;
        }
        typeFound = true;
        if (name == entry.name) {
            bytes = {entry.bytes, entry.size};
            return 0;
        }
    }
    return typeFound ? WindowsErrors::ResourceNameNotFound : WindowsErrors::ResourceTypeNotFound;
}

} // namespace Launcher
