#pragma once

// The settings library's exports, loaded at run time by name. Every string is UTF-8, zero-terminated.
//
// Results: 0 done; 1 the key is absent (the caller keeps its default); -1 bad handle, key, index, value or
// count, a change that would outgrow the file's limit, or a text whose size does not fit an int32; -2 the
// buffer is too small (the needed size, terminator included, is stored and the buffer is untouched); -3 the
// file cannot be read or written, or memory ran out (nothing changed); -4 the text is not a decimal int32
// (the default is kept). OpenIniFile answers 2 when it found the file unreadable or above the file's limit
// and set it aside (the handle is valid and empty); a path that is not a regular file answers -3 at once.
//
// A key is a "/" path of names: the last one names the value, the rest its section. A name does not begin
// with ";" or "#", which start comments in the file. An array is the values "0" to "n-1" of the section that
// its key names.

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
// The longest name in bytes; with its terminator it fills 1 KiB.
inline constexpr int32_t kIniMaxNameBytes = 1024 - 1;
// The most items of an array: 1 Mi empty items still fit the file's limit.
inline constexpr int32_t kIniMaxArrayCount = 1024 * 1024;
// The largest settings file in bytes; a larger one is set aside unread, and a change that would make the file
// larger is refused.
inline constexpr int64_t kIniMaxFileBytes = 8 * 1024 * 1024;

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
