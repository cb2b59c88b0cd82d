#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Platform::Shell {

// Starts the program found on PATH with the arguments (the first is its name), without a shell; standard
// input and output come from the descriptors where they are given (-1: the program's own). The child's id, or
// nullopt with errno's value in `error` (ENOENT: no such program) when it could not be started.
std::optional<pid_t> StartProgram(const std::vector<std::string>& arguments, int input, int output,
                                  int& error);

// Waits for the child to end: its exit status, or nullopt when it did not exit (a signal ended it).
std::optional<int> WaitForProgram(pid_t child);

// The desktop's dialogs (message boxes, the file chooser) are programs of their own that the program waits
// for; a program asked to end ends them first, or it would wait on a dialog that nobody answers (a closed
// terminal). StartDialog starts one as StartProgram does, as the leader of a process group of its own, and
// notes it for EndDialogs; once EndDialogs ran, none starts (errno's ECANCELED).
std::optional<pid_t> StartDialog(const std::vector<std::string>& arguments, int input, int output,
                                 int& error);
// Waits for a dialog to end as WaitForProgram does; until it has ended, EndDialogs reaches it.
std::optional<int> WaitForDialog(pid_t dialog);
// Ends the dialog's whole process group, as closing it would, unless it has been waited for.
void EndDialog(pid_t dialog);
// From any thread: ends every dialog that runs (each whole process group), as closing it would, and keeps
// later ones from starting.
void EndDialogs();

} // namespace Platform::Shell
