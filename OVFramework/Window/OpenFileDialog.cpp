/*
 * Shows the desktop's open-file dialog through a FileChooser's process and turns its answer into a
 * stored path. Show parses the filter, starts the chooser with a WindowDialogHost's owner window,
 * waits in the message loop while the answer is read, then checks the path. The path and folder
 * are written only after every check has passed, so a failed call leaves the earlier choice in
 * place.
 */
#include "OVFramework/Window/OpenFileDialog.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/System/DebugOutput.h"
#include "OVFramework/Window/WindowDialogHost.h"
#include "Platform/Shell/MessageBox.h"

#include <algorithm>
#include <filesystem>

namespace OV {

namespace {

using Platform::Shell::FileChooser;

std::string Narrow(const WString& text) {
    return text.ToUTF8().GetBuffer();
}

} // namespace

// For example "Text|*.txt;*.md|All|*" gives Text with "*.txt *.md" and All with "*"; an empty
// filter gives no pairs.
std::vector<Platform::Shell::FileFilter> LOpenFileDialog::ParseFilter(const WString& filter) {
    std::vector<std::string> parts;
    std::string rest = Narrow(filter);
    while (!rest.empty()) {
        // For the last part find answers npos, so substr takes the whole rest and the erase
        // empties it, which ends the loop.
        const std::size_t end = rest.find('|');
        parts.push_back(rest.substr(0, end));
        rest.erase(0, end == std::string::npos ? rest.size() : end + 1);
    }
    std::vector<Platform::Shell::FileFilter> filters;
    for (std::size_t index = 0; index + 1 < parts.size(); index += 2) {
        std::string patterns = parts[index + 1];
        std::replace(patterns.begin(), patterns.end(), ';', ' ');
        filters.push_back({parts[index], patterns});
    }
    return filters;
}

OVRESULT LOpenFileDialog::Show(const WString& filter, const WString&, const WString& title,
                               bool allowMultiple) {
    WindowDialogHost host(m_loop);
    FileChooser chooser;
    const FileChooser::Start start =
        chooser.Begin({Narrow(title), ParseFilter(filter), m_folder, allowMultiple, host.GetOwner()});
    if (start == FileChooser::Start::Missing) {
        DebugOutput::Narrow() << "LOpenFileDialog: zenity is not on the PATH" << std::endl;
        GetApplicationServices().ShowMessageBox(
            u"Choosing a file needs the program zenity (Debian package zenity).", title,
            Platform::Shell::kMessageBoxIconError);
        return E_FAIL;
    }
    if (start != FileChooser::Start::Running ||
        !host.Wait(chooser.GetDescriptor(), chooser.GetProcess(), [&] { return chooser.ReadAnswer(); }))
        return E_FAIL;
    const std::optional<std::string> path = chooser.Finish();
    WString chosen;
    std::error_code error;
    // Whatever exists is the choice, as a FIFO or a device is on the system's dialog: the caller judges it.
    if (!path || !std::filesystem::exists(*path, error) ||
        Failed(ConvertUTF8ToUTF16(chosen, path->c_str(), static_cast<int32_t>(path->size()))))
        return E_FAIL;
    m_filePath = chosen;
    // The next Show hands this folder to the chooser; it is empty until a first success.
    m_folder = std::filesystem::path(*path).parent_path().string();
    return S_OK;
}

} // namespace OV
