/*
 * Declares a reference-counted settings manager whose work is done by a proxy that includers see
 * only as a forward declaration. Objects come from Create, and the handle that OpenIniFile gives
 * out is what the per-file operations take.
 */
#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/System/IIniFileManager.h"

#include <memory>

// Declared outside the OV namespace on purpose of lookup: the same line inside it would declare a
// different class.
class CIniFileManagerProxy;

namespace OV {

// The settings manager that the application holds: every operation goes to its own settings proxy.
class LIniFileManager : public IIniFileManager, public virtual LRefCountedObject {
public:
    static RCPtr<LIniFileManager> Create();
    // Has to be defined where the proxy's type is complete, so an inline default here would not
    // serve includers.
    ~LIniFileManager() override;

    OVRESULT Load(const WString& folder) override;
    OVRESULT Unload() override;
    OVRESULT OpenIniFile(const WString& path, const WString& version, const WString& product,
                         int32_t& handle) override;
    OVRESULT WriteIniFile(int32_t handle) override;
    bool DoesNodeExist(int32_t handle, const WString& key) override;
    OVRESULT CloseIniFile(int32_t handle, int32_t flag) override;
    OVRESULT GetIniValueInt(int32_t handle, const WString& key, int32_t defaultValue,
                            int32_t& value) override;
    OVRESULT SetIniValueInt(int32_t handle, const WString& key, int32_t value) override;
    OVRESULT GetIniValueStr(int32_t handle, const WString& key, const WString& defaultValue,
                            WString& value) override;
    OVRESULT SetIniValueStr(int32_t handle, const WString& key, const WString& value) override;
    OVRESULT GetKeyCount(int32_t handle, const WString& key, int32_t& count) override;
    OVRESULT GetKeyNameAt(int32_t handle, const WString& key, int32_t index, WString& name) override;
    OVRESULT GetArrayCount(int32_t handle, const WString& key, int32_t& count) override;
    OVRESULT SetArrayCount(int32_t handle, const WString& key, int32_t count) override;
    OVRESULT GetArrayItemAt(int32_t handle, const WString& key, int32_t index, WString& value) override;
    OVRESULT SetArrayItemAt(int32_t handle, const WString& key, int32_t index, const WString& value) override;
    OVRESULT RemoveArrayItemAt(int32_t handle, const WString& key, int32_t index) override;

private:
    // Private, so outside code can get an instance only through Create, already held by a counted
    // pointer.
    LIniFileManager();

    // Sole owner of the proxy, which is destroyed with the manager.
    std::unique_ptr<CIniFileManagerProxy> m_proxy;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LIniFileManager);
