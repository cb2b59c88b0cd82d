#include "Platform/Shell/HostName.h"

#include <climits>

#include <unistd.h>

namespace Platform::Shell {

std::string HostName() {
    // One more than the longest name, so that a cut name still ends.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

} // namespace Platform::Shell
