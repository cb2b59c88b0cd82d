/*
 * Declares a purely abstract interface to settings files, in which a handle filled in by
 * OpenIniFile is passed to the calls that read, change, write and close that file. Results come
 * back through reference parameters, and the OVRESULT tells whether the call succeeded.
 */
#pragma once

#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>

namespace OV {

// The system's face of the settings library. Handles come from OpenIniFile; 0 is none.
class IIniFileManager {
public:
    // Load and Unload take no handle: they concern the library as a whole, not one file.
    virtual OVRESULT Load(const WString& folder) = 0;
    virtual OVRESULT Unload() = 0;
    virtual OVRESULT OpenIniFile(const WString& path, const WString& version, const WString& product,
                                 int32_t& handle) = 0;
    virtual OVRESULT WriteIniFile(int32_t handle) = 0;
    // The plain bool leaves no room for an error code, so a caller cannot tell a failure from a
    // missing node.
    virtual bool DoesNodeExist(int32_t handle, const WString& key) = 0;
    virtual OVRESULT CloseIniFile(int32_t handle, int32_t flag) = 0;
    // The default travels with each call, so two callers may use different defaults for the same
    // key.
    virtual OVRESULT GetIniValueInt(int32_t handle, const WString& key, int32_t defaultValue,
                                    int32_t& value) = 0;
    virtual OVRESULT SetIniValueInt(int32_t handle, const WString& key, int32_t value) = 0;
    virtual OVRESULT GetIniValueStr(int32_t handle, const WString& key, const WString& defaultValue,
                                    WString& value) = 0;
    virtual OVRESULT SetIniValueStr(int32_t handle, const WString& key, const WString& value) = 0;
    virtual OVRESULT GetKeyCount(int32_t handle, const WString& key, int32_t& count) = 0;
    virtual OVRESULT GetKeyNameAt(int32_t handle, const WString& key, int32_t index, WString& name) = 0;
    virtual OVRESULT GetArrayCount(int32_t handle, const WString& key, int32_t& count) = 0;
    virtual OVRESULT SetArrayCount(int32_t handle, const WString& key, int32_t count) = 0;
    virtual OVRESULT GetArrayItemAt(int32_t handle, const WString& key, int32_t index, WString& value) = 0;
    virtual OVRESULT SetArrayItemAt(int32_t handle, const WString& key, int32_t index,
                                    const WString& value) = 0;
    virtual OVRESULT RemoveArrayItemAt(int32_t handle, const WString& key, int32_t index) = 0;

protected:
    // Implementations are deleted through their own type.
    ~IIniFileManager() = default;
};

} // namespace OV
