/*
 * Checks how a resource name is normalised and how a lookup uses the result. The lookups go
 * through Text, which turns the bytes found into a string to compare. The table searched is state
 * shared by the whole process: UseResourceTable replaces it for the lookups that follow.
 */
#include "Platform/Shell/Resource.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace Platform::Shell {
namespace {

// Only a leading :: is dropped, so a::b keeps its colons, and a name that is nothing but the
// prefix becomes empty.
TEST(ResourceTest, NamesDropTheResourcePrefixAndBecomeUpperCaseWithUnderscores) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"::APP_SKINS", "APP_SKINS"},
        {"::SpraylineSpritesheet.png", "SPRAYLINESPRITESHEET_PNG"},
        {"my file.xml", "MY_FILE_XML"},
        {"::", ""},
        {"a::b", "A::B"},
        {"\xC3\xA4.x", "\xC3\xA4_X"}, // only ASCII letters change
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResourceName(c.name), c.expected) << c.name;
}

// The string is built from the span's size, not up to a NUL, so the zero inside the image fixture
// survives: 9 + 1 + 11 = 21 bytes. The marker keeps a resource not found apart from an empty one.
std::string Text(std::string_view type, std::string_view name) {
    const auto bytes = FindResource(type, name);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : "(none)";
}

TEST(ResourceTest, LookupMatchesTheTypeExactlyAndTheNormalisedName) {
    const struct {
        const char* type;
        const char* name;
        std::string expected;
    } cases[] = {
        {"OVXML", "::fixture_document.xml", "<doc>fixture</doc>\n"},
        {"OVXML", "FIXTURE_DOCUMENT_XML", "<doc>fixture</doc>\n"},
        {"OVXML", "::Fixture Document.Xml", "<doc>fixture</doc>\n"},
        {"OVXML", "::FIXTURE_DOCUMENT", "(none)"},
        {"ovxml", "::FIXTURE_DOCUMENT_XML", "(none)"},
        {"GDIPLUS", "::image.png", std::string("PNG bytes\0with a zero", 21)},
        {"OVXML", "::image.png", "(none)"},
        {"OVXML", "::APP_STRINGS", "(none)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.type, c.name), c.expected) << c.type << " " << c.name;
}

TEST(ResourceTest, LookupSearchesOnlyTheTableItIsGiven) {
    static const unsigned char bytes[] = {'o', 'w', 'n'};
    const EmbeddedResource own[] = {{"OVXML", "OWN_XML", bytes, sizeof bytes}};
    const struct {
        std::span<const EmbeddedResource> table;
        std::string fixture;
        std::string ownEntry;
    } cases[] = {
        {{}, "(none)", "(none)"},
        {own, "(none)", "own"},
        {EmbeddedResources(), "<doc>fixture</doc>\n", "(none)"},
    };
    // The order of the rows matters: the last one leaves the embedded table in use for tests that
    // run later in this process.
    for (const auto& c : cases) {
        UseResourceTable(c.table);
        EXPECT_EQ(Text("OVXML", "::fixture_document.xml"), c.fixture) << c.table.size();
        EXPECT_EQ(Text("OVXML", "::own.xml"), c.ownEntry) << c.table.size();
    }
}

} // namespace
} // namespace Platform::Shell
