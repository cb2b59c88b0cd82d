/*
 * Reads and writes files through POSIX descriptors and answers questions about paths. Open stores
 * the descriptor in a counted holder that copies share, the transfer methods work on it, and Close
 * gives up this copy's share. On a closed file Descriptor() yields -1, which the system calls
 * reject, so a read raises and Seek answers -1. The path operations need no open file; they
 * convert the path to UTF-8 and ask the system directly.
 */
#include "OVFramework/Utilities/Storage/OVFile.h"

#include "Platform/Shell/ValidFileName.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace OV {
namespace {

constexpr const char* kSource = "Utilities\\Storage\\OVFile";
constexpr mode_t kCreatedFileMode = 0600;

[[noreturn]] void RaiseFileError(const char* message, const char* method, int line) {
    Raise(ErrorKind::Runtime, {message}, {method, kSource, line});
}

std::string SystemPath(const WString& path) {
    return path.ToUTF8().GetBuffer();
}

bool IsSeparator(char16_t unit) {
    return unit == u'/' || unit == u'\\';
}

int32_t LastSeparator(const WString& path) {
    const WString::View text = path.GetView();
    const size_t index = text.find_last_of(u"/\\");
    return index == WString::View::npos ? -1 : static_cast<int32_t>(index);
}

// Links are followed, so a link to a folder counts as a folder; a path that cannot be examined
// does not.
bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The separator is added even after a folder that ends with one: a/ and b give a//b, which the
// system reads as a/b.
WString Join(const WString& folder, const WString& name) {
    WString path = folder;
    path += WString(u"/");
    path += name;
    return path;
}

struct ListingCloser {
    void operator()(DIR* listing) const { ::closedir(listing); }
};

// A name from the file system as the system's text; false when it is not UTF-8.
bool FromSystemName(const char* name, WString& text) {
    return Succeeded(text.AssignNarrow(name, -1));
}

} // namespace

File::File(const WString& folder, const WString& name, uint32_t flags) {
    Open(folder, name, flags);
}

File& File::operator=(const File& other) {
    // Without this test, assigning a file to itself would close it and then copy the emptied
    // holder.
    if (this != &other) {
        Close();
        m_descriptor = other.m_descriptor;
        m_name = other.m_name;
        m_path = other.m_path;
        // The flags must travel with the holder, because Write and Close consult the flags of the
        // copy they are called on.
        m_flags = other.m_flags;
    }
    return *this;
}

File::~File() {
    Close();
}

OVRESULT File::Open(const WString& folder, const WString& name, uint32_t flags) {
    if (IsOpen())
        return S_FALSE;
    if (!name.IsEmpty()) {
        m_name = name;
        m_path = Join(folder, name);
    } else if (!folder.IsEmpty()) {
        m_path = folder;
    } else {
        RaiseFileError("invalid pathname", "OV::File::Open", 294);
    }
    m_flags = flags;

    int mode = (flags & OpenReadWrite) ? O_RDWR : O_RDONLY;
    if (flags & OpenCreate)
        mode |= (flags & OpenCreateNew) ? O_CREAT | O_EXCL : O_CREAT;
    // Opening a FIFO for reading would otherwise wait for a writer before its type could be
    // checked.
    if (flags & OpenRegularOnly)
        mode |= O_NONBLOCK;
    const int descriptor = ::open(SystemPath(m_path).c_str(), mode | O_CLOEXEC, kCreatedFileMode);
    if (descriptor < 0)
        RaiseFileError("open", "OV::File::Open", 422);
    // The system opens folders for reading; a file that is a folder does not open on Windows either.
    struct stat status {};
    // The order matters: the type is read only after fstat has filled status, and fcntl runs only
    // on a regular file, where it turns blocking mode back on. F_SETFL ignores the access and
    // creation bits left in mode.
    const bool refused =
        ::fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode) ||
        ((flags & OpenRegularOnly) &&
         (!S_ISREG(status.st_mode) || ::fcntl(descriptor, F_SETFL, mode & ~O_NONBLOCK) != 0));
    // No holder owns the descriptor yet, so it has to be closed by hand before raising.
    if (refused) {
        ::close(descriptor);
        RaiseFileError("open", "OV::File::Open", 422);
    }
    m_descriptor = LHolder<int>::Create(descriptor);
    return S_OK;
}

OVRESULT File::Close() {
    if (!m_descriptor)
        return S_OK;
    // A count of one means no other copy uses the descriptor. Deletion then follows the flags and
    // path of this last copy; earlier closers just drop their reference.
    if (m_descriptor->GetReferenceCount() == 1) {
        ::close(m_descriptor->Value());
        if (m_flags & OpenDeleteOnClose)
            ::unlink(SystemPath(m_path).c_str());
    }
    m_descriptor = nullptr;
    return S_OK;
}

void File::MoveTo(int32_t offset, const char* method, int line) const {
    // Comparing with the requested offset also catches negative ones: -1 skips the move, while -2
    // makes lseek answer -1, which differs and raises.
    if (offset != -1 && ::lseek(Descriptor(), offset, SEEK_SET) != offset)
        RaiseFileError("lseek", method, line);
}

int32_t File::Read(void* buffer, int32_t count, int32_t offset) {
    MoveTo(offset, "OV::File::Read", 476);
    // Checked before the cast to size_t, which would turn a negative count into a huge one.
    if (count < 0)
        RaiseFileError("read", "OV::File::Read", 503);
    ssize_t done;
    // A signal that arrives before any data restarts the read. A short read is returned as it is,
    // so a caller that needs all count bytes has to call again.
    do {
        done = ::read(Descriptor(), buffer, static_cast<size_t>(count));
    } while (done < 0 && errno == EINTR);
    if (done < 0)
        RaiseFileError("read", "OV::File::Read", 503);
    return static_cast<int32_t>(done);
}

