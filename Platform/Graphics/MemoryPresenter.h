#pragma once

#include "Platform/Graphics/Presenter.h"

namespace Platform::Graphics {

// A window in memory: what was presented stays there to be looked at. Starts transparent.
class MemoryPresenter final : public Presenter {
public:
    MemoryPresenter(int32_t width, int32_t height) : m_window(width, height) {}

    void Present(const Surface& surface, std::span<const Rect> areas) override;

    const Surface& GetWindow() const { return m_window; }
    // How many times something was presented.
    int GetPresentCount() const { return m_presentCount; }

private:
    Surface m_window;
    int m_presentCount = 0;
};

} // namespace Platform::Graphics
