#include "FirmwareUpdater/Engine/FirmwareImage.h"

#include "OVFramework/Utilities/Storage/Array.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace OV;

namespace FirmwareImage {

namespace {

// The digit's value, or -1 for any other character. Lower-case digits are read as well.
int DigitValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    if (digit >= 'a' && digit <= 'f')
        return digit - 'a' + 10;
    return -1;
}

// The finding where the caller asked for it; E_FAIL, or S_OK for no fault.
OVRESULT Report(Finding* out, Finding finding) {
    if (out)
        *out = finding;
    return finding.fault == Fault::None ? S_OK : E_FAIL;
}

// What the system's refusal to look at the file or to let this process read it makes of the image: missing
// where the file or a folder on its path is not there, else unreadable for the system's reason.
Finding Refusal(int error) {
    return error == ENOENT || error == ENOTDIR ? Finding{Fault::Missing} : Finding{Fault::Unreadable, error};
}

} // namespace

OVRESULT ParseFirmwareHexText(IArray<unsigned char>& bytes, File& file, const std::function<bool()>& stop,
                              Finding* finding) {
    // Large reads, so that the stop request is looked at now and then on a slow file system.
    constexpr uint32_t kReadBytes = 64 * 1024;
    bytes.SetCount(0);
    Report(finding, {});
    const uint32_t length = file.GetLength();
    if (length > kMaxTextBytes)
        return Report(finding, {Fault::TooLarge});
    if (length == 0 || length % 2 != 0)
        return Report(finding, {Fault::NotWholeImage});
    std::vector<char> text(length);
    for (uint32_t offset = 0; offset < length;) {
        if (stop && stop())
            return E_ABORT;
        const int32_t count = std::min(kReadBytes, length - offset);
        const int32_t read = file.Read(text.data() + offset, count, static_cast<int32_t>(offset));
        // The file shrank while it was read.
        if (read <= 0)
            return Report(finding, {Fault::Unreadable});
        offset += static_cast<uint32_t>(read);
    }
    bytes.SetCount(length / 2);
    unsigned char* out = bytes.GetData();
    for (uint32_t offset = 0; offset < length; offset += 2) {
        const int high = DigitValue(text[offset]);
        const int low = DigitValue(text[offset + 1]);
        if (high < 0 || low < 0) {
            bytes.SetCount(0);
            return Report(finding, {Fault::NotWholeImage});
        }
        out[offset / 2] = static_cast<unsigned char>(high * 16 + low);
    }
    if (!HasWholeBlocks(bytes)) {
        bytes.SetCount(0);
        return Report(finding, {Fault::NotWholeImage});
    }
    return S_OK;
}

OVRESULT ReadFirmwareImage(const WString& path, IArray<unsigned char>& bytes,
                           const std::function<bool()>& stop, Finding* finding) {
    bytes.SetCount(0);
    const WString folder = File::GetParentFolder(path);
    const WString name = File::GetFileName(path);
    if (folder.IsEmpty() || name.IsEmpty())
        return Report(finding, {Fault::Missing});
    const std::string systemPath = path.ToUTF8().GetBuffer();
    struct stat status {};
    if (::stat(systemPath.c_str(), &status) != 0)
        return Report(finding, Refusal(errno));
    if (!S_ISREG(status.st_mode))
        return Report(finding, {Fault::NotRegularFile});
    // Told apart before the length is read, which stops at 32 bits.
    if (status.st_size > kMaxTextBytes)
        return Report(finding, {Fault::TooLarge});
    // Asked before the open, whose failure does not carry the system's reason.
    if (::faccessat(AT_FDCWD, systemPath.c_str(), R_OK, AT_EACCESS) != 0)
        return Report(finding, Refusal(errno));
    try {
        File file;
        file.Open(folder, name, File::OpenRead | File::OpenRegularOnly);
        return ParseFirmwareHexText(bytes, file, stop, finding);
    } catch (const std::exception&) {
        // The file went, or was replaced by something else, or cannot be read.
        bytes.SetCount(0);
        return Report(finding, {Fault::Unreadable});
    }
}

Finding JudgeFirmwareImage(const WString& path) {
    Array<unsigned char> bytes;
    Finding finding;
    ReadFirmwareImage(path, bytes, {}, &finding);
    return finding;
}

uint32_t BlockLength(const IArray<unsigned char>& bytes, uint32_t position) {
    return (uint32_t{*bytes.GetItem(position)} << 8 | *bytes.GetItem(position + 1)) + 2;
}

bool HasWholeBlocks(const IArray<unsigned char>& bytes) {
    const uint64_t total = bytes.GetCount();
    uint64_t position = 0;
    while (position + 2 <= total)
        position += BlockLength(bytes, static_cast<uint32_t>(position));
    return position == total;
}

void EncodeBytesAsHexText(IArray<signed char>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const uint32_t count = bytes.GetCount();
    bytes.SetCount(count * 2);
    signed char* text = bytes.GetData();
    // From the back, so that every byte is read before its place is written.
    for (uint32_t index = count; index-- > 0;) {
        const auto byte = static_cast<unsigned char>(text[index]);
        text[2 * index] = static_cast<signed char>(kDigits[byte >> 4]);
        text[2 * index + 1] = static_cast<signed char>(kDigits[byte & 0x0F]);
    }
}

} // namespace FirmwareImage
