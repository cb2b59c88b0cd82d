#include "FirmwareUpdater/Engine/FirmwareImage.h"

#include "OVFramework/Utilities/Storage/Array.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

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

// The fault where the caller asked for it; E_FAIL, or S_OK for no fault.
OVRESULT Report(Fault* out, Fault fault) {
    if (out)
        *out = fault;
    return fault == Fault::None ? S_OK : E_FAIL;
}

} // namespace

OVRESULT ParseFirmwareHexText(IArray<unsigned char>& bytes, File& file, const std::function<bool()>& stop,
                              Fault* fault) {
    // Large reads, so that the stop request is looked at now and then on a slow file system.
    constexpr uint32_t kReadBytes = 64 * 1024;
    bytes.SetCount(0);
    Report(fault, Fault::None);
    const uint32_t length = file.GetLength();
    if (length > kMaxTextBytes)
        return Report(fault, Fault::TooLarge);
    if (length == 0 || length % 2 != 0)
        return Report(fault, Fault::NotWholeImage);
    std::vector<char> text(length);
    for (uint32_t offset = 0; offset < length;) {
        if (stop && stop())
            return E_ABORT;
        const int32_t count = std::min(kReadBytes, length - offset);
        const int32_t read = file.Read(text.data() + offset, count, static_cast<int32_t>(offset));
        // The file shrank while it was read.
        if (read <= 0)
            return Report(fault, Fault::Unreadable);
        offset += static_cast<uint32_t>(read);
    }
    bytes.SetCount(length / 2);
    unsigned char* out = bytes.GetData();
    for (uint32_t offset = 0; offset < length; offset += 2) {
        const int high = DigitValue(text[offset]);
        const int low = DigitValue(text[offset + 1]);
        if (high < 0 || low < 0) {
            bytes.SetCount(0);
            return Report(fault, Fault::NotWholeImage);
        }
        out[offset / 2] = static_cast<unsigned char>(high * 16 + low);
    }
    if (!HasWholeBlocks(bytes)) {
        bytes.SetCount(0);
        return Report(fault, Fault::NotWholeImage);
    }
    return S_OK;
}

OVRESULT ReadFirmwareImage(const WString& path, IArray<unsigned char>& bytes,
                           const std::function<bool()>& stop, Fault* fault) {
    bytes.SetCount(0);
    const WString folder = File::GetParentFolder(path);
    const WString name = File::GetFileName(path);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path.ToUTF8().GetBuffer(), error);
    if (folder.IsEmpty() || name.IsEmpty() || !std::filesystem::exists(status))
        return Report(fault, Fault::Missing);
    if (!std::filesystem::is_regular_file(status))
        return Report(fault, Fault::NotRegularFile);
    // Told apart before the length is read, which stops at 32 bits.
    if (std::filesystem::file_size(path.ToUTF8().GetBuffer(), error) > kMaxTextBytes && !error)
        return Report(fault, Fault::TooLarge);
    try {
        File file;
        file.Open(folder, name, File::OpenRead | File::OpenRegularOnly);
        return ParseFirmwareHexText(bytes, file, stop, fault);
    } catch (const std::exception&) {
        // The file went, or was replaced by something else, or cannot be read.
        bytes.SetCount(0);
        return Report(fault, Fault::Unreadable);
    }
}

Fault JudgeFirmwareImage(const WString& path) {
    Array<unsigned char> bytes;
    Fault fault = Fault::None;
    ReadFirmwareImage(path, bytes, {}, &fault);
    return fault;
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
