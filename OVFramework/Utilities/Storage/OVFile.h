#pragma once

#include "OVFramework/ObjectBase/Holder.h"
#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Utilities/Storage/IArray.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstdint>

namespace OV {

// A binary file over a descriptor. Copies share the descriptor (and with it the position); the last copy
// that closes it closes the descriptor. Failures of the instance operations raise "Runtime Error"; the static
// path operations answer through their results and never raise. Paths are joined with "/" and split on
// "/" and "\".
class File {
public:
    // Open flags.
    static constexpr uint32_t OpenRead = 0x10000;
    // Without it, Write is refused.
    static constexpr uint32_t OpenReadWrite = 0x20000;
    // Only together with OpenCreate: fail when the file exists already.
    static constexpr uint32_t OpenCreateNew = 0x40000;
    static constexpr uint32_t OpenCreate = 0x80000;
    static constexpr uint32_t OpenDeleteOnClose = 0x100000;
    // Anything but a regular file raises "open", and opening it never blocks (a FIFO without a writer).
    static constexpr uint32_t OpenRegularOnly = 0x200000;

    enum SeekOrigin : int32_t { SeekStart = 0, SeekCurrent = 1, SeekEnd = 2 };

    File() = default;
    File(const WString& folder, const WString& name, uint32_t flags);
    File(const File& other) = default;
    // Closes this copy's share of its own descriptor first.
    File& operator=(const File& other);
    virtual ~File();

    // S_FALSE when already open (nothing changes). The path is folder "/" name, or the folder alone for an
    // empty name; both empty raise "invalid pathname". A file that cannot be opened, or a folder, raises
    // "open" and leaves this file closed with the new path and flags.
    virtual OVRESULT Open(const WString& folder, const WString& name, uint32_t flags);
    // Closes the descriptor when this is its last holder, deleting the file under OpenDeleteOnClose.
    virtual OVRESULT Close();
    // Up to count bytes from offset (-1: the current position); 0 at the end of the file.
    virtual int32_t Read(void* buffer, int32_t count, int32_t offset);
    virtual int32_t Write(const void* buffer, int32_t count, int32_t offset);
    // The new position from the start, or -1.
    virtual int32_t Seek(int32_t offset, SeekOrigin origin);

    // Raises "file too large" for a length that does not fit.
    uint32_t GetLength() const;
    bool IsOpen() const { return !m_descriptor.IsNull(); }
    const WString& GetName() const { return m_name; }
    const WString& GetPath() const { return m_path; }
    uint32_t GetFlags() const { return m_flags; }

    // S_FALSE when the folder exists, E_FAIL when the path is something else; otherwise makes every folder
    // along the path and answers S_OK when the folder exists afterwards.
    static OVRESULT CreateFolder(const WString& path);
    // True for anything that exists and is not a folder.
    static bool IsExistingFile(const WString& path);
    // The absolute path without links, "." or ".."; empty when the path does not resolve.
    static WString GetLongPathName(const WString& path);
    // Fills out with folder "/" name of every entry that matches the pattern and is not a folder, in name
    // order, and answers their count. Letter case does not count and "*.*" matches every name, as the
    // system's patterns are read on Windows. E_NOTIMPL when the folder is not a folder; E_FAIL when the
    // listing fails or holds a name that is not UTF-8 (out then holds the other names).
    static OVRESULT EnumerateFiles(const WString& folder, const WString& pattern, IArray<WString>& out);
    // The name with each character that a file name cannot hold, or that a shell would read, replaced by "_".
    static WString MakeValidFileName(const WString& name);
    // The path without its last separator and what follows; a root stays; empty without a separator.
    static WString GetParentFolder(const WString& path);
    // The text after the last separator; the whole path without one, or when it ends with one.
    static WString GetFileName(const WString& path);

private:
    int Descriptor() const { return m_descriptor ? m_descriptor->Value() : -1; }
    void MoveTo(int32_t offset, const char* method, int line) const;

    RCPtr<LHolder<int>> m_descriptor;
    WString m_name;
    WString m_path;
    uint32_t m_flags = OpenRead;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::File);
