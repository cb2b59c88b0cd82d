/*
 * Hands each libFuzzer input unchanged to the string-table check.
 */
#include "fuzz/StringTableDocumentFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return OV::FuzzStringTableDocument(data, size);
}
