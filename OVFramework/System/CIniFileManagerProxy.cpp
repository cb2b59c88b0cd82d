/*
 * Loads the settings library at run time, looks its functions up by name and forwards the
 * operations to them, with arguments turned into UTF-8 and returned text back into UTF-16. The
 * module handle and the function table change together: a load fills both or leaves both empty, so
 * a non-null handle is the one test needed before calling through the table. Texts pass through
 * CallWithUTF8, and the string getters run ReadString inside it, which retries with a larger
 * buffer. Load must come first, then OpenIniFile for the handle that the other operations take.
 */
#include "OVFramework/System/CIniFileManagerProxy.h"

#include "Platform/Shell/ProgramPath.h"

#include "OVFramework/Utilities/Storage/ConvertUTF.h"

#include <array>
#include <tuple>

#include <dlfcn.h>

using OV::E_FAIL;
using OV::E_INVALIDARG;
using OV::OVRESULT;
using OV::S_FALSE;
using OV::S_OK;
using OV::WString;

namespace {

constexpr int32_t kFirstBufferBytes = 1024;

template <class Function>
bool Bind(void* module, const char* name, Function& slot) {
    // dlsym knows nothing of types: the cast takes whatever signature the slot declares, so each
    // name in Load must be paired with its own slot.
    slot = reinterpret_cast<Function>(dlsym(module, name));
    return slot != nullptr;
}

// The UTF-8 form of the text; false when it is not well-formed UTF-16 (a lone surrogate, say).
bool ToUTF8(const WString& text, std::string& utf8) {
    // One UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair takes four for its two
    // units, so this is enough for any text: 5 units reserve 15 bytes.
    utf8.assign(static_cast<size_t>(text.GetLength()) * 3, '\0');
    const char16_t* source = text.GetBuffer();
    char* target = utf8.data();
    if (OV::ConvertUTF16ToUTF8Range(&source, source + text.GetLength(), &target, target + utf8.size(),
                                    OV::strictConversion) != OV::conversionOK)
        return false;
    utf8.resize(static_cast<size_t>(target - utf8.data()));
    return true;
}

// Calls with the UTF-8 forms of the texts; E_INVALIDARG, without calling, when one is not well-formed UTF-16.
template <class Call, class... Texts>
OVRESULT CallWithUTF8(Call call, const Texts&... texts) {
    std::array<std::string, sizeof...(Texts)> converted;
    size_t index = 0;
    // The fold runs left to right and stops at the first failure, so index++ gives each text its
    // own slot in argument order.
    if (!(ToUTF8(texts, converted[index++]) && ...))
        return E_INVALIDARG;
    // The pointers are good only during the call, since the converted strings are local to this
    // function.
    return std::apply([&call](const auto&... utf8) { return call(utf8.c_str()...); }, converted);
}

// The text up to its terminator, which is put in the last byte should the library have left none; E_FAIL,
// leaving out alone, when it is not well-formed UTF-8.
OVRESULT AssignUTF8(WString& out, char* text, int32_t capacity) {
    // The capacity must be at least 1; ReadString passes 1024 or a needed size it has checked to
    // be above 0.
    text[capacity - 1] = 0;
    WString converted;
    if (OV::Failed(OV::ConvertUTF8ToUTF16(converted, text, -1)))
        return E_FAIL;
    out = converted;
    return S_OK;
}

} // namespace

CIniFileManagerProxy::~CIniFileManagerProxy() {
    if (m_module)
        Unload();
}

// The slash is added only where it is missing: "/opt/app" and "/opt/app/" both give
// "/opt/app/libIniFileManager.so". When no folder is known the result is empty, and Load fails on
// it, because dlopen would search the loader's path for a bare file name.
std::string CIniFileManagerProxy::LibraryPath(const std::string& folder) {
    const std::string base = folder.empty() ? Platform::Shell::ProgramFolder() : folder;
    if (base.empty())
        return {};
    return base.back() == '/' ? base + kLibraryName : base + "/" + kLibraryName;
}

