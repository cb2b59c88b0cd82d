/*
 * Checks a string table that maps UTF-16 keys to texts, matching keys exactly, code unit by code
 * unit. A lookup writes to the caller's string only on a hit, normally by sharing the table's own
 * text, but copies the characters when that string is locked. The listing calls replace the
 * contents of the caller's array and deliver entries in ascending key order.
 */
#include "OVFramework/Utilities/Storage/LStringTable.h"

#include "tests/Support/PrintableString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OV {
namespace {

RCPtr<LStringTable> OneEntryTable() {
    return LStringTable::Create({{u"LABEL_NO_DEVICE_FOUND", u"No device found"}});
}

TEST(LStringTableTest, MissesLeaveTheCallersTextAndHitsReplaceIt) {
    const RCPtr<LStringTable> table = OneEntryTable();
    const struct {
        const char16_t* key;
        bool found;
    } cases[] = {
        {u"LABEL_NO_DEVICE_FOUND", true},
        {u"label_no_device_found", false},  // case differs
        {u"LABEL_NO_DEVICE", false},        // a prefix
        {u"LABEL_NO_DEVICE_FOUND_", false}, // an extension
        {u"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        // A null key cannot be used to build a std::u16string, so failure messages get a readable
        // substitute. The lookups still receive the null itself.
        const std::u16string name = c.key ? c.key : u"(null)";
        // Made anew for each case, so that a text left by an earlier hit cannot pass for an
        // untouched default.
        WString text(u"Default");
        EXPECT_EQ(table->GetString(c.key, text), c.found) << Printable(name.c_str());
        EXPECT_EQ(table->HasString(c.key), c.found) << Printable(name.c_str());
        EXPECT_EQ(text, c.found ? u"No device found" : u"Default") << Printable(name.c_str());
    }
}

TEST(LStringTableTest, AMissKeepsAnEmptyDefaultEmpty) {
    WString text;
    EXPECT_FALSE(LStringTable::Create()->GetString(u"LABEL", text));
    EXPECT_TRUE(text.IsEmpty());
    // Default-constructed strings share one representation, and a miss must not swap it for
    // another empty one.
    EXPECT_EQ(text.GetRepresentation(), WString().GetRepresentation());
}

TEST(LStringTableTest, AHitSharesTheTablesText) {
    const RCPtr<LStringTable> table = OneEntryTable();
    WString first;
    WString second;
    ASSERT_TRUE(table->GetString(u"LABEL_NO_DEVICE_FOUND", first));
    ASSERT_TRUE(table->GetString(u"LABEL_NO_DEVICE_FOUND", second));
    // Equal representations mean that both outputs refer to one stored text, so a hit costs no
    // copy of the characters.
    EXPECT_EQ(first.GetRepresentation(), second.GetRepresentation());
}

TEST(LStringTableTest, ALockedOutputGetsTheCharactersInItsOwnBuffer) {
    const RCPtr<LStringTable> table = OneEntryTable();
    WString text(u"Default");
    // Room for 32 units is ample for the 15 characters of the text that is written while the lock
    // is held.
    char16_t* const units = text.Lock(32);
    ASSERT_NE(units, nullptr);
    ASSERT_TRUE(table->GetString(u"LABEL_NO_DEVICE_FOUND", text));
    // The caller holds a raw pointer into the buffer, so the hit must fill that buffer. Sharing
    // the table's representation here would leave the pointer referring to something else.
    EXPECT_EQ(text.GetBuffer(), units);
    EXPECT_EQ(std::u16string(units), u"No device found");
    // An unlocked output is the contrast: it takes the shared text, which must differ from the
    // locked string's private one.
    WString shared;
    table->GetString(u"LABEL_NO_DEVICE_FOUND", shared);
    EXPECT_NE(shared.GetRepresentation(), text.GetRepresentation());
    EXPECT_EQ(text.Unlock(), 0);
    EXPECT_EQ(text, u"No device found");
}

TEST(LStringTableTest, ALaterPairReplacesAnEarlierOne) {
    // One key is a prefix of another, and the longer one comes first, so neither the sorting nor
    // the removal of duplicates may confuse them. Of the two equal keys the later text must win.
    const RCPtr<LStringTable> table = LStringTable::Create({
        {u"STARTUP_ERROR_CAPTION", u"Error"},
        {u"STARTUP_ERROR", u"first"},
        {u"STARTUP_ERROR", u"second"},
    });
    WString text;
    ASSERT_TRUE(table->GetString(u"STARTUP_ERROR", text));
    EXPECT_EQ(text, u"second");
    ASSERT_TRUE(table->GetString(u"STARTUP_ERROR_CAPTION", text));
    EXPECT_EQ(text, u"Error");
}

TEST(LStringTableTest, KeysMatchUnitByUnitBeyondAscii) {
    // The keys differ in case throughout. The mixed form looked up last matches neither, which
    // shows that no case folding takes place even outside ASCII.
    const RCPtr<LStringTable> table =
        LStringTable::Create({{u"\u00C4RGER", u"upper"}, {u"\u00E4rger", u"lower"}});
    WString text;
    ASSERT_TRUE(table->GetString(u"\u00E4rger", text));
    EXPECT_EQ(text, u"lower");
    EXPECT_FALSE(table->HasString(u"\u00C4rger"));
}

// "key=text" for each pair, joined by "; ".
std::string Joined(const Array<LStringTable::Entry>& pairs) {
    std::string text;
    for (uint32_t index = 0; index < pairs.GetCount(); ++index) {
        const LStringTable::Entry& pair = *pairs.GetItem(index);
        // The separator goes before every pair except the first, so an empty array gives an empty
        // string.
        text += (index ? "; " : "") + Printable(pair.first) + "=" + Printable(pair.second);
    }
    return text;
}

TEST(LStringTableTest, SetStringAddsReplacesAndRefusesAnEmptyKey) {
    const RCPtr<LStringTable> table = LStringTable::Create();
    EXPECT_EQ(table->SetString(u"LABEL", u"first"), S_OK);
    // S_FALSE is still a success code and tells a replacement from an addition. The refused empty
    // key must leave no entry behind, as the joined listing confirms.
    EXPECT_EQ(table->SetString(u"LABEL", u"second"), S_FALSE);
    EXPECT_EQ(table->SetString(u"", u"nothing"), E_INVALIDARG);
    Array<LStringTable::Entry> all;
    table->GetAllStrings(all);
    EXPECT_EQ(Joined(all), "LABEL=second");
}

TEST(LStringTableTest, PrefixesMatchTheFirstUnitsExactlyAndKeepKeysWhole) {
    // CONTEXT_MENT sorts directly before the CONTEXT_MENU keys and must not slip into their range.
    // The prefix ending in a dot falls between CONTEXT_MENU and CONTEXT_MENU0, because '.' sorts
    // before '0', and so matches nothing.
    const RCPtr<LStringTable> table = LStringTable::Create({
        {u"CONTEXT_MENU0.00.NID_MENU_FILE_ITEM_1", u"Select Firmware File"},
        {u"CONTEXT_MENU", u"bare"},
        {u"MENU_LABEL.00", u"File"},
        {u"CONTEXT_MENT", u"before"},
    });
    const struct {
        const char16_t* prefix;
        const char* expected;
    } cases[] = {
        {u"CONTEXT_MENU.", ""},
        {u"CONTEXT_MENU", "CONTEXT_MENU=bare; CONTEXT_MENU0.00.NID_MENU_FILE_ITEM_1=Select Firmware File"},
        {u"context_menu", ""},
        {u"MENU_LABEL.00", "MENU_LABEL.00=File"},
        {u"MENU_LABEL.000", ""},
    };
    for (const auto& c : cases) {
        Array<LStringTable::Entry> pairs;
        // The call must discard this entry even when no key matches, which counts as success with
        // an empty result.
        pairs.Add({u"stale", u"entry"});
        EXPECT_EQ(table->GetStringsWithPrefix(c.prefix, pairs), S_OK);
        EXPECT_EQ(Joined(pairs), c.expected) << Printable(c.prefix);
    }
    Array<LStringTable::Entry> all;
    table->GetAllStrings(all);
    EXPECT_EQ(Joined(all), "CONTEXT_MENT=before; CONTEXT_MENU=bare; "
                           "CONTEXT_MENU0.00.NID_MENU_FILE_ITEM_1=Select Firmware File; MENU_LABEL.00=File");
}

TEST(LStringTableTest, AllEntriesComeInAscendingCodeUnitOrder) {
    // Order follows UTF-16 code units, not code points: U+1F600 begins with the surrogate D83D,
    // which is less than FF21. Uppercase Z (5A) likewise comes before a (61).
    const RCPtr<LStringTable> table = LStringTable::Create({
        {u"b", u"2"},
        {u"\uFF21", u"6"},
        {u"\u00E9", u"4"},
        {u"a", u"1"},
        {u"\U0001F600", u"5"}, // a surrogate pair sorts below U+FF21
        {u"Z", u"0"},
        {u"ab", u"3"},
    });
    Array<LStringTable::Entry> entries;
    entries.Add({u"old", u"entry"});
    ASSERT_EQ(table->GetAllStrings(entries), S_OK);
    std::vector<std::u16string> texts;
    entries.Walk([&](uint32_t, const LStringTable::Entry& entry) {
        texts.push_back(std::u16string(entry.first.GetView()) + u"=" +
                        std::u16string(entry.second.GetView()));
        return true;
    });
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Z=0", u"a=1", u"ab=3", u"b=2", u"\u00E9=4",
                                                  u"\U0001F600=5", u"\uFF21=6"}));
    // The array still holds seven entries here, so an empty table has to clear it rather than
    // leave it alone.
    EXPECT_EQ(LStringTable::Create()->GetAllStrings(entries), S_OK);
    EXPECT_EQ(entries.GetCount(), 0u);
}

} // namespace
} // namespace OV
