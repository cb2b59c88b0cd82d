#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/LBufferT.h"

#include <cstdint>

namespace OV {

// Conversion between UTF-16 and UTF-8 after the Unicode consortium's reference converters.
enum ConversionResult : uint32_t {
    conversionOK = 0,    // the whole source range was converted
    sourceExhausted = 1, // the source ends inside a character
    targetExhausted = 2, // no room for the next character; the source stays at it
    sourceIllegal = 3,   // an ill-formed sequence; the source stays at it
};

enum ConversionFlags : uint32_t {
    strictConversion = 0,
    lenientConversion = 1, // unpaired surrogates stand for themselves
};

// Both positions advance to where the conversion stopped.
ConversionResult ConvertUTF16ToUTF8Range(const char16_t** sourceStart, const char16_t* sourceEnd,
                                         char** targetStart, char* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF8ToUTF16Range(const char** sourceStart, const char* sourceEnd,
                                         char16_t** targetStart, char16_t* targetEnd, ConversionFlags flags);

// True when the length bytes form one well-formed UTF-8 sequence.
bool IsLegalUTF8(const char* bytes, int32_t length);

// Replace the representation by a new string buffer holding the converted text, zero-terminated and
// exactly sized. A count below 0 takes the whole zero-terminated text; a count never reaches past the
// terminator. E_FAIL when the text is ill-formed or ends inside a character; the text before that point
// is kept.
OVRESULT ConvertUTF16ToUTF8(ConstRCPtr<LIBuffer>& representation, const char16_t* text, int32_t count);
OVRESULT ConvertUTF8ToUTF16(ConstRCPtr<LIBuffer>& representation, const char* text, int32_t count);

} // namespace OV
