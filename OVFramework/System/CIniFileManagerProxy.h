#pragma once

#include "IniFileManager/IniFileManager.h"
#include "OVFramework/System/IIniFileManager.h"

#include <string>

// Binds the settings library's exports at run time and converts the system's UTF-16 strings to the library's
// UTF-8 and back. Every operation fails with E_FAIL while the library is not loaded.
class CIniFileManagerProxy : public OV::IIniFileManager {
public:
    // The library's file name.
    static constexpr const char* kLibraryName = "libIniFileManager.so";

    CIniFileManagerProxy() = default;
    CIniFileManagerProxy(const CIniFileManagerProxy&) = delete;
    CIniFileManagerProxy& operator=(const CIniFileManagerProxy&) = delete;
    virtual ~CIniFileManagerProxy();

    // The library's path in a folder; the empty folder is the program's own, the only place it is loaded
    // from by default, so that no other library of that name on the loader's search path can be taken.
    static std::string LibraryPath(const std::string& folder);

    // 1 when loaded already; E_FAIL when the library cannot be loaded or lacks an export (it is then unloaded
    // again); E_INVALIDARG when the folder is not well-formed UTF-16.
    OV::OVRESULT Load(const OV::WString& folder) override;
    OV::OVRESULT Unload() override;
    OV::OVRESULT OpenIniFile(const OV::WString& path, const OV::WString& version, const OV::WString& product,
                             int32_t& handle) override;
    OV::OVRESULT WriteIniFile(int32_t handle) override;
    bool DoesNodeExist(int32_t handle, const OV::WString& key) override;
    OV::OVRESULT CloseIniFile(int32_t handle, int32_t flag) override;
    OV::OVRESULT GetIniValueInt(int32_t handle, const OV::WString& key, int32_t defaultValue,
                                int32_t& value) override;
    OV::OVRESULT SetIniValueInt(int32_t handle, const OV::WString& key, int32_t value) override;
    OV::OVRESULT GetIniValueStr(int32_t handle, const OV::WString& key, const OV::WString& defaultValue,
                                OV::WString& value) override;
    OV::OVRESULT SetIniValueStr(int32_t handle, const OV::WString& key, const OV::WString& value) override;
    OV::OVRESULT GetKeyCount(int32_t handle, const OV::WString& key, int32_t& count) override;
    OV::OVRESULT GetKeyNameAt(int32_t handle, const OV::WString& key, int32_t index,
                              OV::WString& name) override;
    OV::OVRESULT GetArrayCount(int32_t handle, const OV::WString& key, int32_t& count) override;
    OV::OVRESULT SetArrayCount(int32_t handle, const OV::WString& key, int32_t count) override;
    OV::OVRESULT GetArrayItemAt(int32_t handle, const OV::WString& key, int32_t index,
                                OV::WString& value) override;
    OV::OVRESULT SetArrayItemAt(int32_t handle, const OV::WString& key, int32_t index,
                                const OV::WString& value) override;
    OV::OVRESULT RemoveArrayItemAt(int32_t handle, const OV::WString& key, int32_t index) override;

private:
    // Calls a string getter of the library, first with a buffer of 1024 bytes, then, when the library answers
    // that it needs more, with a buffer of the needed size.
    template <class Getter>
    static OV::OVRESULT ReadString(Getter getter, OV::WString& out);
    // GetKeyNameAt and GetArrayItemAt: the output starts empty.
    template <class Export>
    OV::OVRESULT ReadIndexedString(Export function, int32_t handle, const OV::WString& key, int32_t index,
                                   OV::WString& out);
    void Forget();

    // The library's functions, in the order they are bound.
    struct Exports {
        decltype(&::OpenIniFile) openIniFile = nullptr;
        decltype(&::WriteIniFile) writeIniFile = nullptr;
        decltype(&::CloseIniFile) closeIniFile = nullptr;
        decltype(&::DoesNodeExist) doesNodeExist = nullptr;
        decltype(&::GetIniValueInt) getIniValueInt = nullptr;
        decltype(&::SetIniValueInt) setIniValueInt = nullptr;
        decltype(&::GetIniValueStr) getIniValueStr = nullptr;
        decltype(&::SetIniValueStr) setIniValueStr = nullptr;
        decltype(&::GetKeyCount) getKeyCount = nullptr;
        decltype(&::GetKeyNameAt) getKeyNameAt = nullptr;
        decltype(&::GetArrayCount) getArrayCount = nullptr;
        decltype(&::SetArrayCount) setArrayCount = nullptr;
        decltype(&::GetArrayItemAt) getArrayItemAt = nullptr;
        decltype(&::SetArrayItemAt) setArrayItemAt = nullptr;
        decltype(&::RemoveArrayItemAt) removeArrayItemAt = nullptr;
    };

    Exports m_exports;
    void* m_module = nullptr;
};
