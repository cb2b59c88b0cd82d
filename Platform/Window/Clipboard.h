#pragma once

#include "Platform/Window/Message.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform::Window {

// The system clipboard as the clipboard service uses it: opened for an owner window, emptied, given text or
// the program's private marker (an object that stays inside the program), closed. Text goes out as UTF-8
// and as ISO Latin-1 ('?' for what Latin-1 cannot hold); it is read back from the UTF-8 form, else from the
// Latin-1 one. The X server (X11Clipboard) or memory (MemoryClipboard). UI thread only.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Takes the clipboard for the window (0: none of the program's windows is given); false when it cannot
    // be opened now. Empty and the placing calls come between Open and Close.
    virtual bool Open(WindowId owner) = 0;
    virtual bool Empty() = 0;
    // Places the text in both forms; false when it cannot be placed.
    virtual bool PlaceText(std::u16string_view text) = 0;
    // Places the private marker without data; false when it cannot be placed.
    virtual bool PlaceMarker() = 0;
    virtual void Close() = 0;

    // Changes whenever the clipboard's content changes, by the program or by another one.
    virtual uint32_t GetSequenceNumber() = 0;
    virtual bool IsTextAvailable() = 0;
    virtual bool IsMarkerAvailable() = 0;
    // Reads the text while the clipboard is open; none when it gave no data. Invalid UTF-8 reads as U+FFFD,
    // and the text ends at its first NUL.
    virtual std::optional<std::u16string> ReadText() = 0;

    // At the program's end: text the program still holds is handed to a clipboard manager, where there is
    // one, so that it outlives the program.
    virtual void HandOver() {}
};

// The clipboard of the UI thread: the one installed (null removes it), else one that never opens and holds
// nothing, as in a run without a display.
void SetSystemClipboard(Clipboard* clipboard);
Clipboard& GetSystemClipboard();

// The clipboard's two text forms. Lone surrogates become U+FFFD.
std::string ToClipboardUtf8(std::u16string_view text);
std::string ToClipboardLatin1(std::u16string_view text);
// Back from them: invalid UTF-8 becomes U+FFFD; both end at the first NUL.
std::u16string FromClipboardUtf8(std::string_view bytes);
std::u16string FromClipboardLatin1(std::string_view bytes);

} // namespace Platform::Window
