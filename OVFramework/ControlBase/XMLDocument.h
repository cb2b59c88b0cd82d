#pragma once

#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <string>
#include <vector>

namespace OV {

// A skin or string-table document as the reader takes it: the whole of its bytes, and the source they came
// from, which messages about the document name.
struct XMLDocument {
    WString source;
    std::vector<char> bytes;
};

// Reads the whole source into the document: "::" and a name is the program's embedded resource of type
// "OVXML" of that name; anything else is a file path. E_FAIL with the reason when there is nothing to read;
// E_OUTOFMEMORY when the bytes do not fit in memory.
OVRESULT ReadXMLDocument(const WString& source, XMLDocument& document, std::string& reason);

} // namespace OV
