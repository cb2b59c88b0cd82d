/*
 * Holds one registry key open through the platform and closes it once: m_open guards Close, which
 * the destructor calls too, and after Close the key can be opened again.
 */
#include "Launcher/Common/RegistryKey.h"

#include "Launcher/Platform/WindowsErrors.h"

#include <utility>

namespace Launcher {

RegistryKey::RegistryKey(ILauncherPlatform& platform, int root, std::string subKey, bool view64)
    : m_platform(platform), m_root(root), m_subKey(std::move(subKey)), m_view64(view64) {}

RegistryKey::~RegistryKey() {
    Close();
}

int RegistryKey::Open() {
    if (m_open) {
        return WindowsErrors::ResultFalse;
    }
    // The range test comes first, so the platform is not asked about roots outside 0 to 3.
    if (m_root < 0 || m_root > 3 || m_platform.OpenRegistryKey(m_root, m_subKey, m_view64, m_key) != 0) {
        return WindowsErrors::ResultFail;
    }
    m_open = true;
    return WindowsErrors::ResultOk;
}

void RegistryKey::Close() {
    if (m_open) {
        m_platform.CloseRegistryKey(m_key);
        m_open = false;
    }
}

} // namespace Launcher
