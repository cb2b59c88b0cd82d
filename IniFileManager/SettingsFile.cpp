#include "IniFileManager/SettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace IniFileManager {

namespace {

class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { Close(); }

    int Get() const { return m_descriptor; }
    bool IsOpen() const { return m_descriptor >= 0; }
    // False when the close reports an error, which may be the first news of a failed write.
    bool Close() {
        if (m_descriptor < 0)
            return true;
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        return close(descriptor) == 0;
    }

private:
    int m_descriptor;
};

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
    Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.IsOpen())
        return errno == ENOENT || errno == ENOTDIR ? ReadOutcome::Missing : ReadOutcome::Failed;
    struct stat status {};
    if (fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return ReadOutcome::Failed;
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
        text.append(block, static_cast<size_t>(count));
    }
}

WriteOutcome ReplaceFileDurably(const std::string& path, const std::string& text) {
    std::string temporary = path + ".tmp-XXXXXX";
    Descriptor file(mkostemp(temporary.data(), O_CLOEXEC));
    if (!file.IsOpen())
        return WriteOutcome::Failed;
    if (!WriteAll(file.Get(), text) || fsync(file.Get()) != 0 || !file.Close() ||
        rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return WriteOutcome::Failed;
    }
    // The rename itself reaches the disk only with its folder.
    Descriptor folder(open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.IsOpen() && fsync(folder.Get()) == 0 ? WriteOutcome::Written : WriteOutcome::NotFlushed;
}

std::string SetAsideUnreadable(const std::string& path) {
    const std::string stem = path + ".unreadable-" + UtcTimeText();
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
