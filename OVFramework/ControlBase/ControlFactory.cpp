#include "OVFramework/ControlBase/ControlFactory.h"

#include "OVFramework/System/DebugOutput.h"

#include <expat.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <memory>
#include <string>

namespace OV {
namespace {

constexpr int32_t kEnglish = 0x0009;

// The languages that share the traditional Chinese texts of 0x7C04.
int32_t SecondPassLanguage(int32_t language) {
    if (language == 0x0404 || language == 0x0C04 || language == 0x1404)
        return 0x7C04;
    return language & 0xFF;
}

int32_t LineOf(XML_Parser parser) {
    return static_cast<int32_t>(std::min<XML_Size>(XML_GetCurrentLineNumber(parser), INT32_MAX));
}

} // namespace

LControlFactory::LControlFactory(const WString& applicationName) : m_applicationName(applicationName) {}

OVRESULT LControlFactory::LoadStringTables(const WString& applicationSource, const WString& frameworkSource,
                                           int32_t language) {
    XMLDocument documents[2];
    bool present[2] = {};
    const WString* sources[2] = {&applicationSource, &frameworkSource};
    for (int index = 0; index < 2; ++index) {
        std::string reason;
        const OVRESULT result = ReadXMLDocument(*sources[index], documents[index], reason);
        if (Failed(result))
            DebugOutput::Narrow() << sources[index]->ToUTF8().GetBuffer() << ": " << reason << std::endl;
        if (result == E_OUTOFMEMORY)
            return E_OUTOFMEMORY;
        present[index] = Succeeded(result);
    }
    return LoadStringTableDocuments(present[0] ? &documents[0] : nullptr,
                                    present[1] ? &documents[1] : nullptr, language);
}

OVRESULT LControlFactory::LoadStringTableDocuments(const XMLDocument* application,
                                                   const XMLDocument* framework, int32_t language) {
    m_stringTableMode = true;
    const int32_t settled =
        ReadStringTablePasses(application, {language, SecondPassLanguage(language), kEnglish});
    m_language = ReadStringTablePasses(framework, {settled, kEnglish});
    m_stringTableMode = false;
    return S_OK;
}

int32_t LControlFactory::ReadStringTablePasses(const XMLDocument* document,
                                               std::initializer_list<int32_t> languages) {
    bool settled = false;
    int32_t settledLanguage = *(languages.end() - 1);
    bool reported = false;
    m_filledKeys.clear();
    for (const int32_t language : languages) {
        m_language = language;
        m_takenLocales = 0;
        m_fillingIn = settled;
        m_keysOfPass.clear();
        if (document && Failed(ParseXML(document->bytes.data(), document->bytes.size())) && !reported) {
            // Every pass fails alike: one line tells the user of the document.
            DebugOutput::Narrow() << document->source.ToUTF8().GetBuffer() << ":" << m_lastParseErrorLine
                                  << ": " << m_lastParseError.ToUTF8().GetBuffer() << std::endl;
            reported = true;
        }
        m_filledKeys.merge(m_keysOfPass);
        if (!settled && m_takenLocales > 0) {
            settled = true;
            settledLanguage = language;
        }
    }
    m_fillingIn = false;
    m_filledKeys.clear();
    return settledLanguage;
}

OVRESULT LControlFactory::ParseXML(const void* bytes, size_t length) {
    m_skipNextElement = true;
    m_handlerFailed = false;
    if (length > static_cast<size_t>(INT_MAX))
        return FailParse(u"the document is too large", 0, E_FAIL);
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr),
                                                                              XML_ParserFree);
    if (!parser)
        return FailParse(u"not enough memory for the parser", 0, E_OUTOFMEMORY);
    XML_SetUserData(parser.get(), this);
    XML_SetElementHandler(parser.get(), OnXMLStartElement, OnXMLEndElement);
    XML_SetCharacterDataHandler(parser.get(), OnXMLCharacterData);
    m_parser = parser.get();
    const XML_Status status =
        XML_Parse(parser.get(), static_cast<const char*>(bytes), static_cast<int>(length), XML_TRUE);
    m_parser = nullptr;
    if (m_handlerFailed)
        return FailParse(m_lastParseError, m_lastParseErrorLine, E_FAIL);
    if (status != XML_STATUS_OK)
        return FailParse(WString(XML_ErrorString(XML_GetErrorCode(parser.get()))), LineOf(parser.get()),
                         E_FAIL);
    return S_OK;
}

OVRESULT LControlFactory::FailParse(const WString& reason, int32_t line, OVRESULT result) {
    m_lastParseError = reason;
    m_lastParseErrorLine = line;
    // The texts read before the fault stay; nothing else of the document's working state does.
    FlushLocaleText();
    ClearWorkingState();
    return result;
}

