#pragma once

#include "OVFramework/ControlBase/XMLAttributes.h"
#include "OVFramework/ControlBase/XMLDocument.h"
#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/Utilities/Storage/LStringTable.h"
#include "OVFramework/Utilities/Storage/StringT.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace OV {

// Reads the skin and string-table documents and owns what they define. One factory serves the application for
// its whole run, on the UI thread only.
class LControlFactory : public virtual LRefCountedObject {
public:
    // Texts of one table identifier, by key.
    using TextMap = std::map<WString, WString>;

    explicit LControlFactory(const WString& applicationName);

    // Reads both string-table documents (sources as ReadXMLDocument takes them) in the language passes: the
    // application document in language, then its primary language (0x7C04 for the traditional Chinese
    // languages), then 0x0009; the framework document in the language the application document settled on,
    // then 0x0009. The first pass that takes a text settles a document's language; the later passes still
    // fill keys that no earlier pass filled, so that English stands in for a missing translation. A document
    // that cannot be read or parsed leaves one line on the debug output. Answers 0 whatever the documents
    // held; E_OUTOFMEMORY when a document does not fit in memory.
    OVRESULT LoadStringTables(const WString& applicationSource, const WString& frameworkSource,
                              int32_t language);
    // The same over documents read already; a null document is a missing one.
    OVRESULT LoadStringTableDocuments(const XMLDocument* application, const XMLDocument* framework,
                                      int32_t language);

    // Hands the whole document to Expat in one piece, which detects UTF-8 and UTF-16 from the byte-order mark
    // and the declaration; the document's first element is skipped whatever its name. E_FAIL for a document
    // that is empty, malformed, larger than Expat takes, or that a handler refused; the last parse error then
    // holds the reason and its line.
    OVRESULT ParseXML(const void* bytes, size_t length);

    // New tables holding copies of the texts of one identifier ("Framework", "|" and the application name, or
    // any other); empty pointers when no document defined the identifier.
    RCPtr<LStringTable> GetFrameworkStringTable() const;
    RCPtr<LStringTable> GetApplicationStringTable() const;
    RCPtr<LStringTable> GetStringTable(const WString& identifier) const;

    const WString& GetApplicationName() const { return m_applicationName; }
    // The language of the last pass as the documents settled it.
    int32_t GetLanguage() const { return m_language; }
    const WString& GetLastParseError() const { return m_lastParseError; }
    int32_t GetLastParseErrorLine() const { return m_lastParseErrorLine; }

private:
    // Expat's callbacks, with the factory as user data. An error raised by a handler is caught here, stored
    // as the last parse error and stops the parser, since it must not unwind through Expat.
    static void OnXMLStartElement(void* factory, const char* name, const char** attributes);
    static void OnXMLEndElement(void* factory, const char* name);
    static void OnXMLCharacterData(void* factory, const char* text, int length);
    template <class Handler>
    void RunHandler(Handler&& handler);

    void XMLStartElement(const WString& name, const XMLAttributes& attributes);
    void XMLEndElement(const WString& name);
    void XMLCharacterData(const WString& text);
    void StringTableStartElement(const WString& name, const XMLAttributes& attributes);

    // Runs the passes over one document and answers the language it settled on.
    int32_t ReadStringTablePasses(const XMLDocument* document, std::initializer_list<int32_t> languages);
    // Stores the reason as the last parse error and clears the working state.
    OVRESULT FailParse(const WString& reason, int32_t line, OVRESULT result);
    // Moves the text collected for the current Locale to the table's entry.
    void FlushLocaleText();
    void ClearWorkingState();

    WString m_applicationName;
    int32_t m_language = 0;

    std::map<WString, TextMap> m_stringTables;

    bool m_skipNextElement = false;
    bool m_stringTableMode = false;

    WString m_currentTableIdentifier;
    TextMap* m_currentTable = nullptr;
    WString m_currentKey;
    WString* m_currentText = nullptr;
    // Expat hands a text over in many pieces; they are joined here and added to the entry at once.
    std::u16string m_localeText;
    bool m_insideTakenLocale = false;
    int32_t m_takenLocales = 0;

    // While a document's later passes fill in: the (table, key) pairs that its earlier passes took, and those
    // that the running pass takes.
    bool m_fillingIn = false;
    std::set<std::pair<WString, WString>> m_filledKeys;
    std::set<std::pair<WString, WString>> m_keysOfPass;

    WString m_lastParseError;
    int32_t m_lastParseErrorLine = 0;

    // The parser of the running ParseXML, and whether a handler stopped it.
    void* m_parser = nullptr;
    bool m_handlerFailed = false;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LControlFactory);
