/*
 * Passes settings operations on to one proxy, which the constructor makes and the manager keeps
 * for its whole life. Arguments, output parameters and result codes go through unchanged. This
 * layer checks no handle, key or index, takes no lock and remembers nothing between calls, so
 * those rules are the proxy's to set.
 */
#include "OVFramework/System/LIniFileManager.h"

#include "OVFramework/System/CIniFileManagerProxy.h"

namespace OV {

RCPtr<LIniFileManager> LIniFileManager::Create() {
    // The constructor is private, so the object is made with a plain new here and goes straight
    // into a counted pointer.
    return RCPtr<LIniFileManager>(new LIniFileManager());
}

// The proxy exists before any method can run, which is why the methods use m_proxy without a null
// test.
LIniFileManager::LIniFileManager() : m_proxy(std::make_unique<CIniFileManagerProxy>()) {}

// Defaulted here, where the proxy's full type is known; unique_ptr needs it to delete the proxy.
LIniFileManager::~LIniFileManager() = default;

OVRESULT LIniFileManager::Load(const WString& folder) {
    return m_proxy->Load(folder);
}

OVRESULT LIniFileManager::Unload() {
    return m_proxy->Unload();
}

// The proxy fills handle itself; the manager keeps no copy, so the caller has to hold on to it for
// the later calls.
OVRESULT LIniFileManager::OpenIniFile(const WString& path, const WString& version, const WString& product,
                                      int32_t& handle) {
    return m_proxy->OpenIniFile(path, version, product, handle);
}

OVRESULT LIniFileManager::WriteIniFile(int32_t handle) {
    return m_proxy->WriteIniFile(handle);
}

// Answers a plain bool where the other operations answer an OVRESULT, so a caller receives no
// failure code from it.
bool LIniFileManager::DoesNodeExist(int32_t handle, const WString& key) {
    return m_proxy->DoesNodeExist(handle, key);
}

// The flag is handed on without being interpreted.
OVRESULT LIniFileManager::CloseIniFile(int32_t handle, int32_t flag) {
    return m_proxy->CloseIniFile(handle, flag);
}

// The default is not applied here: what value holds after a missing key or a failure is decided by
// the proxy.
OVRESULT LIniFileManager::GetIniValueInt(int32_t handle, const WString& key, int32_t defaultValue,
                                         int32_t& value) {
    return m_proxy->GetIniValueInt(handle, key, defaultValue, value);
}

OVRESULT LIniFileManager::SetIniValueInt(int32_t handle, const WString& key, int32_t value) {
    return m_proxy->SetIniValueInt(handle, key, value);
}

OVRESULT LIniFileManager::GetIniValueStr(int32_t handle, const WString& key, const WString& defaultValue,
                                         WString& value) {
    return m_proxy->GetIniValueStr(handle, key, defaultValue, value);
}

OVRESULT LIniFileManager::SetIniValueStr(int32_t handle, const WString& key, const WString& value) {
    return m_proxy->SetIniValueStr(handle, key, value);
}

OVRESULT LIniFileManager::GetKeyCount(int32_t handle, const WString& key, int32_t& count) {
    return m_proxy->GetKeyCount(handle, key, count);
}

// The index is not compared with GetKeyCount here; an index out of range reaches the proxy as it
// is.
OVRESULT LIniFileManager::GetKeyNameAt(int32_t handle, const WString& key, int32_t index, WString& name) {
    return m_proxy->GetKeyNameAt(handle, key, index, name);
}

OVRESULT LIniFileManager::GetArrayCount(int32_t handle, const WString& key, int32_t& count) {
    return m_proxy->GetArrayCount(handle, key, count);
}

OVRESULT LIniFileManager::SetArrayCount(int32_t handle, const WString& key, int32_t count) {
    return m_proxy->SetArrayCount(handle, key, count);
}

OVRESULT LIniFileManager::GetArrayItemAt(int32_t handle, const WString& key, int32_t index, WString& value) {
    return m_proxy->GetArrayItemAt(handle, key, index, value);
}

OVRESULT LIniFileManager::SetArrayItemAt(int32_t handle, const WString& key, int32_t index,
                                         const WString& value) {
    return m_proxy->SetArrayItemAt(handle, key, index, value);
}

OVRESULT LIniFileManager::RemoveArrayItemAt(int32_t handle, const WString& key, int32_t index) {
    return m_proxy->RemoveArrayItemAt(handle, key, index);
}

} // namespace OV
