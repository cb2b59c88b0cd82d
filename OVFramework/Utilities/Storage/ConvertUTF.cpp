/*
 * Converts text between UTF-16 and UTF-8 in two layers. The range functions walk a source span one
 * character at a time, write into a target span and report why they stopped; the UTF-8 side has
 * IsLegalUTF8 vet each multi-byte sequence before decoding it. ConvertString sits on top: it
 * measures the text, reserves a worst-case buffer, runs the matching range function leniently and
 * records the length really used. The tables are indexed by lead byte or by sequence length and
 * must stay in step with each other.
 */
#include "OVFramework/Utilities/Storage/ConvertUTF.h"

#include "OVFramework/Utilities/Storage/StringBuffer.h"

#include <string>

namespace OV {

namespace {

// Trailing bytes that follow each lead byte.
constexpr uint8_t kTrailingBytes[256] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5};

// Subtracted after decoding, by the number of trailing bytes: removes the marks of every byte.
constexpr uint32_t kOffsetsFromUTF8[6] = {0x00000000, 0x00003080, 0x000E2080,
                                          0x03C82080, 0xFA082080, 0x82082080};

// Marks of the first byte, by the number of bytes written.
constexpr uint8_t kFirstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Plain char may be signed, and then 0xE2 would be a negative table index and would count as below
// 0x80.
uint8_t Byte(char c) {
    return static_cast<uint8_t>(c);
}

} // namespace

