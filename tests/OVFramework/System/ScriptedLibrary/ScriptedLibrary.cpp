// A settings library whose string getters answer as their key says:
//   "needed=<n>"  -2 with needed size n on every call;
//   "fill=<n>"    -2 with needed size n, then n bytes of "x" without a terminator;
//   "illformed"   0 with bytes that are not UTF-8.
// CallCount tells how often the library was called.
#include "IniFileManager/IniFileManager.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// Counts from the loading of the library and is never reset, so a test should compare the count
// before and after a step.
int32_t g_calls = 0;

// Shared by the three string getters. The key selects the behaviour, and a key that is no script
// is answered as absent. The call is counted before the key is read, so failed calls count too.
int32_t ScriptedString(const char* key, char* buffer, int32_t bufferSize, int32_t* needed) {
    ++g_calls;
    const std::string_view script(key);
    // The buffer size is not looked at, so a caller that grows its buffer and tries again gets the
    // same answer each time.
    if (script.starts_with("needed=")) {
        *needed = static_cast<int32_t>(std::strtol(key + 7, nullptr, 10));
        return IniFileManagerResult::kBufferTooSmall;
    }
    if (script.starts_with("fill=")) {
        *needed = static_cast<int32_t>(std::strtol(key + 5, nullptr, 10));
        // "fill=40" with a 16-byte buffer reports 40 as needed; a second call with 40 bytes
        // succeeds and fills the buffer to its last byte, leaving no room for a terminator.
        if (bufferSize < *needed)
            return IniFileManagerResult::kBufferTooSmall;
        std::memset(buffer, 'x', static_cast<size_t>(*needed));
        return IniFileManagerResult::kDone;
    }
    if (script == "illformed") {
        // The six bytes are "ok ", the two bad bytes and the terminator. 0xC3 opens a two-byte
        // UTF-8 sequence, but 0x28 cannot continue one. The size is not checked, so the buffer
        // must hold at least six bytes.
        std::memcpy(buffer, "ok \xC3\x28", 6);
        return IniFileManagerResult::kDone;
    }
    return IniFileManagerResult::kAbsent;
}

// The plain answer of the functions that take no script: count the call and report success.
int32_t Called() {
    ++g_calls;
    return IniFileManagerResult::kDone;
}

} // namespace

extern "C" {

// Does not count itself, so asking leaves the number unchanged.
int32_t CallCount() {
    return g_calls;
}

int32_t OpenIniFile(const char*, const char*, const char*, int32_t* handle) {
    *handle = 1;
    return Called();
}
int32_t WriteIniFile(int32_t) {
    return Called();
}
int32_t CloseIniFile(int32_t, int32_t) {
    return Called();
}
bool DoesNodeExist(int32_t, const char*) {
    // The result code 0 means success, so the comparison turns it into true.
    return Called() == 0;
}
int32_t GetIniValueInt(int32_t, const char*, int32_t, int32_t*) {
    return Called();
}
int32_t SetIniValueInt(int32_t, const char*, int32_t) {
    return Called();
}
int32_t GetIniValueStr(int32_t, const char* key, const char*, char* buffer, int32_t bufferSize,
                       int32_t* needed) {
    return ScriptedString(key, buffer, bufferSize, needed);
}
int32_t SetIniValueStr(int32_t, const char*, const char*) {
    return Called();
}
int32_t GetKeyCount(int32_t, const char*, int32_t*) {
    return Called();
}
int32_t GetKeyNameAt(int32_t, const char* key, int32_t, char* buffer, int32_t bufferSize, int32_t* needed) {
    return ScriptedString(key, buffer, bufferSize, needed);
}
int32_t GetArrayCount(int32_t, const char*, int32_t*) {
    return Called();
}
int32_t SetArrayCount(int32_t, const char*, int32_t) {
    return Called();
}
int32_t GetArrayItemAt(int32_t, const char* key, int32_t, char* buffer, int32_t bufferSize, int32_t* needed) {
    return ScriptedString(key, buffer, bufferSize, needed);
}
int32_t SetArrayItemAt(int32_t, const char*, int32_t, const char*) {
    return Called();
}
int32_t RemoveArrayItemAt(int32_t, const char*, int32_t) {
    return Called();
}

} // extern "C"
