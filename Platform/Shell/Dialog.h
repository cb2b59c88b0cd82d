#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Platform::Shell {

// One dialog of the desktop's (StartDialog, ChildProcess.h) as the program holds it: a descriptor reads its
// end, so that a loop waits for it among its other work, and a dialog still running when the object goes is
// ended with its whole process group.
class Dialog {
public:
    Dialog() = default;
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Starts it as StartDialog does; false, with errno's value in `error`, when it did not start or one
    // runs already.
    bool Start(const std::vector<std::string>& arguments, int input, int output, int& error);
    // Its process from Start to Finish, else -1.
    pid_t GetProcess() const { return m_process; }
    // Readable once its process has ended; -1 without one, or where the system gives no such descriptor
    // (then only Finish waits for it).
    int GetEndDescriptor() const { return m_end; }
    // Ends its whole process group, as closing it would.
    void End();
    // Waits for its process to end: its exit status, or nullopt when none ran or it did not exit.
    std::optional<int> Finish();

private:
    pid_t m_process = -1;
    int m_end = -1;
};

} // namespace Platform::Shell
