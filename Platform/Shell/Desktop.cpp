/*
 * Hands out the installed desktop, or a fixed headless one while none is installed; the installed
 * object is not owned and must outlive its use.
 */
#include "Platform/Shell/Desktop.h"

namespace Platform::Shell {

namespace {

class HeadlessDesktop final : public Desktop {
public:
    DesktopRect GetWorkArea() override { return {0, 0, 1024, 768}; }
    void GetPointer(int32_t& x, int32_t& y) override { x = y = 0; }
    bool WarpPointer(int32_t, int32_t) override { return false; }
    // Counting from 0, a first hide answers -1 and the matching show 0.
    int32_t ShowCursor(bool show) override { return m_showCount += show ? 1 : -1; }

private:
    int32_t m_showCount = 0;
};

Desktop* g_installed = nullptr;

} // namespace

Desktop& GetDesktop() {
    static HeadlessDesktop headless;
    return g_installed ? *g_installed : headless;
}

void SetDesktop(Desktop* desktop) {
    g_installed = desktop;
}

} // namespace Platform::Shell
