/*
 * Fills the factory's string tables by parsing one document once per distinct language, in the
 * order given. Each pass takes only the Locale texts of its own language: StartElement picks the
 * target string, CharacterData collects the pieces and FlushLocaleText appends them to it. The
 * first language that yields a text is the settled one, and later passes only add keys that are
 * still absent.
 */
#include "OVFramework/ControlBase/StringTableReader.h"

#include <algorithm>

namespace OV {

StringTableReader::StringTableReader(LControlFactory& factory, const XMLDocument& document)
    : m_factory(factory), m_document(document) {}

// The list must not be empty, as its last language is the result when no pass takes a text. For
// {7, 7, 9} the second 7 is skipped; if only 9 has texts, 9 is returned.
int32_t StringTableReader::ReadPasses(std::initializer_list<int32_t> languages) {
    bool settled = false;
    int32_t settledLanguage = *(languages.end() - 1);
    bool reported = false;
    for (auto language = languages.begin(); language != languages.end(); ++language) {
        // A language read already would take nothing more: its texts are all in, or it has none.
        if (std::find(languages.begin(), language, *language) != language)
            continue;
        m_pass = Pass();
        m_pass.language = *language;
        m_fillingIn = settled;
        if (Failed(Parse(m_document.bytes.data(), m_document.bytes.size()))) {
            // The texts read before the fault stay.
            FlushLocaleText();
            m_factory.StoreParseError(GetError(), GetErrorLine());
            // Every pass fails alike: one line tells the user of the document.
            if (!reported)
                m_factory.ReportParseError(m_document.source);
            reported = true;
        }
        // Keys are merged after the pass, so a second Locale for the same key within one pass
        // extends the text instead of being skipped.
        m_filledKeys.merge(m_pass.keys);
        if (!settled && m_pass.takenLocales > 0) {
            settled = true;
            settledLanguage = *language;
        }
    }
    return settledLanguage;
}

void StringTableReader::StartElement(const WString& name, const XMLAttributes& attributes) {
    m_factory.ReadApplicationElement(name, attributes);
    if (name == u"StringTable") {
        m_pass.tableIdentifier.Empty();
        attributes.GetString(u"ID", m_pass.tableIdentifier);
        m_pass.table = &m_factory.m_stringTables[m_pass.tableIdentifier];
    } else if (name == u"String") {
        attributes.GetString(u"ID", m_pass.key);
    } else if (name == u"Locale") {
        int32_t language = 0;
        attributes.GetInteger(u"LCID", language);
        // A text outside every table, or without a key, has nowhere to go.
        if (language != m_pass.language || !m_pass.table || m_pass.key.IsEmpty())
            return;
        // The table's identifier is part of the key, so equal string IDs in different tables do
        // not block each other.
        std::pair<WString, WString> key(m_pass.tableIdentifier, m_pass.key);
        if (m_fillingIn && m_filledKeys.contains(key))
            return;
        // Text still pending belongs to the previous target, so it is written before m_pass.text
        // moves on.
        FlushLocaleText();
        ++m_pass.takenLocales;
        m_pass.insideTakenLocale = true;
        m_pass.text = &(*m_pass.table)[m_pass.key];
        m_pass.keys.insert(std::move(key));
    }
}

void StringTableReader::EndElement(const WString&) {
    FlushLocaleText();
    m_pass.insideTakenLocale = false;
}

void StringTableReader::CharacterData(const WString& text) {
    if (m_pass.insideTakenLocale && m_pass.text)
        m_pass.localeText += text.GetView();
}

void StringTableReader::FlushLocaleText() {
    if (m_pass.text && !m_pass.localeText.empty())
        *m_pass.text += WString(m_pass.localeText.c_str());
    m_pass.localeText.clear();
}

} // namespace OV
