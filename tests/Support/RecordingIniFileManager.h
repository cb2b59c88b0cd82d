/*
 * Stands in for the settings store in tests, holding its state in public members that a test can
 * preset before the code runs and inspect afterwards. Only opens and integer values have real
 * behaviour; loading, writing and closing just report success, and nothing reaches a disk.
 */
#pragma once

#include "OVFramework/System/IIniFileManager.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// A settings manager that records every file opened and keeps integer values in memory. Opens fail while
// failOpens is above 0 (counting down). Calls on other kinds of value answer E_NOTIMPL.
class RecordingIniFileManager final : public OV::IIniFileManager {
public:
    // The arguments of one OpenIniFile call, copied so that an entry outlives the caller's
    // strings. Failed attempts get an entry too.
    struct Open {
        std::u16string path;
        std::u16string version;
        std::u16string product;
    };

    OV::OVRESULT Load(const OV::WString&) override { return OV::S_OK; }
    OV::OVRESULT Unload() override { return OV::S_OK; }
    OV::OVRESULT OpenIniFile(const OV::WString& path, const OV::WString& version, const OV::WString& product,
                             int32_t& handle) override;
    OV::OVRESULT WriteIniFile(int32_t) override { return OV::S_OK; }
    // Looks among the integer values only, whether they came from SetIniValueInt or were put into
    // the map by the test.
    bool DoesNodeExist(int32_t handle, const OV::WString& key) override;
    // Closing keeps the handle's values, so they can still be read afterwards.
    OV::OVRESULT CloseIniFile(int32_t, int32_t) override { return OV::S_OK; }
    OV::OVRESULT GetIniValueInt(int32_t handle, const OV::WString& key, int32_t defaultValue,
                                int32_t& value) override;
    OV::OVRESULT SetIniValueInt(int32_t handle, const OV::WString& key, int32_t value) override;
    // The output argument is left as it was, so a caller has to look at the result first.
    OV::OVRESULT GetIniValueStr(int32_t, const OV::WString&, const OV::WString&, OV::WString&) override {
        return OV::E_NOTIMPL;
    }
    OV::OVRESULT SetIniValueStr(int32_t, const OV::WString&, const OV::WString&) override {
        return OV::E_NOTIMPL;
    }
    OV::OVRESULT GetKeyCount(int32_t, const OV::WString&, int32_t&) override { return OV::E_NOTIMPL; }
    OV::OVRESULT GetKeyNameAt(int32_t, const OV::WString&, int32_t, OV::WString&) override {
        return OV::E_NOTIMPL;
    }
    OV::OVRESULT GetArrayCount(int32_t, const OV::WString&, int32_t&) override { return OV::E_NOTIMPL; }
    OV::OVRESULT SetArrayCount(int32_t, const OV::WString&, int32_t) override { return OV::E_NOTIMPL; }
    OV::OVRESULT GetArrayItemAt(int32_t, const OV::WString&, int32_t, OV::WString&) override {
        return OV::E_NOTIMPL;
    }
    OV::OVRESULT SetArrayItemAt(int32_t, const OV::WString&, int32_t, const OV::WString&) override {
        return OV::E_NOTIMPL;
    }
    OV::OVRESULT RemoveArrayItemAt(int32_t, const OV::WString&, int32_t) override { return OV::E_NOTIMPL; }

    std::vector<Open> opens;
    // With 2, the first two opens fail, the third succeeds with handle 3, and opens holds all
    // three.
    int failOpens = 0;
    // (handle, key) -> value; a handle is the number of its open, 1 for the first.
    std::map<std::pair<int32_t, std::u16string>, int32_t> integers;
};

} // namespace TestSupport
