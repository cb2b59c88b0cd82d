/*
 * Reads a settings file whole under a size limit, and moves one that cannot be used out of the way
 * under a new name. ReadWholeFile tells by its ReadOutcome how the read went. SetAsideUnreadable
 * works on the path alone and leaves the file's bytes as they are; the two share no state.
 */
#include "IniFileManager/SettingsFile.h"

#include "IniFileManager/IniFileManager.h"
#include "Platform/Shell/Descriptor.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace IniFileManager {

using Platform::Shell::Descriptor;

namespace {

std::string UtcTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

} // namespace

ReadOutcome ReadWholeFile(const std::string& path, std::string& text) {
    // Without O_NONBLOCK a FIFO at the path would hold the open until a writer came.
    Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen())
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed;
    // Both checks use the open descriptor, so they describe the very file that is read, even if
    // the path is renamed meanwhile.
    struct stat status {};
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return ReadOutcome::Failed;
    if (status.st_size > kIniMaxFileBytes)
        return ReadOutcome::TooLarge;
    // From here on text changes: a later Failed or TooLarge can leave part of the file in it, so
    // it counts only after Read.
    text.clear();
    char block[65536];
    for (;;) {
        const ssize_t count = read(file.Get(), block, sizeof block);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return ReadOutcome::Failed;
        if (count == 0)
            return ReadOutcome::Read;
        // The file may have grown since its size was taken.
        if (text.size() + static_cast<size_t>(count) > static_cast<size_t>(kIniMaxFileBytes))
            return ReadOutcome::TooLarge;
        text.append(block, static_cast<size_t>(count));
    }
}

std::string SetAsideUnreadable(const std::string& path) {
    const std::string stem = path + ".unreadable-" + UtcTimeText();
    // The time in the name counts whole seconds, so a second call within the same one finds it
    // taken and tries "-2", up to "-100".
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string aside = attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace IniFileManager
