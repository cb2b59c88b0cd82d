/*
 * Fetches the raw bytes of a document, from the program's resources when the source starts with
 * "::" and from a file otherwise. Failures, running out of memory included, come back as a result
 * code with a reason in words; parsing is left to the caller.
 */
#include "OVFramework/ControlBase/XMLDocument.h"

#include "OVFramework/Utilities/Storage/OVFile.h"
#include "Platform/Shell/Resource.h"

#include <climits>
#include <exception>
#include <new>

namespace OV {
namespace {

OVRESULT ReadResource(const WString& source, std::vector<char>& bytes, std::string& reason) {
    // The resource is looked up under the whole source, leading "::" included.
    const auto resource = Platform::Shell::FindResource("OVXML", source.ToUTF8().GetBuffer());
    if (!resource) {
        reason = "the program carries no such document";
        return E_FAIL;
    }
    bytes.assign(resource->begin(), resource->end());
    return S_OK;
}

OVRESULT ReadFile(const WString& source, std::vector<char>& bytes, std::string& reason) {
    if (!File::IsExistingFile(source)) {
        reason = "no such file";
        return E_FAIL;
    }
    try {
        File file(source, WString(), File::OpenRead);
        const uint32_t length = file.GetLength();
        // Read counts in signed 32-bit numbers, so a longer file could not be addressed by the
        // loop below.
        if (length > INT32_MAX) {
            reason = "the document is too large";
            return E_FAIL;
        }
        bytes.resize(length);
        int32_t done = 0;
        // One Read may deliver less than was asked for, so it is repeated until the length is
        // reached or nothing more comes.
        while (done < static_cast<int32_t>(length)) {
            const int32_t count = file.Read(bytes.data() + done, static_cast<int32_t>(length) - done, -1);
            if (count <= 0)
                break;
            done += count;
        }
        // A file that shrank while it was read is taken as far as it went.
        bytes.resize(static_cast<size_t>(done));
        return S_OK;
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception too; without this handler it would end as E_FAIL below
        // instead of E_OUTOFMEMORY in ReadXMLDocument.
        throw;
    } catch (const std::exception& error) {
        reason = error.what();
        return E_FAIL;
    }
}

} // namespace

OVRESULT ReadXMLDocument(const WString& source, XMLDocument& document, std::string& reason) {
    document.source = source;
    // Cleared first so that a source that cannot be found does not leave an earlier document's
    // bytes behind.
    document.bytes.clear();
    try {
        return source.GetView().starts_with(u"::") ? ReadResource(source, document.bytes, reason)
                                                   : ReadFile(source, document.bytes, reason);
    } catch (const std::bad_alloc&) {
        reason = "not enough memory for the document";
        return E_OUTOFMEMORY;
    }
}

} // namespace OV
