#pragma once

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace Platform::Shell {

// One dialog of the desktop's (a message box, the file chooser) as the program holds it: a program of its
// own, started out of the terminal's reach (StartDetachedProgram, ChildProcess.h), whose end a descriptor
// reads, so that a loop waits for it among its other work. A dialog still running when the object goes is
// ended with its whole process group.
class Dialog {
public:
    Dialog() = default;
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // Starts it as StartDetachedProgram does; false, with errno's value in `error`, when it did not start,
    // one runs already (EBUSY) or EndDialogs ran (ECANCELED).
    bool Start(const std::vector<std::string>& arguments, int input, int output, int& error);
    // Its process from Start to Finish, else -1.
    pid_t GetProcess() const { return m_process; }
    // Readable once its process has ended; -1 without one.
    int GetEndDescriptor() const { return m_end; }
    // Ends its whole process group, as closing it would.
    void End();
    // Waits for its process to end: its exit status, or nullopt when none ran or it did not exit.
    std::optional<int> Finish();

private:
    pid_t m_process = -1;
    int m_end = -1;
    // Where the system gives no descriptor for a process: the thread that waits for it and then closes the
    // other end of m_end's pipe.
    std::thread m_endWatch;
};

// The program waits for its dialogs; a program asked to end ends them first, or it would wait on a dialog
// that nobody answers (a closed terminal). From any thread: ends every dialog that runs (each whole process
// group), as closing it would, and keeps later ones from starting.
void EndDialogs();

} // namespace Platform::Shell
