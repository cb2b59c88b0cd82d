#pragma once

#include <cstdint>
#include <string>

namespace Platform::Shell {

// The kinds of box the program shows (MessageBoxW's icon flags); only OK boxes occur.
inline constexpr uint32_t kMessageBoxIconError = 0x10;
inline constexpr uint32_t kMessageBoxIconWarning = 0x30;
inline constexpr uint32_t kMessageBoxIconInformation = 0x40;
inline constexpr int32_t kMessageBoxOk = 1;

// Writes "<caption>: <text>" to standard error and answers OK (UTF-8 texts).
int32_t ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags);

} // namespace Platform::Shell