// Every exit writes both positions back, and a stop first rewinds the source to the start of the
// current character. Source and target therefore cover the same whole characters, and a caller can
// resume from there.
ConversionResult ConvertUTF16ToUTF8Range(const char16_t** sourceStart, const char16_t* sourceEnd,
                                         char** targetStart, char* targetEnd, ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const char16_t* source = *sourceStart;
    char* target = *targetStart;
    while (source < sourceEnd) {
        const char16_t* character = source;
        char32_t value = *source++;
        if (IsHighSurrogate(value)) {
            // Holds under both flags: the partner of a high surrogate in last place may still be
            // to come, so it is reported and not written.
            if (source == sourceEnd) {
                source = character;
                result = sourceExhausted;
                break;
            }
            if (IsLowSurrogate(*source)) {
                // Each half carries ten bits: D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 =
                // 0x1F600.
                value = ((value - 0xD800) << 10) + (*source - 0xDC00) + 0x10000;
                ++source;
            } else if (flags == strictConversion) {
                source = character;
                result = sourceIllegal;
                break;
            }
        } else if (flags == strictConversion && IsLowSurrogate(value)) {
            source = character;
            result = sourceIllegal;
            break;
        }

        // A lone surrogate passed by lenient conversion falls in the three-byte range: 0xD800
        // becomes ED A0 80, which IsLegalUTF8 refuses on the way back.
        const int count = value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
        if (targetEnd - target < count) {
            source = character;
            result = targetExhausted;
            break;
        }
        // Filling from the last byte back leaves in value just the bits that belong in the first
        // byte: 0x20AC gives AC, then 82, then E2.
        for (int index = count - 1; index > 0; --index) {
            target[index] = static_cast<char>(0x80 | (value & 0x3F));
            value >>= 6;
        }
        target[0] = static_cast<char>(value | kFirstByteMark[count]);
        target += count;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF8ToUTF16Range(const char** sourceStart, const char* sourceEnd,
                                         char16_t** targetStart, char16_t* targetEnd, ConversionFlags flags) {
    ConversionResult result = conversionOK;
    const char* source = *sourceStart;
    char16_t* target = *targetStart;
    while (source < sourceEnd) {
        // ASCII, nearly all of any document, is one unit as it stands.
        if (Byte(*source) < 0x80) {
            if (target >= targetEnd) {
                result = targetExhausted;
                break;
            }
            *target++ = static_cast<char16_t>(*source++);
            continue;
        }
        const int extra = kTrailingBytes[Byte(*source)];
        // Must come before IsLegalUTF8, which reads extra + 1 bytes and knows nothing of
        // sourceEnd. With extra 2, three remaining bytes are enough and two are not.
        if (extra >= sourceEnd - source) {
            result = sourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, extra + 1)) {
            result = sourceIllegal;
            break;
        }
        const char* character = source;
        char32_t value = 0;
        for (int index = 0; index <= extra; ++index)
            value = (value << 6) + Byte(*source++);
        // E2 82 AC adds up to 0xE412C; less 0xE2080 that leaves 0x20AC.
        value -= kOffsetsFromUTF8[extra];

        if (target >= targetEnd) {
            source = character;
            result = targetExhausted;
            break;
        }
        if (value <= 0xFFFF || value > 0x10FFFF) {
            const bool unpaired = value > 0x10FFFF || IsHighSurrogate(value) || IsLowSurrogate(value);
            if (unpaired && flags == strictConversion) {
                source = character;
                result = sourceIllegal;
                break;
            }
            *target++ = static_cast<char16_t>(unpaired ? kReplacementCharacter : value);
        } else {
            // A pair is written whole or not at all, so the target never ends in half a character.
            if (targetEnd - target < 2) {
                source = character;
                result = targetExhausted;
                break;
            }
            // 0x1F600 becomes 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
            // give DE00.
            value -= 0x10000;
            *target++ = static_cast<char16_t>((value >> 10) + 0xD800);
            *target++ = static_cast<char16_t>((value & 0x3FF) + 0xDC00);
        }
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

// The length is not compared with the lead byte, so callers pass one more than the lead's
// kTrailingBytes entry. The five- and six-byte forms that the table still lists are refused here.
bool IsLegalUTF8(const char* bytes, int32_t length) {
    if (length < 1 || length > 4)
        return false;
    const uint8_t lead = Byte(bytes[0]);
    for (int32_t index = 2; index < length; ++index) {
        if (Byte(bytes[index]) < 0x80 || Byte(bytes[index]) > 0xBF)
            return false;
    }
    if (length >= 2) {
        const uint8_t second = Byte(bytes[1]);
        if (second > 0xBF)
            return false;
        switch (lead) {
        // A smaller second byte makes an overlong form: E0 80 80 would spell zero in three bytes.
        case 0xE0:
            if (second < 0xA0)
                return false;
            break;
        // From ED A0 on, the sequence would encode a surrogate.
        case 0xED:
            if (second > 0x9F)
                return false;
            break;
        // Below 90 the value would be under 0x10000 and fit in three bytes.
        case 0xF0:
            if (second < 0x90)
                return false;
            break;
        // From F4 90 on, the value would pass 0x10FFFF.
        case 0xF4:
            if (second > 0x8F)
                return false;
            break;
        default:
            if (second < 0x80)
                return false;
        }
    }
    return !(lead >= 0x80 && lead < 0xC2) && lead <= 0xF4;
}

namespace {

// The shared steps of both string converters: To and From are the target and source units; the target
// takes at most unitsPerSourceUnit units for each source unit, plus the terminator.
template <class To, class From, class Range>
OVRESULT ConvertString(ConstRCPtr<LIBuffer>& representation, const From* text, int32_t count,
                       int64_t unitsPerSourceUnit, Range convertRange) {
    if (!text || text[0] == 0 || count == 0) {
        representation = EmptyStringRepresentation<To>();
        return S_OK;
    }
    // An explicit count never reaches past the text's terminator.
    int64_t sourceUnits = 0;
    // The count is tested before the unit is read, so text without a terminator is not read beyond
    // its count.
    while ((count < 0 || sourceUnits < count) && text[sourceUnits] != 0)
        ++sourceUnits;
    // A terminator that was reached is converted with the text. A high surrogate just before it
    // thus counts as unpaired and is written, while a count that cuts a pair in two ends in
    // E_FAIL.
    if (count < 0 || sourceUnits < count)
        ++sourceUnits;
    const int64_t capacity = unitsPerSourceUnit * sourceUnits + 1;
    RCPtr<LIBuffer> buffer = CreateStringBuffer<To>(capacity);
    To* units = static_cast<To*>(buffer->GetData());
    const From* source = text;
    To* target = units;
    const ConversionResult result =
        convertRange(&source, text + sourceUnits, &target, units + capacity, lenientConversion);
    units[capacity - 1] = 0;
    // The capacity is a worst case, so the length in bytes is taken up to the first zero: U+00E9
    // and its terminator reserve 9 bytes and record 3.
    buffer->SetLength(static_cast<uint32_t>((std::char_traits<To>::length(units) + 1) * sizeof(To)));
    representation = buffer;
    return result == conversionOK ? S_OK : E_FAIL;
}

} // namespace

OVRESULT ConvertUTF16ToUTF8(ConstRCPtr<LIBuffer>& representation, const char16_t* text, int32_t count) {
    return ConvertString<char>(representation, text, count, 4, ConvertUTF16ToUTF8Range);
}

OVRESULT ConvertUTF8ToUTF16(ConstRCPtr<LIBuffer>& representation, const char* text, int32_t count) {
    // One unit per byte is enough, since even a four-byte sequence yields just two units.
    return ConvertString<char16_t>(representation, text, count, 1, ConvertUTF8ToUTF16Range);
}

} // namespace OV
