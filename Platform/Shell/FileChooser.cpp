#include "Platform/Shell/FileChooser.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace Platform::Shell {

namespace {

// A path is far shorter; what a broken chooser writes beyond it is read and dropped.
constexpr std::size_t kLongestAnswer = 65536;

} // namespace

std::vector<std::string> FileChooserArguments(const FileChoice& choice) {
    std::vector<std::string> arguments{"zenity", "--file-selection", "--title=" + choice.title};
    for (const FileFilter& filter : choice.filters)
        arguments.push_back("--file-filter=" + filter.description + " | " + filter.patterns);
    if (!choice.folder.empty())
        arguments.push_back("--filename=" + choice.folder + "/");
    if (choice.multiple) {
        // A newline cannot be part of a chosen path's text here, where zenity's default '|' can.
        arguments.push_back("--multiple");
        arguments.push_back("--separator=\n");
    }
    if (choice.owner != 0) {
        arguments.push_back("--modal");
        arguments.push_back("--attach=" + std::to_string(choice.owner));
    }
    return arguments;
}

FileChooser::~FileChooser() {
    // The dialog, still running, ends with its whole process group.
    CloseOutput();
}

FileChooser::Start FileChooser::Begin(const FileChoice& choice) {
    if (m_dialog.GetProcess() > 0)
        return Start::Failed;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return Start::Failed;
    int error = 0;
    const bool started = m_dialog.Start(FileChooserArguments(choice), -1, ends[1], error);
    close(ends[1]);
    if (!started) {
        close(ends[0]);
        return error == ENOENT ? Start::Missing : Start::Failed;
    }
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    m_output = ends[0];
    m_answer.clear();
    return Start::Running;
}

bool FileChooser::ReadAnswer() {
    if (m_output < 0)
        return true;
    char buffer[4096];
    for (;;) {
        const ssize_t count = read(m_output, buffer, sizeof buffer);
        if (count > 0) {
            if (m_answer.size() < kLongestAnswer)
                m_answer.append(buffer, static_cast<std::size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        // The end of the output, or an error other than "nothing yet", ends the answer.
        return count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    }
}

std::optional<std::string> FileChooser::Finish() {
    CloseOutput();
    if (m_dialog.GetProcess() <= 0)
        return std::nullopt;
    const std::optional<int> status = m_dialog.Finish();
    const std::string path = m_answer.substr(0, m_answer.find('\n'));
    if (status != 0 || path.empty())
        return std::nullopt;
    return path;
}

void FileChooser::CloseOutput() {
    if (m_output >= 0)
        close(m_output);
    m_output = -1;
}

} // namespace Platform::Shell
