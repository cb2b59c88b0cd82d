/*
 * Loads the input as both string-table documents and checks that each listed entry can be looked
 * up again with the same text; a mismatch traps.
 */
#include "fuzz/StringTableDocumentFuzz.h"

#include "OVFramework/ControlBase/ControlFactory.h"

namespace OV {
namespace {

void Walk(const RCPtr<LStringTable>& table) {
    if (!table)
        return;
    Array<LStringTable::Entry> entries;
    table->GetAllStrings(entries);
    for (uint32_t index = 0; index < entries.GetCount(); ++index) {
        WString text;
        // A key listed twice with different texts would trap too, since one lookup cannot match
        // both.
        if (!table->GetString(entries.GetItem(index)->first.GetBuffer(), text) ||
            !(text == entries.GetItem(index)->second))
            __builtin_trap();
    }
    Array<LStringTable::Entry> labels;
    table->GetStringsWithPrefix(u"LABEL", labels);
}

} // namespace

int FuzzStringTableDocument(const uint8_t* data, size_t size) {
    const XMLDocument document{u"fuzz", std::vector<char>(data, data + size)};
    // A new factory for each language keeps the tables of one from carrying over into the next.
    for (const int32_t language : {0x0409, 0x0804, 0x0404}) {
        RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
        factory->LoadStringTableDocuments(&document, &document, language);
        Walk(factory->GetApplicationStringTable());
        Walk(factory->GetFrameworkStringTable());
    }
    return 0;
}

} // namespace OV
