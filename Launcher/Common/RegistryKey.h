#pragma once

#include "Launcher/Platform/ILauncherPlatform.h"

#include <string>

namespace Launcher {

// A registry key opened for reading; it is closed again when the object goes.
class RegistryKey {
public:
    // root: 0 classes root, 1 current user, 2 local machine, 3 users.
    RegistryKey(ILauncherPlatform& platform, int root, std::string subKey, bool view64);
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // ResultOk when opened, ResultFalse when it is open already, ResultFail when it cannot be opened.
    int Open();
    void Close();
    bool IsOpen() const { return m_open; }

private:
    ILauncherPlatform& m_platform;
    RegistryHandle m_key = 0;
    bool m_open = false;
    int m_root;
    std::string m_subKey;
    bool m_view64;
};

} // namespace Launcher
