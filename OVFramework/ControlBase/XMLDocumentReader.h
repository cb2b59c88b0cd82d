#pragma once

#include "OVFramework/ControlBase/XMLAttributes.h"
#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstddef>
#include <cstdint>

namespace OV {

// Drives Expat over one document and hands its elements to the reader's handlers. A reader lives for one
// document: what it collects while reading dies with it, and what the document defines it writes elsewhere.
class XMLDocumentReader {
public:
    XMLDocumentReader(const XMLDocumentReader&) = delete;
    XMLDocumentReader& operator=(const XMLDocumentReader&) = delete;

    // Hands the whole document to Expat in one piece, which detects UTF-8 and UTF-16 from the byte-order mark
    // and the declaration; the document's first element is skipped whatever its name. E_FAIL for a document
    // that is empty, malformed, larger than Expat takes, or that a handler refused; the error then holds the
    // reason and its line. E_OUTOFMEMORY when there is no memory for the parser.
    OVRESULT Parse(const void* bytes, size_t length);

    const WString& GetError() const { return m_error; }
    int32_t GetErrorLine() const { return m_errorLine; }

protected:
    XMLDocumentReader() = default;
    virtual ~XMLDocumentReader() = default;

    // An error raised by a handler stops the document there, with the error's text as the reason.
    virtual void StartElement(const WString& name, const XMLAttributes& attributes) = 0;
    virtual void EndElement(const WString& name) = 0;
    virtual void CharacterData(const WString& text) = 0;

private:
    // Expat's callbacks, with the reader as user data. An error raised by a handler is caught here, since it
    // must not unwind through Expat.
    static void OnStartElement(void* reader, const char* name, const char** attributes);
    static void OnEndElement(void* reader, const char* name);
    static void OnCharacterData(void* reader, const char* text, int length);
    template <class Handler>
    void RunHandler(Handler&& handler);
    OVRESULT Fail(const WString& reason, int32_t line, OVRESULT result);

    WString m_error;
    int32_t m_errorLine = 0;
    bool m_skipNextElement = false;
    // The parser of the running Parse, and whether a handler stopped it.
    void* m_parser = nullptr;
    bool m_handlerFailed = false;
};

} // namespace OV
