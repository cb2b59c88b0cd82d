/*
 * Collects fontconfig's font folders into a sorted list without repeats, after waiting for the
 * configuration to be read.
 */
#include "Platform/Graphics/FontDirectories.h"

#include "Platform/Graphics/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

namespace Platform::Graphics {

std::vector<std::string> GetFontDirectories() {
    std::vector<std::string> folders;
    AwaitFontConfiguration();
    FcConfig* config = FcConfigGetCurrent();
    if (!config)
        return folders;
    if (FcStrList* list = FcConfigGetFontDirs(config)) {
        while (const FcChar8* folder = FcStrListNext(list))
            folders.emplace_back(reinterpret_cast<const char*>(folder));
        FcStrListDone(list);
    }
    // Sorting brings equal paths together, which the next step needs because std::unique drops
    // only neighbouring repeats.
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    return folders;
}

} // namespace Platform::Graphics
