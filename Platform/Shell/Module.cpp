#include "Platform/Shell/Module.h"

#include "Platform/Shell/ProgramPath.h"

#include <dlfcn.h>
#include <link.h>

namespace Platform::Shell {

std::string ModuleFileName(ModuleHandle module) {
    if (module == kProgramModule)
        return ProgramPath();
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return map->l_name;
}

} // namespace Platform::Shell