void LControlFactory::FlushLocaleText() {
    if (m_currentText && !m_localeText.empty())
        *m_currentText += WString(m_localeText.c_str());
    m_localeText.clear();
}

void LControlFactory::ClearWorkingState() {
    m_currentTableIdentifier.Empty();
    m_currentTable = nullptr;
    m_currentKey.Empty();
    m_currentText = nullptr;
    m_localeText.clear();
    m_insideTakenLocale = false;
}

template <class Handler>
void LControlFactory::RunHandler(Handler&& handler) {
    // Expat may deliver a few more callbacks after it was stopped.
    if (m_handlerFailed)
        return;
    try {
        handler();
        return;
    } catch (const std::exception& error) {
        m_lastParseError = WString(error.what());
    } catch (...) {
        m_lastParseError = u"unknown error";
    }
    const auto parser = static_cast<XML_Parser>(m_parser);
    m_lastParseErrorLine = LineOf(parser);
    m_handlerFailed = true;
    XML_StopParser(parser, XML_FALSE);
}

void LControlFactory::OnXMLStartElement(void* factory, const char* name, const char** attributes) {
    auto* self = static_cast<LControlFactory*>(factory);
    self->RunHandler([&] {
        std::map<WString, WString> values;
        for (const char** attribute = attributes; attribute[0]; attribute += 2)
            values.emplace(WString(attribute[0]), WString(attribute[1]));
        const WString element(name);
        self->XMLStartElement(element, XMLAttributes(element, std::move(values)));
    });
}

void LControlFactory::OnXMLEndElement(void* factory, const char* name) {
    auto* self = static_cast<LControlFactory*>(factory);
    self->RunHandler([&] { self->XMLEndElement(WString(name)); });
}

void LControlFactory::OnXMLCharacterData(void* factory, const char* text, int length) {
    auto* self = static_cast<LControlFactory*>(factory);
    self->RunHandler([&] { self->XMLCharacterData(WString(text, length)); });
}

void LControlFactory::XMLStartElement(const WString& name, const XMLAttributes& attributes) {
    if (m_skipNextElement) {
        m_skipNextElement = false;
        return;
    }
    if (name == u"Application") {
        WString applicationName;
        if (attributes.GetString(u"Name", applicationName) && !(applicationName == m_applicationName))
            m_applicationName = applicationName;
    }
    if (m_stringTableMode)
        StringTableStartElement(name, attributes);
}

void LControlFactory::StringTableStartElement(const WString& name, const XMLAttributes& attributes) {
    if (name == u"StringTable") {
        m_currentTableIdentifier.Empty();
        attributes.GetString(u"ID", m_currentTableIdentifier);
        m_currentTable = &m_stringTables[m_currentTableIdentifier];
    } else if (name == u"String") {
        attributes.GetString(u"ID", m_currentKey);
    } else if (name == u"Locale") {
        int32_t language = 0;
        attributes.GetInteger(u"LCID", language);
        // A text outside every table, or without a key, has nowhere to go.
        if (language != m_language || !m_currentTable || m_currentKey.IsEmpty())
            return;
        std::pair<WString, WString> key(m_currentTableIdentifier, m_currentKey);
        if (m_fillingIn && m_filledKeys.contains(key))
            return;
        FlushLocaleText();
        ++m_takenLocales;
        m_insideTakenLocale = true;
        m_currentText = &(*m_currentTable)[m_currentKey];
        m_keysOfPass.insert(std::move(key));
    }
}

void LControlFactory::XMLEndElement(const WString&) {
    if (m_stringTableMode) {
        FlushLocaleText();
        m_insideTakenLocale = false;
    }
}

void LControlFactory::XMLCharacterData(const WString& text) {
    if (m_stringTableMode && m_insideTakenLocale && m_currentText)
        m_localeText += text.GetView();
}

RCPtr<LStringTable> LControlFactory::GetFrameworkStringTable() const {
    return GetStringTable(u"Framework");
}

RCPtr<LStringTable> LControlFactory::GetApplicationStringTable() const {
    return GetStringTable(WString(u"|") + m_applicationName);
}

RCPtr<LStringTable> LControlFactory::GetStringTable(const WString& identifier) const {
    const auto found = m_stringTables.find(identifier);
    if (found == m_stringTables.end())
        return RCPtr<LStringTable>();
    RCPtr<LStringTable> table = LStringTable::Create();
    for (const auto& [key, text] : found->second)
        table->SetString(key, text);
    return table;
}

} // namespace OV
