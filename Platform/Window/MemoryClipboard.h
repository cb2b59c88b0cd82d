#pragma once

#include "Platform/Window/Clipboard.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Window {

// The clipboard in memory, for tests: the program's calls are recorded as lines, and the test plays
// "another program" that puts text in either form, non-text or nothing there, fails to open or to place,
// or never answers (which the program sees as a clipboard that does not open).
class MemoryClipboard final : public Clipboard {
public:
    bool Open(WindowId owner) override;
    bool Empty() override;
    bool PlaceText(std::u16string_view text) override;
    bool PlaceMarker() override;
    void Close() override;
    uint32_t GetSequenceNumber() override { return m_sequence; }
    bool IsTextAvailable() override { return utf8 || latin1; }
    bool IsMarkerAvailable() override { return marker; }
    std::optional<std::u16string> ReadText() override;
    void HandOver() override { Record("hand over"); }

    // Another program.
    void SetByOther(std::optional<std::string> utf8Form, std::optional<std::string> latin1Form,
                    bool withMarker = false);
    void EmptyByOther() { SetByOther(std::nullopt, std::nullopt); }
    // Another program reads the clipboard: nothing changes.
    void ReadByOther() { Record("read by other"); }

    // The program's calls so far ("open 7", "empty", "text", "marker", "close", "read"); cleared by the test.
    std::vector<std::string> calls;
    // The forms on the clipboard and the marker.
    std::optional<std::string> utf8;
    std::optional<std::string> latin1;
    bool marker = false;
    bool failOpen = false;
    bool failPlace = false;
    // Called when the clipboard the program owned is emptied, by the program or by another one, as the
    // system's "clipboard destroyed" message would be.
    std::function<void()> onDestroyed;

private:
    void Record(std::string line) { calls.push_back(std::move(line)); }
    void Change() { ++m_sequence; }

    uint32_t m_sequence = 1;
    bool m_open = false;
    bool m_owned = false;
};

} // namespace Platform::Window
