#include "FirmwareUpdater/Engine/FirmwareImage.h"

#include <algorithm>
#include <exception>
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

} // namespace

OVRESULT ParseFirmwareHexText(IArray<unsigned char>& bytes, File& file, const std::function<bool()>& stop) {
    // Large reads, so that the stop request is looked at now and then on a slow file system.
    constexpr uint32_t kReadBytes = 64 * 1024;
    bytes.SetCount(0);
    const uint32_t length = file.GetLength();
    if (length == 0 || length % 2 != 0 || length > kMaxTextBytes)
        return E_FAIL;
    std::vector<char> text(length);
    for (uint32_t offset = 0; offset < length;) {
        if (stop && stop())
            return E_ABORT;
        const int32_t count = std::min(kReadBytes, length - offset);
        const int32_t read = file.Read(text.data() + offset, count, static_cast<int32_t>(offset));
        // The file shrank while it was read.
        if (read <= 0)
            return E_FAIL;
        offset += static_cast<uint32_t>(read);
    }
    bytes.SetCount(length / 2);
    unsigned char* out = bytes.GetData();
    for (uint32_t offset = 0; offset < length; offset += 2) {
        const int high = DigitValue(text[offset]);
        const int low = DigitValue(text[offset + 1]);
        if (high < 0 || low < 0) {
            bytes.SetCount(0);
            return E_FAIL;
        }
        out[offset / 2] = static_cast<unsigned char>(high * 16 + low);
    }
    if (!HasWholeBlocks(bytes)) {
        bytes.SetCount(0);
        return E_FAIL;
    }
    return S_OK;
}

OVRESULT ReadFirmwareImage(const WString& path, IArray<unsigned char>& bytes,
                           const std::function<bool()>& stop) {
    bytes.SetCount(0);
    const WString folder = File::GetParentFolder(path);
    const WString name = File::GetFileName(path);
    if (folder.IsEmpty() || name.IsEmpty())
        return E_FAIL;
    try {
        File file;
        file.Open(folder, name, File::OpenRead | File::OpenRegularOnly);
        return ParseFirmwareHexText(bytes, file, stop);
    } catch (const std::exception&) {
        // The file went, is no regular file or cannot be read: the same as no file.
        bytes.SetCount(0);
        return E_FAIL;
    }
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
