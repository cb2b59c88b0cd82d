/*
 * Keeps settings in memory: each open is noted in a list whose length becomes the handle, and
 * integers live in one map under handle and key. A value written through one handle is not seen
 * through another, even for the same path.
 */
#include "tests/Support/RecordingIniFileManager.h"

namespace TestSupport {

OV::OVRESULT RecordingIniFileManager::OpenIniFile(const OV::WString& path, const OV::WString& version,
                                                  const OV::WString& product, int32_t& handle) {
    opens.push_back({path.GetBuffer(), version.GetBuffer(), product.GetBuffer()});
    if (failOpens > 0) {
        --failOpens;
        return OV::E_FAIL;
    }
    // The list also holds failed opens, so after one failure the next open gets handle 2.
    handle = static_cast<int32_t>(opens.size());
    return OV::S_OK;
}

bool RecordingIniFileManager::DoesNodeExist(int32_t handle, const OV::WString& key) {
    return integers.contains({handle, key.GetBuffer()});
}

OV::OVRESULT RecordingIniFileManager::GetIniValueInt(int32_t handle, const OV::WString& key,
                                                     int32_t defaultValue, int32_t& value) {
    const auto found = integers.find({handle, key.GetBuffer()});
    // A missing key yields the default without storing it.
    value = found == integers.end() ? defaultValue : found->second;
    return OV::S_OK;
}

OV::OVRESULT RecordingIniFileManager::SetIniValueInt(int32_t handle, const OV::WString& key, int32_t value) {
    integers[{handle, key.GetBuffer()}] = value;
    return OV::S_OK;
}

} // namespace TestSupport
