#include "Platform/Shell/Module.h"

#include "Platform/Shell/ProgramPath.h"

#include <dlfcn.h>
#include <link.h>

namespace Platform::Shell {

namespace {

// Whether the handle is one of the loader's modules. The loader's handles are its link-map entries; anything
// else must not be read as one.
const link_map* FindLoadedModule(ModuleHandle module) {
    void* program = dlopen(nullptr, RTLD_NOW);
    link_map* entry = nullptr;
    if (program && dlinfo(program, RTLD_DI_LINKMAP, &entry) != 0)
        entry = nullptr;
    if (program)
        dlclose(program);
    while (entry && entry->l_prev)
        entry = entry->l_prev;
    for (; entry; entry = entry->l_next) {
        if (static_cast<void*>(entry) == module)
            return entry;
    }
    return nullptr;
}

} // namespace

std::string ModuleFileName(ModuleHandle module) {
    if (module == kProgramModule)
        return ProgramPath();
    const link_map* map = FindLoadedModule(module);
    if (!map || !map->l_name)
        return {};
    // The loader names the program itself with an empty text.
    if (!map->l_prev)
        return ProgramPath();
    return map->l_name;
}

} // namespace Platform::Shell
