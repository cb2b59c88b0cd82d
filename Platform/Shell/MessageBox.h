#pragma once

#include "Platform/Shell/DialogHost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Shell {

// The kinds of box the program shows (MessageBoxW's icon flags); only OK boxes occur.
inline constexpr uint32_t kMessageBoxIconError = 0x10;
inline constexpr uint32_t kMessageBoxIconWarning = 0x30;
inline constexpr uint32_t kMessageBoxIconInformation = 0x40;
inline constexpr int32_t kMessageBoxOk = 1;

// The desktop's box for the texts (UTF-8): zenity's command line, texts shown as they are (no markup), a
// modal dialog of the owner window where there is one (0: none).
std::vector<std::string> ZenityArguments(const std::string& text, const std::string& caption, uint32_t flags,
                                         uint64_t owner = 0);

// Writes "<caption>: <text>" to standard error. With a display (DISPLAY or WAYLAND_DISPLAY) it also shows the
// box with zenity, or, where zenity is missing, does not exit or exits with 255, with `xmessage -file -`, and
// waits in the host until the box is closed, until EndDialogs (Dialog.h) closes it, or until the host's
// wait ends (the box is closed then). Answers OK.
int32_t ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags,
                       DialogHost& host = WindowlessDialogHost());

} // namespace Platform::Shell
