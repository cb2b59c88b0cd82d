/*
 * Emptying, placing and reading fail unless the clipboard is open, and calls are recorded before
 * that check, so refused ones show in the list too. Emptying makes the program the owner and
 * content from another program ends that; both raise the sequence number, while placing text or
 * the marker does not.
 */
#include "Platform/Window/MemoryClipboard.h"

namespace Platform::Window {

bool MemoryClipboard::Open(WindowId owner) {
    Record("open " + std::to_string(owner));
    if (failOpen)
        return false;
    m_open = true;
    return true;
}

bool MemoryClipboard::Empty() {
    Record("empty");
    if (!m_open)
        return false;
    // The previous owner is told that its content is gone, as the system does while emptying.
    if (m_owned && onDestroyed)
        onDestroyed();
    utf8.reset();
    latin1.reset();
    marker = false;
    m_owned = true;
    Change();
    return true;
}

bool MemoryClipboard::PlaceText(std::u16string_view text) {
    Record("text");
    if (!m_open || failPlace)
        return false;
    utf8 = ToClipboardUtf8(text);
    latin1 = ToClipboardLatin1(text);
    return true;
}

bool MemoryClipboard::PlaceMarker() {
    Record("marker");
    if (!m_open || failPlace)
        return false;
    marker = true;
    return true;
}

void MemoryClipboard::Close() {
    Record("close");
    m_open = false;
}

std::optional<std::u16string> MemoryClipboard::ReadText() {
    Record("read");
    if (!m_open)
        return std::nullopt;
    // The UTF-8 form wins when both are there.
    if (utf8)
        return FromClipboardUtf8(*utf8);
    if (latin1)
        return FromClipboardLatin1(*latin1);
    return std::nullopt;
}

void MemoryClipboard::SetByOther(std::optional<std::string> utf8Form, std::optional<std::string> latin1Form,
                                 bool withMarker) {
    // The callback runs before the forms are replaced, so it can still see the old content.
    if (m_owned && onDestroyed)
        onDestroyed();
    utf8 = std::move(utf8Form);
    latin1 = std::move(latin1Form);
    marker = withMarker;
    m_owned = false;
    Change();
}

} // namespace Platform::Window
