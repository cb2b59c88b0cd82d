#include "IniFileManager/IniFileManager.h"

#include "IniFileManager/Settings.h"
#include "IniFileManager/SettingsFile.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

using namespace IniFileManagerResult;
using IniFileManager::KeyPath;
using IniFileManager::Settings;

namespace {

struct OpenFile {
    std::string path;
    std::string version;
    std::string product;
    // What this handle knows of the file; every change is written through before it is kept here.
    Settings view;
};

// Every export runs under one lock, so that callers on several threads cannot tear a handle's view.
struct Registry {
    std::mutex mutex;
    std::map<int32_t, OpenFile> files;
    int32_t nextHandle = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

OpenFile* FindFile(Registry& registry, int32_t handle) {
    const auto found = registry.files.find(handle);
    return found == registry.files.end() ? nullptr : &found->second;
}

std::optional<KeyPath> ParseKeyArgument(const char* key) {
    return key ? IniFileManager::ParseKey(key) : std::nullopt;
}

// A key that names a value: at least one name.
std::optional<KeyPath> ParseValueKey(const char* key) {
    std::optional<KeyPath> path = ParseKeyArgument(key);
    return path && !path->empty() ? path : std::nullopt;
}

int32_t Write(OpenFile& file, const Settings& settings) {
    switch (IniFileManager::ReplaceFileDurably(file.path, settings.Format(file.version, file.product))) {
    case IniFileManager::WriteOutcome::Written:
        file.view = settings;
        return kDone;
    case IniFileManager::WriteOutcome::NotFlushed:
        file.view = settings;
        return kFileError;
    case IniFileManager::WriteOutcome::Failed:
        break;
    }
    return kFileError;
}

// Applies a change at the key to a copy of the handle's view and writes that copy; the view takes it only
// once the file holds it. The change answers false for an argument it refuses.
template <class Change>
int32_t ChangeFile(int32_t handle, const std::optional<KeyPath>& key, Change change) {
    if (!key)
        return kBadArgument;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    OpenFile* file = FindFile(registry, handle);
    if (!file)
        return kBadArgument;
    Settings changed = file->view;
    if (!change(changed, *key))
        return kBadArgument;
    return Write(*file, changed);
}

template <class Query>
int32_t QueryFile(int32_t handle, const std::optional<KeyPath>& key, Query query) {
    if (!key)
        return kBadArgument;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const OpenFile* file = FindFile(registry, handle);
    return file ? query(file->view, *key) : kBadArgument;
}

int32_t CopyOut(const std::string& text, char* buffer, int32_t bufferSize, int32_t* neededSize) {
    const auto needed = static_cast<int32_t>(text.size() + 1);
    if (neededSize)
        *neededSize = needed;
    if (!buffer || bufferSize < needed)
        return neededSize ? kBufferTooSmall : kBadArgument;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kDone;
}

bool IsValidText(const char* text) {
    return text && IniFileManager::IsValidValue(text);
}

} // namespace

extern "C" {

int32_t OpenIniFile(const char* path, const char* version, const char* product, int32_t* handle) {
    if (!handle)
        return kBadArgument;
    *handle = 0;
    if (!IsValidText(path) || path[0] == 0 || !IsValidText(version) || !IsValidText(product))
        return kBadArgument;
    std::string text;
    std::optional<Settings> settings;
    int32_t result = kDone;
    switch (IniFileManager::ReadWholeFile(path, text)) {
    case IniFileManager::ReadOutcome::Failed:
        return kFileError;
    case IniFileManager::ReadOutcome::Missing:
        settings.emplace();
        break;
    case IniFileManager::ReadOutcome::Read:
        settings = Settings::Parse(text);
        if (!settings) {
            const std::string aside = IniFileManager::SetAsideUnreadable(path);
            if (aside.empty()) {
                std::fprintf(stderr, "IniFileManager: the settings file \"%s\" cannot be read or set aside\n",
                             path);
                return kFileError;
            }
            std::fprintf(stderr,
                         "IniFileManager: the settings file \"%s\" cannot be read; it is kept as \"%s\"\n",
                         path, aside.c_str());
            settings.emplace();
            result = kSetAside;
        }
        break;
    }
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (registry.nextHandle == INT32_MAX)
        return kBadArgument;
    *handle = registry.nextHandle++;
    registry.files.emplace(*handle, OpenFile{path, version, product, std::move(*settings)});
    return result;
}

int32_t WriteIniFile(int32_t handle) {
    return ChangeFile(handle, KeyPath(), [](Settings&, const KeyPath&) { return true; });
}

int32_t CloseIniFile(int32_t handle, int32_t flag) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    OpenFile* file = FindFile(registry, handle);
    if (!file)
        return kBadArgument;
    const int32_t result = flag != 0 ? Write(*file, file->view) : kDone;
    registry.files.erase(handle);
    return result;
}

bool DoesNodeExist(int32_t handle, const char* key) {
    return QueryFile(handle, ParseKeyArgument(key), [](const Settings& view, const KeyPath& node) {
               return view.NodeExists(node) ? 1 : 0;
           }) == 1;
}

int32_t GetIniValueInt(int32_t handle, const char* key, int32_t defaultValue, int32_t* value) {
    if (!value)
        return kBadArgument;
    *value = defaultValue;
    return QueryFile(handle, ParseValueKey(key), [value](const Settings& view, const KeyPath& path) {
        const std::string* text = view.Find(path);
        if (!text)
            return kAbsent;
        const std::optional<int32_t> number = IniFileManager::ParseInt32(*text);
        if (!number)
            return kNotANumber;
        *value = *number;
        return kDone;
    });
}

int32_t SetIniValueInt(int32_t handle, const char* key, int32_t value) {
    return ChangeFile(handle, ParseValueKey(key), [value](Settings& settings, const KeyPath& path) {
        settings.Set(path, std::to_string(value));
        return true;
    });
}

int32_t GetIniValueStr(int32_t handle, const char* key, const char* defaultValue, char* buffer,
                       int32_t bufferSize, int32_t* neededSize) {
    return QueryFile(handle, ParseValueKey(key), [&](const Settings& view, const KeyPath& path) {
        if (const std::string* text = view.Find(path))
            return CopyOut(*text, buffer, bufferSize, neededSize);
        const int32_t copied = CopyOut(defaultValue ? defaultValue : "", buffer, bufferSize, neededSize);
        return copied == kDone ? kAbsent : copied;
    });
}

int32_t SetIniValueStr(int32_t handle, const char* key, const char* value) {
    if (!IsValidText(value))
        return kBadArgument;
    return ChangeFile(handle, ParseValueKey(key), [value](Settings& settings, const KeyPath& path) {
        settings.Set(path, value);
        return true;
    });
}

int32_t GetKeyCount(int32_t handle, const char* key, int32_t* count) {
    if (!count)
        return kBadArgument;
    *count = 0;
    return QueryFile(handle, ParseKeyArgument(key), [count](const Settings& view, const KeyPath& node) {
        if (!view.NodeExists(node))
            return kAbsent;
        *count = static_cast<int32_t>(view.KeysBelow(node).size());
        return kDone;
    });
}

int32_t GetKeyNameAt(int32_t handle, const char* key, int32_t index, char* buffer, int32_t bufferSize,
                     int32_t* neededSize) {
    return QueryFile(handle, ParseKeyArgument(key), [&](const Settings& view, const KeyPath& node) {
        const std::vector<std::string> keys = view.KeysBelow(node);
        if (index < 0 || static_cast<size_t>(index) >= keys.size())
            return kBadArgument;
        return CopyOut(keys[static_cast<size_t>(index)], buffer, bufferSize, neededSize);
    });
}

int32_t GetArrayCount(int32_t handle, const char* key, int32_t* count) {
    if (!count)
        return kBadArgument;
    *count = 0;
    return QueryFile(handle, ParseKeyArgument(key), [count](const Settings& view, const KeyPath& array) {
        *count = view.ArrayCount(array);
        return view.NodeExists(array) ? kDone : kAbsent;
    });
}

int32_t SetArrayCount(int32_t handle, const char* key, int32_t count) {
    return ChangeFile(handle, ParseKeyArgument(key), [count](Settings& settings, const KeyPath& array) {
        if (count < 0)
            return false;
        settings.SetArrayCount(array, count);
        return true;
    });
}

int32_t GetArrayItemAt(int32_t handle, const char* key, int32_t index, char* buffer, int32_t bufferSize,
                       int32_t* neededSize) {
    return QueryFile(handle, ParseKeyArgument(key), [&](const Settings& view, const KeyPath& array) {
        if (index < 0 || index >= view.ArrayCount(array))
            return kBadArgument;
        KeyPath item = array;
        item.push_back(std::to_string(index));
        return CopyOut(*view.Find(item), buffer, bufferSize, neededSize);
    });
}

int32_t SetArrayItemAt(int32_t handle, const char* key, int32_t index, const char* value) {
    if (!IsValidText(value))
        return kBadArgument;
    return ChangeFile(handle, ParseKeyArgument(key),
                      [index, value](Settings& settings, const KeyPath& array) {
                          return settings.SetArrayItem(array, index, value);
                      });
}

int32_t RemoveArrayItemAt(int32_t handle, const char* key, int32_t index) {
    return ChangeFile(handle, ParseKeyArgument(key), [index](Settings& settings, const KeyPath& array) {
        return settings.RemoveArrayItem(array, index);
    });
}

} // extern "C"
