#pragma once

#include "OVFramework/ObjectBase/Result.h"
#include "OVFramework/Utilities/Storage/StringT.h"
#include "Platform/Shell/FileChooser.h"
#include "Platform/Window/MessageLoop.h"

#include <string>
#include <vector>

namespace OV {

// The desktop's open-file dialog, waited for as WindowDialogHost says. UI thread only.
class LOpenFileDialog {
public:
    explicit LOpenFileDialog(Platform::Window::MessageLoop& loop) : m_loop(loop) {}

    // Lets the user choose one existing file. The filter is pairs of description and patterns, all separated
    // by '|', the patterns of one pair by ';'. The default extension has no counterpart on the desktop. With
    // allowMultiple the user may choose several, of which the first counts. From the second choice on the
    // dialog opens in the folder of the last file chosen. 0 with the path, else E_FAIL (cancelled, no
    // dialog, or nothing exists at the chosen path).
    OVRESULT Show(const WString& filter, const WString& defaultExtension, const WString& title,
                  bool allowMultiple);
    // The path of the last successful Show.
    const WString& GetFilePath() const { return m_filePath; }

    // The filter's pairs; a description left without patterns is dropped.
    static std::vector<Platform::Shell::FileFilter> ParseFilter(const WString& filter);

private:
    Platform::Window::MessageLoop& m_loop;
    WString m_filePath;
    std::string m_folder;
};

} // namespace OV
