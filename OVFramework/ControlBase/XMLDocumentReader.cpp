/*
 * Feeds one document to Expat in a single call and turns Expat's C callbacks into calls of the
 * virtual StartElement, EndElement and CharacterData. Parse passes the reader as user data, so the
 * static callbacks cast it back and run the handler inside RunHandler. An exception thrown there
 * becomes the stored error and line and stops the parser, and Parse then answers E_FAIL with that
 * reason kept. m_parser is set just for the length of XML_Parse, because RunHandler needs it for
 * the line number and for the stop.
 */
#include "OVFramework/ControlBase/XMLDocumentReader.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace OV {
namespace {

// Clamps before the cast, since Expat's line type is unsigned and can be wider than the result; a
// huge line would otherwise turn negative.
int32_t LineOf(XML_Parser parser) {
    return static_cast<int32_t>(std::min<XML_Size>(XML_GetCurrentLineNumber(parser), INT32_MAX));
}

} // namespace

OVRESULT XMLDocumentReader::Parse(const void* bytes, size_t length) {
    m_skipNextElement = true;
    m_handlerFailed = false;
    // XML_Parse takes its length as an int, so a longer one would be cut by the cast below.
    if (length > static_cast<size_t>(INT_MAX))
        return Fail(u"the document is too large", 0, E_FAIL);
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              XML_ParserFree);
    if (!parser)
        return Fail(u"not enough memory for the parser", 0, E_OUTOFMEMORY);
    XML_SetUserData(parser.get(), this);
    XML_SetElementHandler(parser.get(), OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(parser.get(), OnCharacterData);
    m_parser = parser.get();
    const XML_Status status =
        XML_Parse(parser.get(), static_cast<const char*>(bytes), static_cast<int>(length), XML_TRUE);
    m_parser = nullptr;
    // Tested before the status: a stopped parser also reports an error, and Expat's general text
    // for it would replace the handler's reason.
    if (m_handlerFailed)
        return E_FAIL;
    if (status != XML_STATUS_OK)
        return Fail(WString(XML_ErrorString(XML_GetErrorCode(parser.get()))), LineOf(parser.get()), E_FAIL);
    return S_OK;
}

OVRESULT XMLDocumentReader::Fail(const WString& reason, int32_t line, OVRESULT result) {
    m_error = reason;
    m_errorLine = line;
    return result;
}

template <class Handler>
void XMLDocumentReader::RunHandler(Handler&& handler) {
    // Expat may deliver a few more callbacks after it was stopped.
    if (m_handlerFailed)
        return;
    try {
        handler();
        return;
    } catch (const std::exception& error) {
        m_error = WString(error.what());
    } catch (...) {
        m_error = u"unknown error";
    }
    const auto parser = static_cast<XML_Parser>(m_parser);
    m_errorLine = LineOf(parser);
    m_handlerFailed = true;
    XML_StopParser(parser, XML_FALSE);
}

void XMLDocumentReader::OnStartElement(void* reader, const char* name, const char** attributes) {
    auto* self = static_cast<XMLDocumentReader*>(reader);
    self->RunHandler([&] {
        // Swallows the start of the root alone; its end tag still reaches EndElement.
        if (self->m_skipNextElement) {
            self->m_skipNextElement = false;
            return;
        }
        std::vector<std::pair<WString, WString>> values;
        // Expat gives names and values in turn, closed by a null: a="1" b="2" arrives as a, 1, b,
        // 2, null and makes two pairs.
        for (const char** attribute = attributes; attribute[0]; attribute += 2)
            values.emplace_back(WString(attribute[0]), WString(attribute[1]));
        const WString element(name);
        self->StartElement(element, XMLAttributes(element, std::move(values)));
    });
}

void XMLDocumentReader::OnEndElement(void* reader, const char* name) {
    auto* self = static_cast<XMLDocumentReader*>(reader);
    self->RunHandler([&] { self->EndElement(WString(name)); });
}

void XMLDocumentReader::OnCharacterData(void* reader, const char* text, int length) {
    auto* self = static_cast<XMLDocumentReader*>(reader);
    // Expat's text has no terminating null, so the length must go along. One run of text may
    // arrive in several calls.
    self->RunHandler([&] { self->CharacterData(WString(text, length)); });
}

} // namespace OV
