#include "Platform/Shell/DurableFile.h"

#include "Platform/Shell/Descriptor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform::Shell {

namespace {

std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int descriptor, const std::string& text) {
    for (size_t written = 0; written < text.size();) {
        const ssize_t count = write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

bool WriteFlushed(int descriptor, const std::string& text) {
    return WriteAll(descriptor, text) && fsync(descriptor) == 0;
}

constexpr std::string_view kTemporaryInfix = ".tmp-";
constexpr size_t kTemporaryLetters = 6;

bool IsTemporaryLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// A name of the pattern that mkostemp makes of "<path>.tmp-XXXXXX".
std::string RandomTemporaryName(const std::string& path) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = path + std::string(kTemporaryInfix);
    for (size_t i = 0; i < kTemporaryLetters; ++i)
        name += kLetters[random() % kLetters.size()];
    return name;
}

// Gives the unnamed file a temporary name; false when names are all taken or the file cannot be named.
bool LinkAsTemporary(int descriptor, const std::string& path, std::string& temporary) {
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor);
    for (int attempt = 0; attempt < 3; ++attempt) {
        temporary = RandomTemporaryName(path);
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The text, flushed to disk, in a file named `temporary` beside the path and locked until the descriptor
// closes; not open on failure, with nothing left behind. A writer killed before the rename leaves no copy
// where the file system makes unnamed files, else an unlocked one that RemoveStaleTemporaries removes.
Descriptor WriteTemporaryCopy(const std::string& path, const std::string& text, std::string& temporary) {
    Descriptor unnamed(open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (unnamed.IsOpen()) {
        if (!WriteFlushed(unnamed.Get(), text))
            return Descriptor();
        flock(unnamed.Get(), LOCK_EX);
        if (LinkAsTemporary(unnamed.Get(), path, temporary))
            return unnamed;
        // Without /proc the unnamed file cannot be named: a named copy serves.
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        temporary = path + std::string(kTemporaryInfix) + std::string(kTemporaryLetters, 'X');
        Descriptor named(mkostemp(temporary.data(), O_CLOEXEC));
        if (!named.IsOpen())
            return Descriptor();
        flock(named.Get(), LOCK_EX);
        // A cleaner that came between the creation and the lock took the copy for a dead writer's.
        struct stat status {};
        if (fstat(named.Get(), &status) == 0 && status.st_nlink == 0)
            continue;
        if (WriteFlushed(named.Get(), text))
            return named;
        unlink(temporary.c_str());
        return Descriptor();
    }
    return Descriptor();
}

} // namespace

WriteOutcome ReplaceFileDurably(const std::string& path, const std::string& text) {
    // Nothing after the rename may allocate: the file changed, so the write may not fail any more.
    const std::string folderPath = FolderOf(path);
    std::string temporary;
    Descriptor file = WriteTemporaryCopy(path, text, temporary);
    if (!file.IsOpen())
        return WriteOutcome::Failed;
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return WriteOutcome::Failed;
    }
    // The copy was flushed before the rename; a close that fails now leaves the new text in doubt.
    const bool closed = file.Close();
    // The rename itself reaches the disk only with its folder.
    Descriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return closed && folder.IsOpen() && fsync(folder.Get()) == 0 ? WriteOutcome::Written
                                                                 : WriteOutcome::NotFlushed;
}

void RemoveStaleTemporaries(const std::string& path) {
    const std::string prefix = path.substr(path.rfind('/') + 1) + std::string(kTemporaryInfix);
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(opendir(FolderOf(path).c_str()), closedir);
    if (!folder)
        return;
    while (const dirent* entry = readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kTemporaryLetters || !name.starts_with(prefix) ||
            !std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         IsTemporaryLetter))
            continue;
        Descriptor copy(openat(dirfd(folder.get()), entry->d_name,
                               O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat status {};
        // A living writer holds the lock on its copy.
        if (copy.IsOpen() && fstat(copy.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
            flock(copy.Get(), LOCK_EX | LOCK_NB) == 0)
            unlinkat(dirfd(folder.get()), entry->d_name, 0);
    }
}

} // namespace Platform::Shell
