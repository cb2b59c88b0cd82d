#pragma once

#include "OVFramework/ControlBase/ControlFactory.h"
#include "OVFramework/ControlBase/XMLDocument.h"
#include "OVFramework/ControlBase/XMLDocumentReader.h"

#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

namespace OV {

// Reads one string-table document in language passes and writes its texts into the factory's tables.
class StringTableReader final : private XMLDocumentReader {
public:
    StringTableReader(LControlFactory& factory, const XMLDocument& document);

    // Reads the document once per language, a language named twice once. The first pass that takes a text
    // settles the document's language; the later passes still fill keys that no earlier pass filled. Answers
    // the settled language, else the last one. A document that cannot be parsed leaves one line on the debug
    // output.
    int32_t ReadPasses(std::initializer_list<int32_t> languages);

private:
    void StartElement(const WString& name, const XMLAttributes& attributes) override;
    void EndElement(const WString& name) override;
    void CharacterData(const WString& text) override;
    // Moves the text collected for the current Locale to the table's entry.
    void FlushLocaleText();

    LControlFactory& m_factory;
    const XMLDocument& m_document;

    // The (table, key) pairs that the document's earlier passes took: a later pass only fills in.
    std::set<std::pair<WString, WString>> m_filledKeys;
    bool m_fillingIn = false;

    // What one pass collects; each pass starts afresh.
    struct Pass {
        int32_t language = 0;
        WString tableIdentifier;
        LControlFactory::TextMap* table = nullptr;
        WString key;
        WString* text = nullptr;
        // Expat hands a text over in many pieces; they are joined here and added to the entry at once.
        std::u16string localeText;
        bool insideTakenLocale = false;
        int32_t takenLocales = 0;
        std::set<std::pair<WString, WString>> keys;
    };
    Pass m_pass;
};

} // namespace OV
