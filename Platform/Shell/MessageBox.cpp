#include "Platform/Shell/MessageBox.h"

#include <cstdio>

namespace Platform::Shell {

int32_t ShowMessageBox(const std::string& text, const std::string& caption, uint32_t) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return kMessageBoxOk;
}

} // namespace Platform::Shell
