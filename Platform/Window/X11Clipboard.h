#pragma once

#include "Platform/Window/Clipboard.h"
#include "Platform/Window/X11WindowSystem.h"

#include <memory>

namespace Platform::Window {

// The clipboard as the X server's CLIPBOARD selection, on the window system's connection: the program owns
// the selection and serves its text (UTF8_STRING, text/plain;charset=utf-8, STRING as Latin-1) or its
// private target, and reads other owners' text by conversion, waiting at most a second for each reply and
// five seconds for a whole answer (telling so in one line), while it answers requests to itself and leaves
// every other event queued for the loop. XFixes reports owner changes, which count as new content. Without
// an open display the clipboard does not open. It goes before the window system. UI thread only.
class X11Clipboard final : public Clipboard {
public:
    explicit X11Clipboard(X11WindowSystem& system);
    ~X11Clipboard() override;
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    // The owner is one of the window system's windows, or 0 for a window of the clipboard's own.
    bool Open(WindowId owner) override;
    bool Empty() override;
    bool PlaceText(std::u16string_view text) override;
    bool PlaceMarker() override;
    void Close() override;
    uint32_t GetSequenceNumber() override;
    bool IsTextAvailable() override;
    bool IsMarkerAvailable() override;
    std::optional<std::u16string> ReadText() override;
    // Hands held text to the owner of CLIPBOARD_MANAGER (SAVE_TARGETS), waiting at most a second.
    void HandOver() override;

private:
    struct Selection;

    Selection* Live();

    X11WindowSystem& m_system;
    std::unique_ptr<Selection> m_selection;
};

} // namespace Platform::Window
