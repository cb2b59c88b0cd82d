#pragma once

#include "Platform/Shell/Dialog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace Platform::Shell {

// One entry of a chooser's filter list: what the user reads and the blank-separated patterns it stands for.
struct FileFilter {
    std::string description;
    std::string patterns;
};

// What to ask the chooser (UTF-8 texts).
struct FileChoice {
    std::string title;
    std::vector<FileFilter> filters;
    // The folder the chooser opens in; empty: where it likes.
    std::string folder;
    bool multiple = false;
    // The X window the chooser belongs to, kept beneath it as under a modal dialog; 0: none.
    uint64_t owner = 0;
};

// The desktop's chooser command line for the choice: zenity's file selection, with only the options that
// zenity 3.44 and 4 share. Several files come one a line.
std::vector<std::string> FileChooserArguments(const FileChoice& choice);

// The desktop's file chooser as a program of its own whose answer arrives on a descriptor, so that the
// caller's loop can keep painting while the user chooses. A chooser still running when the object goes is
// ended. EndDialogs (Dialog.h) ends it as a cancel does: its descriptor reads the end, Finish finds no
// path, and a later Begin answers Failed.
class FileChooser {
public:
    enum class Start { Running, Missing, Failed };

    FileChooser() = default;
    ~FileChooser();
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Starts the chooser; Missing when the program is not on the PATH.
    Start Begin(const FileChoice& choice);
    // Where the answer is read; readable once something arrived or the chooser ended.
    int GetDescriptor() const { return m_output; }
    // The chooser's process from Begin to Finish, else -1.
    pid_t GetProcess() const { return m_dialog.GetProcess(); }
    // Takes what has arrived without waiting; true once the answer is whole.
    bool ReadAnswer();
    // Waits for the chooser to end: the first path it gave when it ended with success, else nullopt.
    std::optional<std::string> Finish();

private:
    void CloseOutput();

    Dialog m_dialog;
    int m_output = -1;
    std::string m_answer;
};

} // namespace Platform::Shell