int32_t File::Write(const void* buffer, int32_t count, int32_t offset) {
    if (!(m_flags & OpenReadWrite))
        RaiseFileError("file is read only", "OV::File::Write", 598);
    MoveTo(offset, "OV::File::Write", 607);
    if (count < 0)
        RaiseFileError("write", "OV::File::Write", 643);
    // The system writes all of it or fails; a descriptor may take it in parts.
    const char* bytes = static_cast<const char*>(buffer);
    int32_t written = 0;
    // Each round continues after the bytes already taken: of 10 bytes, if 6 go first, the next
    // call offers 4 from bytes + 6. An interrupted call is repeated, and a result of zero raises
    // so that the loop cannot spin. Parts written before a failure stay in the file.
    while (written < count) {
        const ssize_t done = ::write(Descriptor(), bytes + written, static_cast<size_t>(count - written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            RaiseFileError("write", "OV::File::Write", 643);
        written += static_cast<int32_t>(done);
    }
    return written;
}

int32_t File::Seek(int32_t offset, SeekOrigin origin) {
    int whence;
    switch (origin) {
    case SeekStart:
        whence = SEEK_SET;
        break;
    case SeekCurrent:
        whence = SEEK_CUR;
        break;
    case SeekEnd:
        whence = SEEK_END;
        break;
    default:
        return -1;
    }
    const off_t position = ::lseek(Descriptor(), offset, whence);
    // Positions above INT32_MAX do not fit the result and are answered like a failed seek.
    return position < 0 || position > INT32_MAX ? -1 : static_cast<int32_t>(position);
}

uint32_t File::GetLength() const {
    struct stat status {};
    if (::fstat(Descriptor(), &status) != 0)
        RaiseFileError("fstat", "OV::File::GetLength", 113);
    if (status.st_size < 0 || static_cast<uint64_t>(status.st_size) > UINT32_MAX)
        RaiseFileError("file too large", "OV::File::GetLength", 113);
    return static_cast<uint32_t>(status.st_size);
}

OVRESULT File::CreateFolder(const WString& path) {
    const std::string whole = SystemPath(path);
    struct stat status {};
    if (::stat(whole.c_str(), &status) == 0)
        return S_ISDIR(status.st_mode) ? S_FALSE : E_FAIL;
    const WString::View text = path.GetView();
    // Starting at 1 skips a leading root separator, which would give an empty path. For /a/b/c the
    // loop makes /a and /a/b, and the last folder follows after it. The results of mkdir are
    // ignored because parents often exist already; the final IsFolder decides.
    for (size_t index = 1; index < text.size(); ++index) {
        if (IsSeparator(text[index]))
            ::mkdir(SystemPath(path.Left(static_cast<int32_t>(index))).c_str(), 0777);
    }
    ::mkdir(whole.c_str(), 0777);
    return IsFolder(whole) ? S_OK : E_FAIL;
}

bool File::IsExistingFile(const WString& path) {
    struct stat status {};
    return ::stat(SystemPath(path).c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

WString File::GetLongPathName(const WString& path) {
    // Given a null buffer, realpath allocates the result with malloc, hence the free deleter.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(SystemPath(path).c_str(), nullptr),
                                                               &std::free);
    WString text;
    if (!resolved || !FromSystemName(resolved.get(), text))
        return WString();
    return text;
}

OVRESULT File::EnumerateFiles(const WString& folder, const WString& pattern, IArray<WString>& out) {
    const std::string folderPath = SystemPath(folder);
    // Tested before out is cleared, so a wrong folder leaves the caller's items alone.
    if (!IsFolder(folderPath))
        return E_NOTIMPL;
    out.Clear();
    const std::unique_ptr<DIR, ListingCloser> listing(::opendir(folderPath.c_str()));
    if (!listing)
        return E_FAIL;
    // fnmatch would demand a dot for *.* and miss a name such as README, so that pattern becomes a
    // plain star.
    const std::string wanted = pattern == WString(u"*.*") ? std::string("*") : SystemPath(pattern);
    std::vector<std::string> names;
    bool failed = false;
    for (;;) {
        // readdir answers null both at the end and on failure, and only errno tells them apart. It
        // is reset each round because the calls below may change it.
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            failed = errno != 0;
            break;
        }
        // The folder test also drops the . and .. entries.
        if (::fnmatch(wanted.c_str(), entry->d_name, FNM_CASEFOLD) == 0 &&
            !IsFolder(folderPath + "/" + entry->d_name))
            names.emplace_back(entry->d_name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        WString text;
        if (FromSystemName(name.c_str(), text))
            out.Add(Join(folder, text));
        else
            failed = true;
    }
    return failed ? E_FAIL : static_cast<OVRESULT>(out.GetCount());
}

WString File::MakeValidFileName(const WString& name) {
    const std::u16string valid = Platform::Shell::MakeValidFileName<char16_t>(name.GetView());
    return WString(valid.c_str());
}

WString File::GetParentFolder(const WString& path) {
    const int32_t separator = LastSeparator(path);
    if (separator < 0)
        return WString();
    // A separator at index 0 is the root and is kept: /a gives /, while a/b/c gives a/b.
    return path.Left(separator == 0 ? 1 : separator);
}

WString File::GetFileName(const WString& path) {
    const int32_t separator = LastSeparator(path);
    if (separator < 0 || separator == path.GetLength() - 1)
        return path;
    return path.Mid(separator + 1);
}

} // namespace OV
