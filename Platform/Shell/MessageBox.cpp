#include "Platform/Shell/MessageBox.h"

#include "Platform/Shell/ChildProcess.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/socket.h>
#include <unistd.h>

namespace Platform::Shell {

namespace {

bool HasDisplay() {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(variable); value && value[0] != 0)
            return true;
    }
    return false;
}

// Runs the dialog's program found on PATH (no shell), with standard input from the descriptor when one is
// given, and waits for it; its exit status, or nullopt when it could not be started or did not exit.
std::optional<int> Run(const std::vector<std::string>& arguments, int input = -1) {
    int error = 0;
    const std::optional<pid_t> child = StartDialog(arguments, input, -1, error);
    return child ? WaitForDialog(*child) : std::nullopt;
}

// xmessage reads the text from its standard input: a socket, so that a viewer that ends early cannot raise
// SIGPIPE in the program.
void ShowWithXmessage(const std::string& text) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    shutdown(ends[0], SHUT_WR);
    std::size_t sent = 0;
    // The texts are short; what would not fit in the socket's buffer is left out rather than block before the
    // viewer runs.
    while (sent < text.size()) {
        const ssize_t written =
            send(ends[1], text.data() + sent, text.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written <= 0)
            break;
        sent += static_cast<std::size_t>(written);
    }
    close(ends[1]);
    Run({"xmessage", "-file", "-"}, ends[0]);
    close(ends[0]);
}

} // namespace

std::vector<std::string> ZenityArguments(const std::string& text, const std::string& caption,
                                         uint32_t flags) {
    const uint32_t icon = flags & 0xF0;
    const char* kind = icon == kMessageBoxIconError     ? "--error"
                       : icon == kMessageBoxIconWarning ? "--warning"
                                                        : "--info";
    return {"zenity", kind, "--title=" + caption, "--text=" + text, "--no-markup"};
}

int32_t ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    if (!HasDisplay())
        return kMessageBoxOk;
    const std::optional<int> status = Run(ZenityArguments(text, caption, flags));
    if (!status || *status == 255)
        ShowWithXmessage(text);
    return kMessageBoxOk;
}

} // namespace Platform::Shell
