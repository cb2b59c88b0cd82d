/*
 * Reads a module's version block once, at construction, and answers name and version queries from
 * that copy. The constructor goes from module to path to bare file name to block, raising a
 * different error code for each step that fails, and then settles on one translation. The queries
 * build a path from that translation and look it up, so they need neither the source nor the
 * module again.
 */
#include "OVFramework/System/Version.h"

#include "OVFramework/System/LocalizedString.h"
#include "Platform/Shell/LanguageId.h"

#include <vector>

namespace OV {

namespace {

// Adapts the platform's functions to the source interface. It answers Read or None, never
// Unreadable.
class PlatformSource final : public IVersionSource {
public:
    std::string GetModuleFileName(Platform::Shell::ModuleHandle module) const override {
        return Platform::Shell::ModuleFileName(module);
    }
    BlockState ReadVersionBlock(const std::string& fileName,
                                Platform::Shell::VersionBlock& block) const override {
        const Platform::Shell::VersionBlock* found = Platform::Shell::FindVersionBlock(fileName);
        if (!found)
            return BlockState::None;
        // Copies the record, so the caller's block does not depend on the platform's one.
        block = *found;
        return BlockState::Read;
    }
    uint16_t GetUserDefaultLangID() const override { return Platform::Shell::UserDefaultLanguageId(); }
    uint16_t GetSystemDefaultLangID() const override { return Platform::Shell::SystemDefaultLanguageId(); }
};

// Being noreturn, it lets the constructor's switch cases end without a break. The line argument
// goes into the error site as given.
[[noreturn]] void RaiseVersionError(int32_t code, int line) {
    Raise(ErrorKind::Runtime, {GetErrorCodeText(code).ToUTF8().GetBuffer()},
          {"OV::Version::Version", "application\\Version", line});
}

// The low ten bits of a language identifier are its primary language: 0x0409 (US English) and
// 0x0809 (UK English) both give 9.
uint16_t PrimaryLanguage(uint16_t language) {
    return language & 0x3FF;
}

// The first pair in the user's language, else in the system's, else in English, else the first pair.
Platform::Shell::VersionTranslation
ChooseTranslation(const std::vector<Platform::Shell::VersionTranslation>& pairs,
                  const IVersionSource& source) {
    // The wanted language is the outer loop, so a user-language pair late in the list beats a
    // system-language pair at its start.
    for (const uint16_t wanted : {PrimaryLanguage(source.GetUserDefaultLangID()),
                                  PrimaryLanguage(source.GetSystemDefaultLangID()), uint16_t{9}}) {
        for (const Platform::Shell::VersionTranslation& pair : pairs) {
            if (PrimaryLanguage(pair.language) == wanted)
                return pair;
        }
    }
    // Needs a non-empty list, which the constructor checks before calling.
    return pairs.front();
}

} // namespace

const IVersionSource& PlatformVersionSource() {
    // Built on first use; it holds no state, so all callers can share it.
    static const PlatformSource source;
    return source;
}

Version::Version(Platform::Shell::ModuleHandle module, const IVersionSource& source) {
    const std::string path = source.GetModuleFileName(module);
    if (path.empty())
        RaiseVersionError(903, 148);
    // Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole path is kept.
    // "/opt/app/tool" becomes "tool".
    const std::string fileName = path.substr(path.find_last_of("/\\") + 1);
    switch (source.ReadVersionBlock(fileName, m_data)) {
    case IVersionSource::BlockState::Read:
        break;
    case IVersionSource::BlockState::None:
        RaiseVersionError(902, 143);
    case IVersionSource::BlockState::Unreadable:
        RaiseVersionError(901, 133);
    }
    // An empty translation list has no first pair to fall back on.
    if (!m_data.translations || m_data.translations->empty())
        RaiseVersionError(900, 128);
    // The source is used only during construction; no reference to it is kept.
    m_translation = ChooseTranslation(*m_data.translations, source);
}

WString Version::GetCompanyName() const {
    return QueryValue(u"CompanyName");
}

WString Version::GetProductName() const {
    return QueryValue(u"ProductName");
}

WString Version::GetProductVersion() const {
    return QueryValue(u"ProductVersion");
}

WString Version::QueryValue(const char16_t* name) const {
    // Language 0x0409 with code page 1200 gives "\StringFileInfo\040904b0\ProductName": four
    // lower-case hex digits for each number.
    const WString path = WString::Format(u"\\StringFileInfo\\%04x%04x\\%s", m_translation.language,
                                         m_translation.codePage, name);
    const auto found = m_data.values.find(std::u16string_view(path.GetView()));
    // A missing value is an empty string, not an error.
    return found == m_data.values.end() ? WString() : WString(found->second.c_str());
}

} // namespace OV
