#pragma once

#include <cstdint>
#include <string_view>

namespace Platform::Shell {

// US English, the language of every locale that names none the system knows.
inline constexpr uint16_t kEnglishLanguageId = 0x0409;

// The Windows language id of a POSIX locale name: "de_AT.UTF-8" gives 0x0C07; a language alone ("fr") or a
// territory the table lacks takes the language's default sub-language; "C", "POSIX", "" or an unknown
// language give US English.
uint16_t LanguageIdOfLocale(std::string_view locale);

// The user's language: the first non-empty of LC_ALL, LC_MESSAGES and LANG.
uint16_t UserDefaultLanguageId();

// The system's language: the LANG line of the locale file.
uint16_t SystemDefaultLanguageId(const char* localeFile = "/etc/default/locale");

} // namespace Platform::Shell
