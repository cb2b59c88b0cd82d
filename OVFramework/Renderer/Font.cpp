#include "OVFramework/Renderer/Font.h"

#include <atomic>

namespace OV {

namespace {

std::atomic<int32_t> lastUniqueID{0};

} // namespace

LFont::LFont() : m_uniqueID(lastUniqueID.fetch_add(1) + 1) {}

} // namespace OV