OVRESULT CIniFileManagerProxy::Load(const WString& folder) {
    // The folder is not looked at in this case, so moving to another library takes an Unload
    // first.
    if (m_module)
        return S_FALSE;
    std::string folderUTF8;
    if (!ToUTF8(folder, folderUTF8))
        return E_INVALIDARG;
    const std::string path = LibraryPath(folderUTF8);
    if (path.empty())
        return E_FAIL;
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the library's names from resolving references in libraries loaded later.
    m_module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module)
        return E_FAIL;
    // The chain stops at the first missing name and leaves the later slots null; the Unload below
    // also clears those already filled.
    const bool bound = Bind(m_module, "OpenIniFile", m_exports.openIniFile) &&
                       Bind(m_module, "WriteIniFile", m_exports.writeIniFile) &&
                       Bind(m_module, "CloseIniFile", m_exports.closeIniFile) &&
                       Bind(m_module, "DoesNodeExist", m_exports.doesNodeExist) &&
                       Bind(m_module, "GetIniValueInt", m_exports.getIniValueInt) &&
                       Bind(m_module, "SetIniValueInt", m_exports.setIniValueInt) &&
                       Bind(m_module, "GetIniValueStr", m_exports.getIniValueStr) &&
                       Bind(m_module, "SetIniValueStr", m_exports.setIniValueStr) &&
                       Bind(m_module, "GetKeyCount", m_exports.getKeyCount) &&
                       Bind(m_module, "GetKeyNameAt", m_exports.getKeyNameAt) &&
                       Bind(m_module, "GetArrayCount", m_exports.getArrayCount) &&
                       Bind(m_module, "SetArrayCount", m_exports.setArrayCount) &&
                       Bind(m_module, "GetArrayItemAt", m_exports.getArrayItemAt) &&
                       Bind(m_module, "SetArrayItemAt", m_exports.setArrayItemAt) &&
                       Bind(m_module, "RemoveArrayItemAt", m_exports.removeArrayItemAt);
    if (bound)
        return S_OK;
    // A library without all its functions is no library: nothing may be called through a null pointer later.
    Unload();
    return E_FAIL;
}

OVRESULT CIniFileManagerProxy::Unload() {
    if (!m_module)
        return S_FALSE;
    const int closed = dlclose(m_module);
    // The table is cleared even when dlclose reports an error, so the proxy then counts as
    // unloaded and Load may be tried again.
    Forget();
    return closed == 0 ? S_OK : E_FAIL;
}

void CIniFileManagerProxy::Forget() {
    m_exports = {};
    m_module = nullptr;
}

OVRESULT CIniFileManagerProxy::OpenIniFile(const WString& path, const WString& version,
                                           const WString& product, int32_t& handle) {
    // Set before any check, so that a failure ahead of the library call leaves 0 and not an old
    // handle.
    handle = 0;
    if (!m_module)
        return E_FAIL;
    return CallWithUTF8(
        [this, &handle](const char* path8, const char* version8, const char* product8) {
            return m_exports.openIniFile(path8, version8, product8, &handle);
        },
        path, version, product);
}

OVRESULT CIniFileManagerProxy::WriteIniFile(int32_t handle) {
    return m_module ? m_exports.writeIniFile(handle) : E_FAIL;
}

bool CIniFileManagerProxy::DoesNodeExist(int32_t handle, const WString& key) {
    if (!m_module)
        return false;
    // The answer travels as 1 or 0 in place of a result code; comparing with 1 makes a key that
    // cannot be converted count as not existing.
    return CallWithUTF8(
               [this, handle](const char* key8) { return m_exports.doesNodeExist(handle, key8) ? 1 : 0; },
               key) == 1;
}

OVRESULT CIniFileManagerProxy::CloseIniFile(int32_t handle, int32_t flag) {
    return m_module ? m_exports.closeIniFile(handle, flag) : E_FAIL;
}

OVRESULT CIniFileManagerProxy::GetIniValueInt(int32_t handle, const WString& key, int32_t defaultValue,
                                              int32_t& value) {
    // The caller gets the default even when the library is not loaded or the key cannot be
    // converted.
    value = defaultValue;
    if (!m_module)
        return E_FAIL;
    return CallWithUTF8(
        [&](const char* key8) { return m_exports.getIniValueInt(handle, key8, defaultValue, &value); }, key);
}

OVRESULT CIniFileManagerProxy::SetIniValueInt(int32_t handle, const WString& key, int32_t value) {
    if (!m_module)
        return E_FAIL;
    return CallWithUTF8([&](const char* key8) { return m_exports.setIniValueInt(handle, key8, value); }, key);
}

OVRESULT CIniFileManagerProxy::GetIniValueStr(int32_t handle, const WString& key, const WString& defaultValue,
                                              WString& value) {
    // The default may be the output itself.
    const WString fallback = defaultValue;
    // The default stands when the library is not loaded, when a text cannot be converted, or when
    // the first library call fails for a reason other than a small buffer.
    value = fallback;
    if (!m_module)
        return E_FAIL;
    // The default is converted along with the key, so a lone surrogate in it fails the read even
    // if the key has a value.
    return CallWithUTF8(
        [&](const char* key8, const char* default8) {
            return ReadString(
                [&](char* buffer, int32_t size, int32_t* needed) {
                    return m_exports.getIniValueStr(handle, key8, default8, buffer, size, needed);
                },
                value);
        },
        key, fallback);
}

