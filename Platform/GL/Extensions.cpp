/*
 * Finds whole words in an extension list by testing the neighbours of each substring hit.
 */
#include "Platform/GL/Extensions.h"

namespace Platform::GL {

bool HasExtension(std::string_view extensions, std::string_view name) {
    if (name.empty() || name.find(' ') != std::string_view::npos)
        return false;
    for (size_t at = extensions.find(name); at != std::string_view::npos;
         at = extensions.find(name, at + 1)) {
        const size_t end = at + name.size();
        // Looking for GL_a in "GL_ab GL_a", the hit at 0 is followed by b, so the one at 6 counts.
        if ((at == 0 || extensions[at - 1] == ' ') && (end == extensions.size() || extensions[end] == ' '))
            return true;
    }
    return false;
}

} // namespace Platform::GL
