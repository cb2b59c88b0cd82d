#include "fuzz/FontNameTableFuzz.h"

#include "OVFramework/Renderer/FontRenderer/FontNameTable.h"

#include <span>

namespace OV {

int FuzzFontNameTable(const uint8_t* data, size_t size) {
    // Every font of a file takes at least four bytes of its header's offsets.
    const int64_t most = static_cast<int64_t>(size / 4);
    for (const FontFaceName& face : ReadFontNames(std::span<const uint8_t>(data, size))) {
        if (face.index < 0 || face.index > most || (face.family.empty() && face.subfamily.empty()))
            __builtin_trap();
    }
    return 0;
}

} // namespace OV
