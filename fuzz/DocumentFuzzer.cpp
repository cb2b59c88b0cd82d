/*
 * Runs each input through the string-table check first, then the skin check.
 */
#include "fuzz/SkinDocumentFuzz.h"
#include "fuzz/StringTableDocumentFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    OV::FuzzStringTableDocument(data, size);
    return OV::FuzzSkinDocument(data, size);
}
