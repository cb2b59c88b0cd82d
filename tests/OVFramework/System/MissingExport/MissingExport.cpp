// A settings library that lacks RemoveArrayItemAt; the rest answer success.
#include "IniFileManager/IniFileManager.h"

extern "C" {

// Nothing is opened and the three names are ignored; the fixed handle 1 only lets the caller carry
// on.
int32_t OpenIniFile(const char*, const char*, const char*, int32_t* handle) {
    *handle = 1;
    return 0;
}
int32_t WriteIniFile(int32_t) {
    return 0;
}
int32_t CloseIniFile(int32_t, int32_t) {
    return 0;
}
// The answer is a bool, so success is true here and not the 0 of the other functions.
bool DoesNodeExist(int32_t, const char*) {
    return true;
}
int32_t GetIniValueInt(int32_t, const char*, int32_t, int32_t* value) {
    *value = 1;
    return 0;
}
int32_t SetIniValueInt(int32_t, const char*, int32_t) {
    return 0;
}
// Reports success without writing the buffer or the needed size, so both keep what the caller put
// there. The other string getters and the two counts do the same.
int32_t GetIniValueStr(int32_t, const char*, const char*, char*, int32_t, int32_t*) {
    return 0;
}
int32_t SetIniValueStr(int32_t, const char*, const char*) {
    return 0;
}
int32_t GetKeyCount(int32_t, const char*, int32_t*) {
    return 0;
}
int32_t GetKeyNameAt(int32_t, const char*, int32_t, char*, int32_t, int32_t*) {
    return 0;
}
int32_t GetArrayCount(int32_t, const char*, int32_t*) {
    return 0;
}
int32_t SetArrayCount(int32_t, const char*, int32_t) {
    return 0;
}
int32_t GetArrayItemAt(int32_t, const char*, int32_t, char*, int32_t, int32_t*) {
    return 0;
}
int32_t SetArrayItemAt(int32_t, const char*, int32_t, const char*) {
    return 0;
}

} // extern "C"
