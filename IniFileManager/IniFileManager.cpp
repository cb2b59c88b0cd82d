/*
 * Serves settings files to C callers through integer handles, each tied in one process-wide
 * registry to a path, two header texts and a parsed view. Opening a file reads and parses it once;
 * queries then answer from the view alone, so later edits by others go unseen and the next write
 * replaces them. A change is made on a copy of the view, the whole file is rewritten from that
 * copy, and then the copy becomes the view. A handle must come from OpenIniFile and stays usable
 * until CloseIniFile erases it.
 */
#include "IniFileManager/IniFileManager.h"

#include "IniFileManager/Settings.h"
#include "IniFileManager/SettingsFile.h"
#include "Platform/Shell/DurableFile.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <type_traits>

using namespace IniFileManagerResult;
using IniFileManager::KeyPath;
using IniFileManager::Settings;

namespace {

// One open handle. The version and product go into the header of every write and are kept here
// because Parse skips those header lines as comments and does not give them back.
struct OpenFile {
    std::string path;
    std::string version;
    std::string product;
    // What this handle knows of the file; every change is written through before it is kept here.
    Settings view;
};

// Every export runs under one lock, so that callers on several threads cannot tear a handle's view.
struct Registry {
    // Held for a whole query or change, the disk write included. It is not recursive, so a query
    // or change body must not call another export.
    std::mutex mutex;
    // A map keeps its elements in place when others are added or erased, so a pointer to an entry
    // holds until that entry itself is erased.
    std::map<int32_t, OpenFile> files;
    // Starts at 1, which leaves 0 as the value OpenIniFile stores on failure. It only rises, so a
    // closed handle is not given out again and cannot reach another file.
    int32_t nextHandle = 1;
};

// The static is made at the first call, and the language makes that safe when several threads
// arrive together.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// The caller must hold the registry's mutex for as long as it uses the returned pointer, since a
// close on another thread would erase the entry.
OpenFile* FindFile(Registry& registry, int32_t handle) {
    const auto found = registry.files.find(handle);
    return found == registry.files.end() ? nullptr : &found->second;
}

// A null key counts as a refused one. An empty path is let through here and means the root, which
// the node and array exports accept; exports for single values use ParseValueKey instead.
std::optional<KeyPath> ParseKeyArgument(const char* key) {
    return key ? IniFileManager::ParseKey(key) : std::nullopt;
}

// A key that names a value: at least one name.
std::optional<KeyPath> ParseValueKey(const char* key) {
    std::optional<KeyPath> path = ParseKeyArgument(key);
    return path && !path->empty() ? path : std::nullopt;
}

// The library's callers are C: no exception may leave an export. What raises (memory running out) changed
// nothing, since every change is made to a copy first.
template <class Body>
auto Guarded(Body body) noexcept {
    try {
        return body();
    } catch (...) {
        // A bool body needs its own answer: kFileError is -3, which would convert to true.
        if constexpr (std::is_same_v<decltype(body()), bool>)
            return false;
        else
            return kFileError;
    }
}

// Writes the settings as the file's text; true when the file holds them afterwards, even if the result is an
// error because they may not have reached the disk.
bool Write(const OpenFile& file, const Settings& settings, int32_t& result) {
    // The complete text is built before the file is touched, so a refusal for size leaves the file
    // as it was. A text of exactly 8388608 bytes still passes; one byte more is refused.
    const std::string text = settings.Format(file.version, file.product);
    // A larger file would be set aside unread when it is next opened.
    if (text.size() > static_cast<uint64_t>(kIniMaxFileBytes)) {
        result = kBadArgument;
        return false;
    }
    using Platform::Shell::WriteOutcome;
    const WriteOutcome outcome = Platform::Shell::ReplaceFileDurably(file.path, text);
    // Result and return value answer different questions. An outcome that is neither Written nor
    // Failed gives the caller kFileError but still returns true, so ChangeFile keeps the new view
    // in step with the file.
    result = outcome == WriteOutcome::Written ? kDone : kFileError;
    return outcome != WriteOutcome::Failed;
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
    // The copy covers all the settings, so a refused change, a failed write or an exception leaves
    // the view untouched.
    Settings changed = file->view;
    if (!change(changed, *key))
        return kBadArgument;
    int32_t result = kFileError;
    // A move allocates nothing, so the view cannot fall behind the file.
    if (Write(*file, changed, result))
        file->view = std::move(changed);
    return result;
}

// Runs the query under the lock. Pointers from the view are valid only inside the query, so
// results have to be copied out to the caller's memory before it returns.
template <class Query>
int32_t QueryFile(int32_t handle, const std::optional<KeyPath>& key, Query query) {
    if (!key)
        return kBadArgument;
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const OpenFile* file = FindFile(registry, handle);
    return file ? query(file->view, *key) : kBadArgument;
}

// The needed size is counted in 64 bits: a text whose size with its terminator does not fit an int32 is
// refused, never copied.
int32_t CopyOut(std::string_view text, char* buffer, int32_t bufferSize, int32_t* neededSize) {
    // For "abc" the needed size is 4. A buffer of 3 bytes is left untouched and the call answers
    // kBufferTooSmall with 4 stored, or kBadArgument when the caller gave no place for the size.
    const uint64_t needed = static_cast<uint64_t>(text.size()) + 1;
    if (needed > static_cast<uint64_t>(INT32_MAX))
        return kBadArgument;
    // Stored on success too, and before the buffer is looked at, so a null buffer serves to ask
    // for the size.
    if (neededSize)
        *neededSize = static_cast<int32_t>(needed);
    // A negative size has to be caught before the cast, which would turn -1 into a huge number
    // that passes the comparison.
    if (!buffer || bufferSize < 0 || static_cast<uint64_t>(bufferSize) < needed)
        return neededSize ? kBufferTooSmall : kBadArgument;
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = 0;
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
    return Guarded([&] {
        // The null test on the path must come before its first character is read. Version and
        // product are checked here once because every later write puts them in the file.
        if (!IsValidText(path) || path[0] == 0 || !IsValidText(version) || !IsValidText(product))
            return kBadArgument;
        Platform::Shell::RemoveStaleTemporaries(path);
        std::string text;
        // Stays without a value both when the text does not parse and when the file is too large,
        // so both cases reach the set-aside step below.
        std::optional<Settings> settings;
        int32_t result = kDone;
        switch (IniFileManager::ReadWholeFile(path, text)) {
        case IniFileManager::ReadOutcome::Failed:
            return kFileError;
        case IniFileManager::ReadOutcome::Missing:
            // A missing file is an ordinary start with empty settings; opening does not create it,
            // the first write does.
            settings.emplace();
            break;
        case IniFileManager::ReadOutcome::Read:
            settings = Settings::Parse(text);
            break;
        case IniFileManager::ReadOutcome::TooLarge:
            break;
        }
        if (!settings) {
            // The old file must be out of the way before an empty view is accepted, or the first
            // change would overwrite its content. If that fails, no handle is given.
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
        Registry& registry = TheRegistry();
        // Taken only after the file work, so a slow open does not hold up other handles. Opening
        // the same path twice gives two handles with separate views.
        std::lock_guard lock(registry.mutex);
        // INT32_MAX is not given out, because the increment below would overflow; the last usable
        // handle is one less.
        if (registry.nextHandle == INT32_MAX)
            return kBadArgument;
        // The entry goes in before the handle is stored and the counter moves, so if this throws
        // the caller's handle is still 0.
        registry.files.emplace(registry.nextHandle, OpenFile{path, version, product, std::move(*settings)});
        *handle = registry.nextHandle++;
        return result;
    });
}

// Passes an empty key, which is valid as the root, and a change that alters nothing, so ChangeFile
// just rewrites the file from the view.
int32_t WriteIniFile(int32_t handle) {
    return Guarded(
        [&] { return ChangeFile(handle, KeyPath(), [](Settings&, const KeyPath&) { return true; }); });
}

int32_t CloseIniFile(int32_t handle, int32_t flag) {
    return Guarded([&] {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        OpenFile* file = FindFile(registry, handle);
        if (!file)
            return kBadArgument;
        // The handle ends even when the last write fails.
        int32_t result = kDone;
        // The inner guard turns an exception into kFileError here; caught only by the outer one,
        // it would skip the erase and leave the handle open.
        if (flag != 0)
            result = Guarded([&] {
                int32_t written = kFileError;
                Write(*file, file->view, written);
                return written;
            });
        registry.files.erase(handle);
        return result;
    });
}

bool DoesNodeExist(int32_t handle, const char* key) {
    return Guarded([&] {
        // The query answers 1 or 0 and the comparison with 1 maps the negative error codes, such
        // as that for a bad handle, to false.
        return QueryFile(handle, ParseKeyArgument(key), [](const Settings& view, const KeyPath& node) {
                   return view.NodeExists(node) ? 1 : 0;
               }) == 1;
    });
}

int32_t GetIniValueInt(int32_t handle, const char* key, int32_t defaultValue, int32_t* value) {
    if (!value)
        return kBadArgument;
    *value = defaultValue;
    // The default is already stored at this point, so every failure leaves it in place: a stored
    // "abc" with default 5 answers kNotANumber and 5.
    return Guarded([&] {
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
    });
}

int32_t SetIniValueInt(int32_t handle, const char* key, int32_t value) {
    return Guarded([&] {
        return ChangeFile(handle, ParseValueKey(key), [value](Settings& settings, const KeyPath& path) {
            settings.Set(path, std::to_string(value));
            return true;
        });
    });
}

int32_t GetIniValueStr(int32_t handle, const char* key, const char* defaultValue, char* buffer,
                       int32_t bufferSize, int32_t* neededSize) {
    return Guarded([&] {
        return QueryFile(handle, ParseValueKey(key), [&](const Settings& view, const KeyPath& path) {
            if (const std::string* text = view.Find(path))
                return CopyOut(*text, buffer, bufferSize, neededSize);
            // The default is delivered under the same size rules as a stored value. Only a
            // complete copy becomes kAbsent; kBufferTooSmall passes through so that the caller can
            // retry. A bad handle or key copies no default.
            const int32_t copied = CopyOut(defaultValue ? defaultValue : "", buffer, bufferSize, neededSize);
            return copied == kDone ? kAbsent : copied;
        });
    });
}

int32_t SetIniValueStr(int32_t handle, const char* key, const char* value) {
    return Guarded([&] {
        if (!IsValidText(value))
            return kBadArgument;
        return ChangeFile(handle, ParseValueKey(key), [value](Settings& settings, const KeyPath& path) {
            settings.Set(path, value);
            return true;
        });
    });
}

int32_t GetKeyCount(int32_t handle, const char* key, int32_t* count) {
    if (!count)
        return kBadArgument;
    *count = 0;
    return Guarded([&] {
        return QueryFile(handle, ParseKeyArgument(key), [count](const Settings& view, const KeyPath& node) {
            if (!view.NodeExists(node))
                return kAbsent;
            *count = static_cast<int32_t>(view.KeysBelow(node).size());
            return kDone;
        });
    });
}

int32_t GetKeyNameAt(int32_t handle, const char* key, int32_t index, char* buffer, int32_t bufferSize,
                     int32_t* neededSize) {
    return Guarded([&] {
        return QueryFile(handle, ParseKeyArgument(key), [&](const Settings& view, const KeyPath& node) {
            // The list is built anew at each call, so an index is good only until the next change,
            // and walking n names builds the list n times.
            const std::vector<std::string> keys = view.KeysBelow(node);
            if (index < 0 || static_cast<size_t>(index) >= keys.size())
                return kBadArgument;
            return CopyOut(keys[static_cast<size_t>(index)], buffer, bufferSize, neededSize);
        });
    });
}

int32_t GetArrayCount(int32_t handle, const char* key, int32_t* count) {
    if (!count)
        return kBadArgument;
    *count = 0;
    return Guarded([&] {
        return QueryFile(handle, ParseKeyArgument(key), [count](const Settings& view, const KeyPath& array) {
            *count = view.ArrayCount(array);
            // A node that exists without an item "0" answers kDone with a count of 0; only a
            // missing node answers kAbsent.
            return view.NodeExists(array) ? kDone : kAbsent;
        });
    });
}

int32_t SetArrayCount(int32_t handle, const char* key, int32_t count) {
    return Guarded([&] {
        return ChangeFile(handle, ParseKeyArgument(key), [count](Settings& settings, const KeyPath& array) {
            return settings.SetArrayCount(array, count);
        });
    });
}

int32_t GetArrayItemAt(int32_t handle, const char* key, int32_t index, char* buffer, int32_t bufferSize,
                       int32_t* neededSize) {
    return Guarded([&] {
        return QueryFile(handle, ParseKeyArgument(key), [&](const Settings& view, const KeyPath& array) {
            // This check also guarantees that the Find below is not null, since ArrayCount has
            // just found each index under its result.
            if (index < 0 || index >= view.ArrayCount(array))
                return kBadArgument;
            KeyPath item = array;
            item.push_back(std::to_string(index));
            return CopyOut(*view.Find(item), buffer, bufferSize, neededSize);
        });
    });
}

int32_t SetArrayItemAt(int32_t handle, const char* key, int32_t index, const char* value) {
    return Guarded([&] {
        if (!IsValidText(value))
            return kBadArgument;
        return ChangeFile(handle, ParseKeyArgument(key),
                          [index, value](Settings& settings, const KeyPath& array) {
                              // With three items, index 3 appends and index 4 is refused, because
                              // it would leave a gap.
                              return settings.SetArrayItem(array, index, value);
                          });
    });
}

int32_t RemoveArrayItemAt(int32_t handle, const char* key, int32_t index) {
    return Guarded([&] {
        return ChangeFile(handle, ParseKeyArgument(key), [index](Settings& settings, const KeyPath& array) {
            return settings.RemoveArrayItem(array, index);
        });
    });
}

} // extern "C"
