#include "Platform/Shell/Dialog.h"

#include "Platform/Shell/ChildProcess.h"

#include <cerrno>

#include <sys/syscall.h>
#include <unistd.h>

namespace Platform::Shell {

Dialog::~Dialog() {
    End();
    Finish();
}

bool Dialog::Start(const std::vector<std::string>& arguments, int input, int output, int& error) {
    if (m_process > 0) {
        error = EBUSY;
        return false;
    }
    const std::optional<pid_t> process = StartDialog(arguments, input, output, error);
    if (!process)
        return false;
    m_process = *process;
    // The process is not reaped before Finish: the number still names it here.
    m_end = static_cast<int>(syscall(SYS_pidfd_open, m_process, 0));
    return true;
}

void Dialog::End() {
    if (m_process > 0)
        EndDialog(m_process);
}

std::optional<int> Dialog::Finish() {
    if (m_end >= 0)
        close(m_end);
    m_end = -1;
    if (m_process <= 0)
        return std::nullopt;
    const pid_t process = m_process;
    m_process = -1;
    return WaitForDialog(process);
}

} // namespace Platform::Shell
