/*
 * Maps POSIX locale names to Windows language ids through a fixed table. The user's locale comes
 * from environment variables and the system's from a text file; both go through
 * LanguageIdOfLocale, which tries the full name, then the language alone, then settles for US
 * English. No lookup reports a failure, so a caller cannot tell a real English setting from the
 * fallback.
 */
#include "Platform/Shell/LanguageId.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace Platform::Shell {

namespace {

struct LocaleLanguage {
    std::string_view locale;
    // The low ten bits are the language, the upper six the sub-language: 0x0C07 is language 7,
    // sub-language 3.
    uint16_t id;
};

// A language alone carries its default sub-language (sub-language 1); territories carry their own.
constexpr LocaleLanguage kLanguages[] = {
    {"ar", 0x0401},    {"ar_EG", 0x0C01}, {"bg", 0x0402},    {"ca", 0x0403},    {"zh", 0x0404},
    {"zh_TW", 0x0404}, {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"cs", 0x0405},
    {"da", 0x0406},    {"de", 0x0407},    {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07},
    {"de_LU", 0x1007}, {"de_LI", 0x1407}, {"el", 0x0408},    {"en", 0x0409},    {"en_US", 0x0409},
    {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409}, {"en_IE", 0x1809},
    {"en_ZA", 0x1C09}, {"es", 0x040A},    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"fi", 0x040B},
    {"fr", 0x040C},    {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C},
    {"fr_LU", 0x140C}, {"he", 0x040D},    {"hu", 0x040E},    {"is", 0x040F},    {"it", 0x0410},
    {"it_IT", 0x0410}, {"it_CH", 0x0810}, {"ja", 0x0411},    {"ko", 0x0412},    {"nl", 0x0413},
    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"nb", 0x0414},    {"no", 0x0414},    {"nn", 0x0814},
    {"pl", 0x0415},    {"pt", 0x0416},    {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"ro", 0x0418},
    {"ru", 0x0419},    {"hr", 0x041A},    {"sk", 0x041B},    {"sv", 0x041D},    {"sv_SE", 0x041D},
    {"sv_FI", 0x081D}, {"th", 0x041E},    {"tr", 0x041F},    {"id", 0x0421},    {"uk", 0x0422},
    {"sl", 0x0424},    {"et", 0x0425},    {"lv", 0x0426},    {"lt", 0x0427},    {"vi", 0x042A},
};

// Compares whole names, case included, so the table needs no order.
const LocaleLanguage* Find(std::string_view locale) {
    for (const LocaleLanguage& entry : kLanguages) {
        if (entry.locale == locale)
            return &entry;
    }
    return nullptr;
}

std::string_view Unquoted(std::string_view text) {
    // The length test keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

uint16_t LanguageIdOfLocale(std::string_view locale) {
    // "language[_territory][.codeset][@modifier]"
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    if (const LocaleLanguage* entry = Find(name))
        return entry->id;
    // "es_AR" is not in the table, so "es" answers with 0x040A.
    if (const LocaleLanguage* entry = Find(name.substr(0, name.find('_'))))
        return entry->id;
    return kEnglishLanguageId;
}

uint16_t UserDefaultLanguageId() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset, but a set one ends the search even when its locale is
        // unknown: LC_ALL=C gives English whatever LANG says.
        if (value && *value)
            return LanguageIdOfLocale(value);
    }
    return kEnglishLanguageId;
}

uint16_t SystemDefaultLanguageId(const char* localeFile) {
    std::ifstream file(localeFile);
    std::string line;
    while (std::getline(file, line)) {
        constexpr std::string_view kKey = "LANG=";
        std::string_view text(line);
        // On a blank line the search gives npos, which min turns into the whole length.
        text.remove_prefix(std::min(text.find_first_not_of(" \t"), text.size()));
        // The "=" in the key keeps "LANGUAGE=" lines out, and a line starting with "#" does not
        // match either.
        if (!text.starts_with(kKey))
            continue;
        text.remove_prefix(kKey.size());
        // If only blanks remain, npos + 1 wraps to 0 and everything is removed, which leads to
        // English.
        text.remove_suffix(text.size() - std::min(text.find_last_not_of(" \t\r") + 1, text.size()));
        return LanguageIdOfLocale(Unquoted(text));
    }
    return kEnglishLanguageId;
}

} // namespace Platform::Shell
