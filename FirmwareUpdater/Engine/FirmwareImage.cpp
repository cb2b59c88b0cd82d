#include "FirmwareUpdater/Engine/FirmwareImage.h"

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

OVRESULT ParseFirmwareHexText(IArray<unsigned char>& bytes, File& file) {
    bytes.SetCount(0);
    const uint32_t length = file.GetLength();
    if (length == 0 || length % 2 != 0)
        return E_FAIL;
    bytes.SetCount(length / 2);
    unsigned char* out = bytes.GetData();
    for (uint32_t offset = 0; offset < length; offset += 2) {
        char pair[2];
        const int high = file.Read(pair, 2, static_cast<int32_t>(offset)) == 2 ? DigitValue(pair[0]) : -1;
        const int low = high < 0 ? -1 : DigitValue(pair[1]);
        if (low < 0) {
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
