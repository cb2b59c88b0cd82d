#include "Platform/Shell/MessageBox.h"

#include "Platform/Shell/Dialog.h"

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
// given, and waits for it in the host; its exit status, or nullopt when it could not be started or did not
// exit. `abandoned` says that the host's wait ended first and the dialog was closed.
std::optional<int> Run(DialogHost& host, const std::vector<std::string>& arguments, bool& abandoned,
                       int input = -1) {
    Dialog dialog;
    int error = 0;
    if (!dialog.Start(arguments, input, -1, error))
        return std::nullopt;
    abandoned = !host.Wait(dialog.GetEndDescriptor(), dialog.GetProcess(), [] { return true; });
    if (abandoned)
        dialog.End();
    return dialog.Finish();
}

// xmessage reads the text from its standard input: a socket, so that a viewer that ends early cannot raise
// SIGPIPE in the program.
void ShowWithXmessage(DialogHost& host, const std::string& text) {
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
    bool abandoned = false;
    Run(host, {"xmessage", "-file", "-"}, abandoned, ends[0]);
    close(ends[0]);
}

} // namespace

std::vector<std::string> ZenityArguments(const std::string& text, const std::string& caption, uint32_t flags,
                                         uint64_t owner) {
    const uint32_t icon = flags & 0xF0;
    const char* kind = icon == kMessageBoxIconError     ? "--error"
                       : icon == kMessageBoxIconWarning ? "--warning"
                                                        : "--info";
    std::vector<std::string> arguments{"zenity", kind, "--title=" + caption, "--text=" + text, "--no-markup"};
    if (owner != 0) {
        arguments.push_back("--modal");
        arguments.push_back("--attach=" + std::to_string(owner));
    }
    return arguments;
}

int32_t ShowMessageBox(const std::string& text, const std::string& caption, uint32_t flags,
                       DialogHost& host) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    if (!HasDisplay())
        return kMessageBoxOk;
    bool abandoned = false;
    const std::optional<int> status =
        Run(host, ZenityArguments(text, caption, flags, host.GetOwner()), abandoned);
    if (!abandoned && (!status || *status == 255))
        ShowWithXmessage(host, text);
    return kMessageBoxOk;
}

} // namespace Platform::Shell
