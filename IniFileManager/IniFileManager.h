#pragma once

// The settings library's exports, loaded at run time by name. Every string is UTF-8, zero-terminated.
//
// Results: 0 done; 1 the key is absent (the caller keeps its default); -1 bad handle, key, index or value;
// -2 the buffer is too small (the needed size, terminator included, is stored and the buffer is untouched);
// -3 the file cannot be read or written; -4 the text is not a decimal int32 (the default is kept).
// OpenIniFile answers 2 when it found the file unreadable and set it aside (the handle is valid and empty).
//
// A key is a "/" path of names: the last one names the value, the rest its section. An array is the values
// "0" to "n-1" of the section that its key names.

#include <cstdint>

namespace IniFileManagerResult {
inline constexpr int32_t kDone = 0;
inline constexpr int32_t kAbsent = 1;
inline constexpr int32_t kSetAside = 2;
inline constexpr int32_t kBadArgument = -1;
inline constexpr int32_t kBufferTooSmall = -2;
inline constexpr int32_t kFileError = -3;
inline constexpr int32_t kNotANumber = -4;
} // namespace IniFileManagerResult

// The longest value in bytes; with its terminator it fills 1 MiB.
inline constexpr int32_t kIniMaxValueBytes = 1024 * 1024 - 1;

extern "C" {

int32_t OpenIniFile(const char* path, const char* version, const char* product, int32_t* handle);
int32_t WriteIniFile(int32_t handle);
// A non-zero flag writes the file before the handle ends.
int32_t CloseIniFile(int32_t handle, int32_t flag);
bool DoesNodeExist(int32_t handle, const char* key);
int32_t GetIniValueInt(int32_t handle, const char* key, int32_t defaultValue, int32_t* value);
int32_t SetIniValueInt(int32_t handle, const char* key, int32_t value);
int32_t GetIniValueStr(int32_t handle, const char* key, const char* defaultValue, char* buffer,
                       int32_t bufferSize, int32_t* neededSize);
int32_t SetIniValueStr(int32_t handle, const char* key, const char* value);
int32_t GetKeyCount(int32_t handle, const char* key, int32_t* count);
int32_t GetKeyNameAt(int32_t handle, const char* key, int32_t index, char* buffer, int32_t bufferSize,
                     int32_t* neededSize);
int32_t GetArrayCount(int32_t handle, const char* key, int32_t* count);
int32_t SetArrayCount(int32_t handle, const char* key, int32_t count);
int32_t GetArrayItemAt(int32_t handle, const char* key, int32_t index, char* buffer, int32_t bufferSize,
                       int32_t* neededSize);
int32_t SetArrayItemAt(int32_t handle, const char* key, int32_t index, const char* value);
int32_t RemoveArrayItemAt(int32_t handle, const char* key, int32_t index);

} // extern "C"
