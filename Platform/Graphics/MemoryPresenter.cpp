/*
 * Copies the presented areas into an in-memory surface and counts the calls.
 */
#include "Platform/Graphics/MemoryPresenter.h"

namespace Platform::Graphics {

void MemoryPresenter::Present(const Surface& surface, std::span<const Rect> areas) {
    m_window.CopyAreas(surface, areas);
    ++m_presentCount;
}

} // namespace Platform::Graphics