OVRESULT CIniFileManagerProxy::SetIniValueStr(int32_t handle, const WString& key, const WString& value) {
    if (!m_module)
        return E_FAIL;
    return CallWithUTF8(
        [&](const char* key8, const char* value8) { return m_exports.setIniValueStr(handle, key8, value8); },
        key, value);
}

OVRESULT CIniFileManagerProxy::GetKeyCount(int32_t handle, const WString& key, int32_t& count) {
    count = 0;
    if (!m_module)
        return E_FAIL;
    return CallWithUTF8([&](const char* key8) { return m_exports.getKeyCount(handle, key8, &count); }, key);
}

OVRESULT CIniFileManagerProxy::GetKeyNameAt(int32_t handle, const WString& key, int32_t index,
                                            WString& name) {
    // The slot is null while nothing is loaded; passing it is harmless because ReadIndexedString
    // tests the module before calling it.
    return ReadIndexedString(m_exports.getKeyNameAt, handle, key, index, name);
}

OVRESULT CIniFileManagerProxy::GetArrayCount(int32_t handle, const WString& key, int32_t& count) {
    count = 0;
    if (!m_module)
        return E_FAIL;
    return CallWithUTF8([&](const char* key8) { return m_exports.getArrayCount(handle, key8, &count); }, key);
}

OVRESULT CIniFileManagerProxy::SetArrayCount(int32_t handle, const WString& key, int32_t count) {
    if (!m_module)
        return E_FAIL;
    return CallWithUTF8([&](const char* key8) { return m_exports.setArrayCount(handle, key8, count); }, key);
}

OVRESULT CIniFileManagerProxy::GetArrayItemAt(int32_t handle, const WString& key, int32_t index,
                                              WString& value) {
    return ReadIndexedString(m_exports.getArrayItemAt, handle, key, index, value);
}

OVRESULT CIniFileManagerProxy::SetArrayItemAt(int32_t handle, const WString& key, int32_t index,
                                              const WString& value) {
    if (!m_module)
        return E_FAIL;
    return CallWithUTF8(
        [&](const char* key8, const char* value8) {
            return m_exports.setArrayItemAt(handle, key8, index, value8);
        },
        key, value);
}

OVRESULT CIniFileManagerProxy::RemoveArrayItemAt(int32_t handle, const WString& key, int32_t index) {
    if (!m_module)
        return E_FAIL;
    return CallWithUTF8([&](const char* key8) { return m_exports.removeArrayItemAt(handle, key8, index); },
                        key);
}

template <class Export>
OVRESULT CIniFileManagerProxy::ReadIndexedString(Export function, int32_t handle, const WString& key,
                                                 int32_t index, WString& out) {
    // The key must be a different object from the output, or it would be emptied here before it is
    // converted.
    out.Empty();
    if (!m_module)
        return E_FAIL;
    return CallWithUTF8(
        [&](const char* key8) {
            return ReadString(
                [&](char* buffer, int32_t size, int32_t* needed) {
                    return function(handle, key8, index, buffer, size, needed);
                },
                out);
        },
        key);
}

// A text of up to 1023 bytes fits the first buffer with its terminator and takes one call. For
// 2000 bytes the library answers kBufferTooSmall with 2001 needed, and the second call gets a
// buffer of exactly that size.
template <class Getter>
OVRESULT CIniFileManagerProxy::ReadString(Getter getter, WString& out) {
    char first[kFirstBufferBytes] = {};
    int32_t needed = 0;
    const int32_t result = getter(first, kFirstBufferBytes, &needed);
    if (result == 0)
        return AssignUTF8(out, first, kFirstBufferBytes);
    // The needed size is trusted only within the library's own limit.
    if (result != IniFileManagerResult::kBufferTooSmall || needed <= 0 || needed > kIniMaxValueBytes + 1)
        return result;
    std::string buffer(static_cast<size_t>(needed), '\0');
    int32_t neededAgain = 0;
    const int32_t second = getter(buffer.data(), needed, &neededAgain);
    const OVRESULT converted = AssignUTF8(out, buffer.data(), needed);
    // Malformed UTF-8 outranks the library's own answer: the caller sees E_FAIL even when the
    // second call returned 0.
    return OV::Failed(converted) ? converted : second;
}
